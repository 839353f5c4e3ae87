#pragma once

#include "cli/platform/ControlCharacters.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace cli::platform {

/// Text for one line (or one message) put together from the program's own words and text from outside it: a
/// reply's names and values, a path from the file system, a word of the command line. A string literal is the
/// program's own and is kept as written, its line breaks included; every other piece, whatever built it, is taken
/// as outside text and enters through inlineName. So a name added to a line later stays on that line without its
/// call site having to remember it; a piece without tab or line feed (a number, a colour code) enters unchanged.
/// A writable char array is no literal (its contents may come from anywhere and need not end where the array
/// does), so it is refused at compile time wherever a literal is taken.
class LineText {
public:
  LineText() = default;
  /// Starts with the program's own `literal`, kept as written; a literal converts to a LineText where one is
  /// taken, so that a printer accepts the program's words as they are.
  template <std::size_t N> LineText(const char (&literal)[N]) : text_(literal, N - 1) {}
  template <std::size_t N> LineText(char (&)[N]) = delete;
  /// Starts with `outside`, its tabs and line feeds escaped.
  explicit LineText(std::string_view outside) : text_(inlineName(outside)) {}

  /// The service's own composed text whose line breaks are layout it means (a report of several lines), kept as
  /// written; the console still shows every other control character escaped. The one door for text from
  /// outside that keeps its line breaks: use it only where the service's layout is meant to be kept, never for
  /// a name or a value.
  static LineText composedByService(std::string_view text) {
    LineText result;
    result.text_ = text;
    return result;
  }

  /// Appends the program's own `literal` as written.
  template <std::size_t N> LineText &operator+=(const char (&literal)[N]) {
    text_.append(literal, N - 1);
    return *this;
  }
  template <std::size_t N> LineText &operator+=(char (&)[N]) = delete;
  /// Appends `outside` with its tabs and line feeds escaped.
  LineText &operator+=(std::string_view outside) {
    text_ += inlineName(outside);
    return *this;
  }
  /// Appends text that is already safe to put into a line.
  LineText &operator+=(const LineText &text) {
    text_ += text.text_;
    return *this;
  }

  template <std::size_t N> friend LineText operator+(LineText left, const char (&literal)[N]) {
    return left += literal;
  }
  template <std::size_t N> friend LineText operator+(LineText, char (&)[N]) = delete;
  friend LineText operator+(LineText left, std::string_view outside) { return left += outside; }
  friend LineText operator+(LineText left, const LineText &right) { return left += right; }

  /// The text put together.
  const std::string &str() const { return text_; }
  bool operator==(const LineText &) const = default;

private:
  std::string text_;
};

} // namespace cli::platform
