// Reads any bytes as a reply bundle. The first byte picks the mode:
// - even: the rest is a bundle, read under small limits taken from the next four bytes, so the limit checks
//   of the streaming inflate are reached with inputs of a few kilobytes; no record may pass its limit, the
//   records kept may not pass the total limit, and a failure is one of the three documented kinds; the check
//   that the download runs (index) fails exactly where load fails, or keeps the same records; the check of the
//   framing while a reply arrives refuses the bundle only where load fails too, with the same verdict however
//   the bundle is cut into pieces;
// - odd: the rest, cut into pieces at 0xFF bytes, is written as records of a new bundle, which must read
//   back as exactly those records.
#include "FuzzCheck.hpp"
#include "cli/platform/helpers/BundleRecords.hpp"
#include "cli/platform/helpers/DataHolder.hpp"
#include "cli/platform/io/TmpFileReader.hpp"
#include "cli/platform/io/TmpFileWriter.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using cli::platform::Bytes;
using cli::platform::ByteView;
using cli::platform::helpers::BundleRecords;
using cli::platform::helpers::DataHolder;
using cli::platform::io::BundleLimits;
using cli::platform::io::TmpFileReader;
using cli::platform::io::TmpFileWriter;

namespace {

using Failure = std::optional<std::pair<std::string, std::string>>;

template <class Read> Failure failureOf(Read read) {
  try {
    read();
    return std::nullopt;
  } catch (const std::exception &error) {
    return std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  }
}

// The check agrees with load: the same failure (these bundles are small enough to be checked on one thread),
// or the records load kept, the last record 0 apart. A record 0 held to a smaller limit is either kept the same
// or noted as too large.
void compareWithLoad(ByteView bundle, const BundleLimits &limits, const Failure &loadFailure, const DataHolder &loaded,
                     std::uint64_t headLimit) {
  std::optional<BundleRecords> indexed;
  const Failure failure = failureOf([&] { indexed = TmpFileReader::index(bundle, limits, limits.maxRecordSize); });
  FUZZ_CHECK(failure == loadFailure);
  if (!indexed) {
    return;
  }
  std::map<std::int32_t, Bytes> records;
  for (const auto &[id, record] : indexed->data) {
    FUZZ_CHECK(id != 0);
    const Bytes content = TmpFileReader::inflate(record.compressed, limits.maxRecordSize);
    FUZZ_CHECK(content.size() == record.size);
    records.emplace(id, content);
  }
  std::map<std::int32_t, Bytes> expected = loaded.data;
  const auto head = expected.find(0);
  FUZZ_CHECK(indexed->head.has_value() == (head != expected.end()));
  if (head != expected.end()) {
    FUZZ_CHECK(!indexed->head->tooLarge && indexed->head->content == head->second);
    // A record 0 held to a smaller limit: the same content, or noted as too large.
    const BundleRecords small = TmpFileReader::index(bundle, limits, headLimit);
    FUZZ_CHECK(small.head.has_value());
    if (head->second.size() <= headLimit) {
      FUZZ_CHECK(!small.head->tooLarge && small.head->content == head->second);
    } else {
      FUZZ_CHECK(small.head->tooLarge && small.head->content.empty());
    }
    expected.erase(head);
  }
  FUZZ_CHECK(records == expected);
}

// What the framing check says of `bundle` handed over whole, and in pieces whose sizes the bundle's own bytes
// pick: a refusal is a failure load finds too, and both ways agree.
void checkFraming(ByteView bundle, const Failure &loadFailure) {
  TmpFileReader::FrameCheck whole;
  const bool accepted = whole.accept(bundle);
  FUZZ_CHECK(accepted == (whole.failure() == nullptr));
  FUZZ_CHECK(accepted || loadFailure.has_value());
  TmpFileReader::FrameCheck inPieces;
  bool piecesAccepted = true;
  for (std::size_t at = 0; at < bundle.size();) {
    const std::size_t size = std::min<std::size_t>(bundle.size() - at, bundle[at] % 17 + 1);
    const bool piece = inPieces.accept(bundle.subspan(at, size));
    FUZZ_CHECK(piecesAccepted || !piece);
    piecesAccepted = piecesAccepted && piece;
    at += size;
  }
  FUZZ_CHECK(piecesAccepted == accepted);
  if (!accepted) {
    FUZZ_CHECK(failureOf([&] { std::rethrow_exception(whole.failure()); }) ==
               failureOf([&] { std::rethrow_exception(inPieces.failure()); }));
  }
}

void readHostile(ByteView input) {
  if (input.size() < 4) {
    return;
  }
  // Limits of up to 64 KiB per record and 256 KiB in all.
  const BundleLimits limits{.maxRecordSize = static_cast<std::uint64_t>(input[0]) << 8 | input[1],
                            .maxTotalSize = static_cast<std::uint64_t>(input[2]) << 10 | input[3]};
  const ByteView bundle = input.subspan(4);

  DataHolder holder;
  TmpFileReader reader(holder, limits);
  bool loaded = false;
  Failure loadFailure;
  try {
    reader.load(bundle);
    loaded = true;
  } catch (const std::out_of_range &error) {
    loadFailure = std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  } catch (const std::invalid_argument &error) {
    loadFailure = std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  } catch (const std::runtime_error &error) {
    loadFailure = std::make_pair(std::string(typeid(error).name()), std::string(error.what()));
  }
  std::uint64_t total = 0;
  for (const auto &[id, content] : holder.data) {
    FUZZ_CHECK(content.size() <= limits.maxRecordSize);
    total += content.size();
    FUZZ_CHECK(reader.getFileAsString(id).has_value());
  }
  FUZZ_CHECK(total <= limits.maxTotalSize);
  compareWithLoad(bundle, limits, loadFailure, holder, limits.maxRecordSize / 2);
  checkFraming(bundle, loadFailure);

  // The record-by-record walk sees each record in bundle order; a complete load kept the last one of each id.
  std::map<std::int32_t, Bytes> last;
  try {
    TmpFileReader::forEachRecord(
        bundle,
        [&](std::int32_t id, Bytes content) {
          FUZZ_CHECK(content.size() <= limits.maxRecordSize);
          last.insert_or_assign(id, std::move(content));
        },
        limits);
  } catch (const std::out_of_range &) {
    return;
  } catch (const std::invalid_argument &) {
    return;
  } catch (const std::runtime_error &) {
    return;
  }
  if (loaded) {
    FUZZ_CHECK(holder.data == last);
  }
}

void roundTrip(ByteView input) {
  std::vector<Bytes> pieces(1);
  for (const std::uint8_t byte : input) {
    if (byte == 0xFF) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(byte);
    }
  }
  TmpFileWriter writer;
  std::map<std::int32_t, Bytes> written;
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    // Every third record reuses an earlier id, so replacement is part of the check.
    const auto id = static_cast<std::int32_t>(index % 3 == 2 ? index / 3 : index);
    writer.writeData(pieces[index], id);
    written.insert_or_assign(id, pieces[index]);
  }
  DataHolder holder;
  TmpFileReader(holder).load(writer.bytes());
  FUZZ_CHECK(holder.data == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const ByteView rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    readHostile(rest);
  } else {
    roundTrip(rest);
  }
  return 0;
}
