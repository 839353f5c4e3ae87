#pragma once

#include "cli/platform/LineText.hpp"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Every line the program prints passes through these printers. Style tags: "mt" puts an empty line before the
// text (unless the last thing written was the empty line of "mb"), "mb" an empty line after it, "bold" wraps
// it in BOLD ... RESET; other tags are ignored.
namespace cli {

using Styles = std::initializer_list<std::string_view>;

/// The ANSI colour codes as the bytes the console writes (a line is put together with `lineColors()`); all empty
/// when colours are off through _PARLENTO_QUIET.
struct Colors {
  bool useColors = true;
  std::string GREEN;
  std::string RED;
  std::string RESET;
  std::string BOLD;
  std::string MAGENTA;
  std::string YELLOW;
  std::string CYAN;
};

/// The console colours, computed once from the environment on first use.
const Colors &colors();

/// The same colour codes as pieces of a line: the program's own text, kept as written; all empty when colours
/// are off through _PARLENTO_QUIET.
struct LineColors {
  platform::LineText GREEN;
  platform::LineText RED;
  platform::LineText RESET;
  platform::LineText BOLD;
  platform::LineText MAGENTA;
  platform::LineText YELLOW;
  platform::LineText CYAN;
};

/// The console colours as pieces of a line, computed once with `colors()`.
const LineColors &lineColors();

/// True exactly when the last thing `line` wrote was the empty line of the style "mb"; other printing code
/// may set it after writing an empty line of its own.
inline bool wasBlank = false;

// The printers take only text known to be safe for a line: the program's string literals (which convert to a
// platform::LineText), a LineText put together from the program's words and names from outside, or the
// service's composed text through LineText::composedByService. A plain string does not convert, so a name from
// outside cannot reach a line without passing LineText's escaping.

/// Writes one line to standard output (see the style tags above); with colours switched off by --no-colors the
/// seven colour codes are removed from the finished line. Every other control character of the line but tab and
/// line feed (an escape sequence in a reply or a file name) is shown escaped, as "\u001b". Tab and line feed pass
/// as the layout of the program's and the service's texts; LineText has already escaped those of names.
void line(const platform::LineText &message, Styles styles = {});
/// As `line`, for no message at all: prints "null".
void line(std::nullopt_t, Styles styles = {});
/// As `line`, for text the service composed in colour on request: its colour and style sequences pass while
/// colours are on, and the text then ends with a reset so that none outlives the line; every other control
/// character is shown escaped as in any line.
void lineColoredByService(const platform::LineText &message, Styles styles = {});
/// Writes `text` and a line break to standard output as data that scripts read: byte for byte into a pipe or a
/// file, with its control characters but tab and line feed shown escaped on a terminal. No style applies. Not a
/// printer of lines: the whole output of the command is this data (a translation, a JSON or CSV document), whose
/// line breaks are its own.
void dataLine(std::string_view text);
/// A green line.
void lineSuccess(const platform::LineText &message, Styles styles = {});
/// A bold line.
void lineBold(const platform::LineText &message, Styles styles = {});
/// A red line.
void lineWarn(const platform::LineText &message, Styles styles = {});
/// A yellow line.
void lineInfo(const platform::LineText &message, Styles styles = {});
/// A red bold line on standard output; with _PARLENTO_QUIET set, or when standard output takes nothing (a write
/// to it failed), an empty line and the text on standard error instead, the styles ignored.
void lineError(const platform::LineText &message, Styles styles = {});

/// The number of columns a text without colour codes (a name in a table) takes once a printer has written it:
/// measured on the text as shown, with its control characters escaped as the console writes them, so that a
/// table lines up whatever a name holds.
std::size_t shownWidth(const platform::LineText &text);

/// While at least one batch is alive and standard output is not a terminal, the printers leave their lines in
/// the output buffer instead of flushing each one; the last batch to end flushes them. On a terminal every line
/// is still flushed at once. The order against standard error holds because its writer flushes standard output
/// first; keep a batch around work that prints many lines and neither waits for the service nor runs a spinner.
class OutputBatch {
public:
  OutputBatch() noexcept;
  ~OutputBatch();
  OutputBatch(const OutputBatch &) = delete;
  OutputBatch &operator=(const OutputBatch &) = delete;
};

/// Removes trailing spaces, tabs and line breaks.
std::string_view trimEnd(std::string_view text);

} // namespace cli
