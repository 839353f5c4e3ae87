#pragma once

#include "cli/platform/Bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace cli::platform::helpers {

/// The records of a received bundle, still compressed, which must outlive this. Filled by TmpFileReader::index,
/// which has checked every record already, so a record is inflated only when its content is needed. Record 0,
/// the reply's description, is the exception: it was inflated during the check and is kept as `head`.
struct BundleRecords {
  struct Record {
    /// The zlib data.
    ByteView compressed;
    /// The size of the content, known from the check.
    std::uint64_t size = 0;
  };

  /// Where one record lies: 12 bytes per record, so that a reply of millions of tiny records stays small.
  struct Entry {
    std::int32_t id = 0;
    /// The offset of the record's 8-byte header in the bundle.
    std::uint32_t offset = 0;
    /// The size of the content.
    std::uint32_t size = 0;

    /// The zlib data of the record in `bundle`, whose header at `offset` holds a length that stays inside it.
    ByteView compressedIn(ByteView bundle) const;
  };

  /// The file records by id, one per id, in a flat array sorted by id; looked up like a map.
  class Index {
  public:
    using value_type = std::pair<std::int32_t, Record>;

    /// A read-only forward iterator; it holds the record it points at, which stays valid while it does.
    class const_iterator {
    public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Index::value_type;
      using difference_type = std::ptrdiff_t;
      using pointer = const value_type *;
      using reference = const value_type &;

      const_iterator() = default;
      reference operator*() const { return *current_; }
      pointer operator->() const { return &*current_; }
      const_iterator &operator++();
      const_iterator operator++(int);
      friend bool operator==(const const_iterator &left, const const_iterator &right) {
        return left.owner_ == right.owner_ && left.at_ == right.at_;
      }

    private:
      friend class Index;
      const_iterator(const Index *owner, std::size_t at);

      const Index *owner_ = nullptr;
      std::size_t at_ = 0;
      std::optional<value_type> current_;
    };
    using iterator = const_iterator;

    Index() = default;
    /// The entries of `bundle`'s records: sorted by id, one per id, each inside the bundle.
    Index(ByteView bundle, std::vector<Entry> entries);

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }
    /// The record `id`, or end().
    const_iterator find(std::int32_t id) const;
    /// The record `id`; throws std::out_of_range when there is none.
    Record at(std::int32_t id) const;
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

  private:
    Record recordAt(std::size_t at) const;

    ByteView bundle_;
    std::vector<Entry> entries_;
  };

  /// Record 0 as the check inflated it.
  struct Head {
    /// The content; empty when it was too large.
    Bytes content;
    /// The content passed the limit the check was given for record 0 and was not kept.
    bool tooLarge = false;
  };

  /// Every record but record 0.
  Index data;
  /// The last record 0; none when the bundle has no record 0.
  std::optional<Head> head;
  /// The largest content a record may have; inflating a record checks it again.
  std::uint64_t maxRecordSize = 0;
};

} // namespace cli::platform::helpers
