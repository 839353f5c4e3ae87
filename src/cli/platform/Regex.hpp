#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The PCRE2 types, declared here so that users of the wrapper need not include pcre2.h.
struct pcre2_real_code_8;

namespace cli::platform {

/// A pattern that does not compile, or a match that the engine could not complete (resource limits).
PARLENTO_DECLARE_EXCEPTION(RegexException);

/// Compile-time switches of a pattern; all off by default.
struct RegexOptions {
  bool caseless = false;  ///< letters match regardless of case (Unicode simple case folding)
  bool multiline = false; ///< "^" and "$" also match at line breaks inside the subject
  bool dotAll = false;    ///< "." also matches line breaks
};

/// One match: the whole match (group 0) and every capture group. Offsets are byte offsets into the UTF-8
/// subject that was searched.
struct RegexMatch {
  std::size_t position = 0; ///< byte offset of the whole match
  std::size_t length = 0;   ///< byte length of the whole match
  /// Captured texts by group number, group 0 being the whole match; absent for a group that did not take part.
  std::vector<std::optional<std::string>> groups;

  /// The text of the whole match.
  const std::string &text() const { return *groups.front(); }
  /// The text of group `index`, absent when the group did not take part or does not exist.
  std::optional<std::string> group(std::size_t index) const;
};

/// A compiled PCRE2 pattern in UTF mode, compiled once and matched any number of times. Subjects are UTF-8;
/// invalid UTF-8 in a subject never matches a pattern character but is not an error. Copyable and movable;
/// matching is const and may run on several threads at once.
class Regex {
public:
  /// Compiles `pattern`; throws RegexException naming the pattern, the error and its offset.
  explicit Regex(std::string_view pattern, RegexOptions options = {});
  Regex(const Regex &other);
  Regex &operator=(const Regex &other);
  Regex(Regex &&other) noexcept;
  Regex &operator=(Regex &&other) noexcept;
  ~Regex();

  /// The pattern text as given to the constructor.
  const std::string &pattern() const noexcept { return pattern_; }
  /// The number of capture groups (group 0 not counted).
  std::size_t groupCount() const noexcept;
  /// The number of the named group `name`, absent when the pattern has no such group.
  std::optional<std::size_t> groupIndex(std::string_view name) const;

  /// True when the pattern matches the whole subject.
  bool matches(std::string_view subject) const;
  /// True when the pattern matches somewhere in the subject.
  bool contains(std::string_view subject) const;
  /// The first match that starts at byte offset `start` or later; absent when there is none. A `start` past
  /// the end of the subject finds nothing.
  std::optional<RegexMatch> find(std::string_view subject, std::size_t start = 0) const;
  /// Every match, left to right, without overlap. After an empty match the search resumes one character
  /// further, so the scan always ends.
  std::vector<RegexMatch> findAll(std::string_view subject) const;

  /// The subject with every match replaced by `replacement`, in which "$n", "${n}" and "${name}" stand for a
  /// group's text (empty when the group did not take part) and "$$" for "$". Throws RegexException for a
  /// reference to a group that does not exist.
  std::string replaceAll(std::string_view subject, std::string_view replacement) const;
  /// The subject with every match replaced by `replacement` taken literally.
  std::string replaceAllLiteral(std::string_view subject, std::string_view replacement) const;
  /// The subject with every match replaced by what `replacer` returns for it; the returned text is inserted
  /// literally and not scanned again.
  std::string replaceAll(std::string_view subject,
                         const std::function<std::string(const RegexMatch &)> &replacer) const;

private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8 *code) const noexcept;
  };
  struct Fragment {
    std::size_t begin;
    std::size_t end;
  };

  static std::vector<Fragment> validFragments(std::string_view subject);
  static std::uint32_t fragmentFlags(const Fragment &fragment, std::string_view subject);

  std::string pattern_;
  RegexOptions options_;
  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
};

} // namespace cli::platform
