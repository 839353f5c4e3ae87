#include "cli/commands/impl/upload/UploadBundle.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/ThreadStart.hpp"
#include "cli/platform/io/AnyLengthPath.hpp"
#include "cli/platform/io/InterruptedCall.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cli::commands::impl::upload {
namespace {

using platform::io::MpIOException;

/// A source file opened for reading, only when it is still a regular file.
class ReadOnlyFile {
public:
  /// The file may have changed since the scan took it: a named pipe put in its place would block the open and
  /// every read, a device could be endless, a link swapped in could lead anywhere. So the open neither waits nor
  /// follows a link the scan did not follow, and only a regular file is kept; anything else is not open.
  ReadOnlyFile(const std::string &path, models::SourceLink link) {
    const int flags =
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (link == models::SourceLink::Followed ? 0 : O_NOFOLLOW);
    // A file the scan found below a path too long for one call is opened in pieces, as the scan opened its folder.
    platform::io::UniqueFd fd(platform::io::openAnyLength(path, flags));
    struct stat status {};
    if (!fd || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      return;
    }
    // Reads of a regular file wait for the disk as usual.
    const int statusFlags = fcntl(fd.get(), F_GETFL);
    if (statusFlags < 0 || fcntl(fd.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
      return;
    }
    fd_ = std::move(fd);
  }
  bool isOpen() const noexcept { return static_cast<bool>(fd_); }
  /// Reads up to `size` bytes; -1 on a read error. An interrupted read is made again, a bounded number of times in
  /// a row (retryInterrupted).
  ssize_t read(std::uint8_t *buffer, std::size_t size) const noexcept {
    return platform::io::retryInterrupted([&] { return ::read(fd_.get(), buffer, size); });
  }

private:
  platform::io::UniqueFd fd_;
};

/// The first read asks for this much; most localizable files fit, so they take one read and the end-of-file read.
constexpr std::size_t kFirstReadSize = 64 * 1024;
/// Threads that compress files ahead of the bundle, the files each of them takes at a time (a run), and the runs
/// each of them may hold ready.
constexpr unsigned kMaxWorkers = 4;
constexpr std::size_t kRunLength = 16;
constexpr std::size_t kRunsPerWorker = 2;

/// One file's bytes, reused from file to file; it grows by doubling and is never zero-filled.
struct ReadBuffer {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t capacity = 0;

  void grow() {
    const std::size_t grown = capacity == 0 ? kFirstReadSize : capacity * 2;
    // Every length in a bundle is a signed 32-bit number.
    if (grown > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw std::length_error("The buffer cannot grow beyond 2 GiB.");
    }
    auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
    if (capacity != 0) {
      std::memcpy(larger.get(), data.get(), capacity);
    }
    data = std::move(larger);
    capacity = grown;
  }
};

platform::LineText writeFailure(const std::string &path) {
  return platform::LineText("Exception occurred while writing file ") + path + " to temp file.";
}

/// Reads the file of `file` whole into `scratch` and hands its bytes to `encode`. Throws MpIOException "Cannot
/// open file <path>." when it cannot be opened; any later failure but a lack of memory becomes MpIOException
/// "Exception occurred while writing file <path> to temp file." with the failure as its cause.
template <typename Encode> void encodeFile(const models::OutputFile &file, ReadBuffer &scratch, Encode encode) {
  const std::string &path = file.file->path();
  // Plain reads: no stdio buffer, so the file is not queried for its block size either.
  const ReadOnlyFile input(path, file.link);
  if (!input.isOpen()) {
    throw MpIOException(platform::LineText("Cannot open file ") + path + ".");
  }
  try {
    // The file is held only until its compressed record is made; the buffer serves the next file.
    std::size_t size = 0;
    while (true) {
      if (size == scratch.capacity) {
        scratch.grow();
      }
      const ssize_t count = input.read(scratch.data.get() + size, scratch.capacity - size);
      if (count < 0) {
        throw std::runtime_error("Cannot read file `" + platform::inlineName(path) + "`. Error ocurred.");
      }
      if (count == 0) {
        break;
      }
      size += static_cast<std::size_t>(count);
    }
    encode(platform::ByteView(scratch.data.get(), size));
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw MpIOException(writeFailure(path), std::current_exception());
  }
}

/// Reads and compresses files one after another with its own buffers and compressor.
class FileCompressor {
public:
  /// The zlib data of the file; throws as encodeFile does.
  platform::Bytes compress(const models::OutputFile &file) {
    platform::Bytes data;
    encodeFile(file, scratch_, [&](platform::ByteView content) {
      if (!compressor_) {
        compressor_.emplace();
      }
      out_.clear();
      const std::size_t length = compressor_->compress(content, out_, 0, platform::io::TmpFileWriter::kBundleLimit);
      data.assign(out_.end(), out_.end() + length);
    });
    return data;
  }

private:
  ReadBuffer scratch_;
  std::optional<platform::io::RecordCompressor> compressor_;
  platform::io::BundleBuffer out_;
};

/// Compresses the batch's files on a few threads, in runs of consecutive files, at most a fixed number of runs
/// ahead of the one the bundle takes from, so the records held at once stay few whatever the number of files.
class AheadCompression {
public:
  AheadCompression(const std::vector<models::OutputFile> &files, unsigned workers)
      : files_(files), slots_(static_cast<std::size_t>(workers) * kRunsPerWorker) {
    platform::startThreads(
        threads_, workers, [this](unsigned) { work(); }, "The threads that compress the files to upload",
        [this] { stop(); });
  }
  AheadCompression(const AheadCompression &) = delete;
  AheadCompression &operator=(const AheadCompression &) = delete;
  ~AheadCompression() {
    stop();
    for (std::thread &thread : threads_) {
      thread.join();
    }
  }

  /// The zlib data of file `index` (taken in order, each once); throws what compressing that file threw.
  platform::Bytes take(std::size_t index) {
    const std::size_t run = index / kRunLength;
    if (index % kRunLength == 0) {
      {
        std::unique_lock lock(mutex_);
        Slot &ready = slots_[run % slots_.size()];
        filled_.wait(lock, [&] { return ready.filled; });
        current_ = std::move(ready);
        ready = Slot();
        taken_ = run + 1;
      }
      // One more run may be made now, by one thread.
      room_.notify_one();
    }
    const std::size_t offset = index % kRunLength;
    if (offset < current_.records.size()) {
      return std::move(current_.records[offset]);
    }
    std::rethrow_exception(current_.failure);
  }

private:
  /// The records of one run, up to its first failure (which ends the run).
  struct Slot {
    std::vector<platform::Bytes> records;
    std::exception_ptr failure;
    bool filled = false;
  };

  /// Lets every thread end once it has finished its run.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
  }

  void work() {
    FileCompressor compressor;
    const std::size_t runs = (files_.size() + kRunLength - 1) / kRunLength;
    while (true) {
      std::size_t run = 0;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopping_ || next_ >= runs || next_ < taken_ + slots_.size(); });
        if (stopping_ || next_ >= runs) {
          return;
        }
        run = next_++;
      }
      Slot slot;
      try {
        const std::size_t end = std::min(files_.size(), (run + 1) * kRunLength);
        slot.records.reserve(end - run * kRunLength);
        for (std::size_t index = run * kRunLength; index < end; ++index) {
          slot.records.push_back(compressor.compress(files_[index]));
        }
      } catch (...) {
        slot.failure = std::current_exception();
      }
      slot.filled = true;
      {
        const std::lock_guard lock(mutex_);
        slots_[run % slots_.size()] = std::move(slot);
      }
      // Only the bundle's thread waits for runs.
      filled_.notify_one();
    }
  }

  const std::vector<models::OutputFile> &files_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable room_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  Slot current_;
  std::vector<std::thread> threads_;
};

unsigned workersFor(std::size_t files) {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores < 2 || files < 2) {
    return 0;
  }
  return std::min({kMaxWorkers, cores, static_cast<unsigned>(std::min<std::size_t>(files, kMaxWorkers))});
}

platform::LineText sizeMessage() {
  return platform::LineText("The maximum upload size is 5MB. You are trying to send too large data set.\n"
                            "Note: Uploaded data are automatically compressed and 5MB limit is applied AFTER the "
                            "compression.") +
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
    throw MpIOException("Exception occurred while writing text data to temp file.", std::current_exception());
  }
}

void UploadBundle::writeFile(platform::io::TmpFileWriter &writer, const models::OutputFile &file) {
  ReadBuffer scratch;
  encodeFile(file, scratch, [&](platform::ByteView content) { writer.writeData(content, file.data.appendId); });
}

void UploadBundle::checkSize(std::size_t size) {
  if (size > kSizeLimit) {
    throw exceptions::UploadException(sizeMessage());
  }
}

platform::io::TmpFileWriter UploadBundle::build(models::UploadRequest request,
                                                const std::vector<models::OutputFile> &files, LimitCheck limitCheck) {
  platform::io::TmpFileWriter writer;
  const unsigned workers = workersFor(files.size());
  if (workers == 0) {
    writeRequest(writer, request);
    request = models::UploadRequest();
    for (const models::OutputFile &file : files) {
      writeFile(writer, file);
    }
  } else {
    // The files are compressed while the request record is.
    AheadCompression ahead(files, workers);
    writeRequest(writer, request);
    // Its entries duplicate the batch's; only the record is needed from here on.
    request = models::UploadRequest();
    for (std::size_t index = 0; index < files.size(); ++index) {
      const platform::Bytes data = ahead.take(index);
      try {
        writer.appendRecord(data, files[index].data.appendId);
      } catch (const std::bad_alloc &) {
        throw;
      } catch (...) {
        throw MpIOException(writeFailure(files[index].file->path()), std::current_exception());
      }
    }
  }
  if (limitCheck == LimitCheck::Apply) {
    checkSize(writer.bytes().size());
  }
  return writer;
}

} // namespace cli::commands::impl::upload
