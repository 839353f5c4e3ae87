#include "cli/commands/impl/upload/UploadBundle.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/io/AdaptiveBuffer.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace cli::commands::impl::upload {
namespace {

using platform::io::MpIOException;

constexpr std::size_t kChunkSize = 4096;
constexpr std::int32_t kInitialCapacity = 32;

/// Owns a file descriptor opened for reading.
class ReadOnlyFile {
public:
  explicit ReadOnlyFile(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ReadOnlyFile(const ReadOnlyFile &) = delete;
  ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
  ~ReadOnlyFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  bool isOpen() const noexcept { return fd_ >= 0; }
  /// Reads up to `size` bytes; -1 on a read error. Interrupted reads are retried.
  ssize_t read(std::uint8_t *buffer, std::size_t size) const noexcept {
    ssize_t count = 0;
    do {
      count = ::read(fd_, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
  }

private:
  int fd_;
};

std::string sizeMessage() {
  return "The maximum upload size is 5MB. You are trying to send too large data set.\n"
         "Note: Uploaded data are automatically compressed and 5MB limit is applied AFTER the compression." +
         std::string(36, ' ');
}

} // namespace

const tools::JsonSettings &UploadBundle::buildOutputData() {
  static const tools::JsonSettings settings = [] {
    tools::JsonSettings copy = tools::defaultJson();
    copy.encodeDefaults = false;
    return copy;
  }();
  return settings;
}

void UploadBundle::writeRequest(platform::io::TmpFileWriter &writer, const models::UploadRequest &request) {
  try {
    writer.writeData(tools::records::toJson(request, buildOutputData()), 0);
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw MpIOException(std::string("Exception occurred while writing text data to temp file."),
                        std::current_exception());
  }
}

void UploadBundle::writeFile(platform::io::TmpFileWriter &writer, const models::OutputFile &file) {
  const std::string &path = file.file->path();
  // Plain reads: no stdio buffer, so the file is not queried for its block size either.
  const ReadOnlyFile input(path);
  if (!input.isOpen()) {
    throw MpIOException("Cannot open file " + path + ".");
  }
  try {
    // The file is held only until its compressed record is in the bundle.
    platform::io::AdaptiveBuffer content(kInitialCapacity);
    std::array<std::uint8_t, kChunkSize> chunk{};
    while (true) {
      const ssize_t count = input.read(chunk.data(), chunk.size());
      if (count < 0) {
        throw std::runtime_error("Cannot read file `" + path + "`. Error ocurred.");
      }
      if (count == 0) {
        break;
      }
      content.write(platform::ByteView(chunk.data(), static_cast<std::size_t>(count)));
    }
    writer.writeData(content.view(), file.data.appendId);
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw MpIOException("Exception occurred while writing file " + path + " to temp file.", std::current_exception());
  }
}

void UploadBundle::checkSize(std::size_t size) {
  if (size > kSizeLimit) {
    throw exceptions::UploadException(sizeMessage());
  }
}

platform::io::TmpFileWriter UploadBundle::build(const models::UploadRequest &request,
                                                const std::vector<models::OutputFile> &files, LimitCheck limitCheck) {
  platform::io::TmpFileWriter writer;
  writeRequest(writer, request);
  for (const models::OutputFile &file : files) {
    writeFile(writer, file);
  }
  if (limitCheck == LimitCheck::Apply) {
    checkSize(writer.bytes().size());
  }
  return writer;
}

} // namespace cli::commands::impl::upload
