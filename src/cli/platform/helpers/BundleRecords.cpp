/*
 * Serves a bundle's compressed records by id: find() binary-searches the sorted entries, and the
 * iterator builds each (id, Record) pair on demand from the entry's header in the bundle, so
 * nothing is inflated or copied here.
 */
#include "cli/platform/helpers/BundleRecords.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace cli::platform::helpers {

// current_ is filled only for a position inside the entries, so the end iterator holds no pair and
// must not be dereferenced.
BundleRecords::Index::const_iterator::const_iterator(const Index *owner, std::size_t at) : owner_(owner), at_(at) {
  if (at_ < owner_->entries_.size()) {
    current_.emplace(owner_->entries_[at_].id, owner_->recordAt(at_));
  }
}

// Rebuilding through the constructor refreshes current_ for the next position.
BundleRecords::Index::const_iterator &BundleRecords::Index::const_iterator::operator++() {
  *this = const_iterator(owner_, at_ + 1);
  return *this;
}

BundleRecords::Index::const_iterator BundleRecords::Index::const_iterator::operator++(int) {
  const_iterator before = *this;
  ++*this;
  return before;
}

BundleRecords::Index::Index(ByteView bundle, std::vector<Entry> entries)
    : bundle_(bundle), entries_(std::move(entries)) {}

BundleRecords::Index::const_iterator BundleRecords::Index::find(std::int32_t id) const {
  // Needs entries sorted by id: with ids 2, 5, 9, looking up 6 lands on 9, whose id differs, so
  // end() results.
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), id,
                                      [](const Entry &entry, std::int32_t wanted) { return entry.id < wanted; });
  if (found == entries_.end() || found->id != id) {
    return end();
  }
  return {this, static_cast<std::size_t>(found - entries_.begin())};
}

BundleRecords::Record BundleRecords::Index::at(std::int32_t id) const {
  const const_iterator found = find(id);
  if (found == end()) {
    throw std::out_of_range("The bundle has no record " + std::to_string(id) + ".");
  }
  return found->second;
}

ByteView BundleRecords::Entry::compressedIn(ByteView bundle) const {
  // The length is not kept: the header it was read from is still there, checked when the entry was made.
  const std::uint8_t *header = bundle.data() + offset;
  // The first four header bytes are a big-endian length: 00 00 01 00 gives 256.
  const std::uint32_t length = static_cast<std::uint32_t>(header[0]) << 24 |
                               static_cast<std::uint32_t>(header[1]) << 16 |
                               static_cast<std::uint32_t>(header[2]) << 8 | static_cast<std::uint32_t>(header[3]);
  return bundle.subspan(offset + std::size_t{8}, length);
}

BundleRecords::Record BundleRecords::Index::recordAt(std::size_t at) const {
  return {entries_[at].compressedIn(bundle_), entries_[at].size};
}

} // namespace cli::platform::helpers
