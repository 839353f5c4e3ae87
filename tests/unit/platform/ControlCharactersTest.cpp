/*
 * Table-driven checks of escapeControlCharacters and inlineName, each row run under SCOPED_TRACE
 * so a failure names its row. The expected strings show the escape form: a backslash, u and four
 * lowercase hex digits, taken from the code point for a whole C1 character and from the byte value
 * for a lone byte. Tab and line feed pass through escapeControlCharacters; inlineName escapes only
 * those two, so chaining the two calls escapes every control character. A list of kept sequences,
 * or GraphicRendition::Kept, lets whole sequences through unchanged.
 */
#include "cli/platform/ControlCharacters.hpp"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace cli::platform {
namespace control_characters_test {

TEST(ControlCharacters, escapesEveryControlCharacterButTabAndLineFeed) {
  struct Row {
    const char *name;
    std::string text;
    std::string shown;
  };
  // The lone C1 row splits its literal because 2 is a hex digit: "\x9b2J" would read as one longer
  // escape. The cut-sequence row keeps the lead byte and escapes only the continuation byte, as
  // the overlong-NUL row does.
  const Row rows[] = {
      {"plain text", "a file.json", "a file.json"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
      {"a title sequence", "\x1b]0;OWNED\x07", "\\u001b]0;OWNED\\u0007"},
      {"a clear sequence", "\x1b[2J", "\\u001b[2J"},
      {"NUL, CR, the last C0", std::string("a\0b\rc\x1f", 6), "a\\u0000b\\u000dc\\u001f"},
      {"DEL", "a\x7f", "a\\u007f"},
      {"C1 as UTF-8", "\xc2\x80|\xc2\x9b|\xc2\x9f", "\\u0080|\\u009b|\\u009f"},
      {"the first character past C1 stays", "\xc2\xa0", "\xc2\xa0"},
      {"other letters stay", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 \xc4\x91",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 \xc4\x91"},
      {"a lone C1 byte",
       "a\x9b"
       "2J",
       "a\\u009b2J"},
      {"a cut sequence: its C1 byte is escaped", "\xe2\x80", "\xe2\\u0080"},
      {"malformed bytes above C1 stay", "caf\xe9 \xff", "caf\xe9 \xff"},
      {"an overlong NUL stays two malformed bytes", "\xc0\x80", "\xc0\\u0080"},
      {"already escaped text is not escaped again", "\\u001b", "\\u001b"},
  };
  // Every row is checked even after one fails; the trace tells which.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(escapeControlCharacters(row.text), row.shown);
  }
}

// A name inside a message stays on its line: the console passes tab and line feed as the program's own layout,
// so the name's own are escaped where it enters the message; the console escapes the rest.
TEST(ControlCharacters, aNameInsideAMessageKeepsNoLineBreakOrTab) {
  struct Row {
    const char *name;
    std::string text;
    std::string inlined;
    std::string shown;
  };
  // Each row gives the inlineName result and then the result of escaping that again, so a name's
  // tab or line feed is escaped exactly once and the console's pass adds the rest.
  const Row rows[] = {
      {"plain", "res/values/strings.xml", "res/values/strings.xml", "res/values/strings.xml"},
      {"line feed", "strings\n.xml", "strings\\u000a.xml", "strings\\u000a.xml"},
      {"tab", "a\tb", "a\\u0009b", "a\\u0009b"},
      {"a forged line", "x.json.\nDone.", "x.json.\\u000aDone.", "x.json.\\u000aDone."},
      {"other controls are the console's", std::string("a\rb\0c\x1b", 6), std::string("a\rb\0c\x1b", 6),
       "a\\u000db\\u0000c\\u001b"},
      {"already escaped", "\\u000a", "\\u000a", "\\u000a"},
      {"UTF-8 stays", "caf\xc3\xa9\xc2\x85", "caf\xc3\xa9\xc2\x85", "caf\xc3\xa9\\u0085"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(inlineName(row.text), row.inlined);
    // The already-escaped row proves a second pass leaves existing escapes alone.
    EXPECT_EQ(escapeControlCharacters(inlineName(row.text)), row.shown);
  }
}

TEST(ControlCharacters, keptSequencesPassOnlyWhole) {
  // Only these exact byte strings pass; a colour code with different digits is still escaped.
  const std::array<std::string_view, 2> kept{"\x1b[32m", "\x1b[0m"};
  struct Row {
    const char *name;
    std::string text;
    std::string shown;
  };
  // In the split row, only the kept sequence in the middle survives: the outer escape byte is
  // escaped on its own, and the text around it is not joined back into a code.
  const Row rows[] = {
      {"kept codes pass", "\x1b[32mok\x1b[0m", "\x1b[32mok\x1b[0m"},
      {"another sequence is escaped", "\x1b[31mno\x1b[0m", "\\u001b[31mno\x1b[0m"},
      {"a code split by a kept one is not rebuilt", "\x1b[3\x1b[0m2m", "\\u001b[3\x1b[0m2m"},
      {"a cut code is escaped", "\x1b[32", "\\u001b[32"},
      {"other control characters are still escaped", "\x07\x1b[0m", "\\u0007\x1b[0m"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(escapeControlCharacters(row.text, kept), row.shown);
  }
}

TEST(ControlCharacters, colourSequencesPassOnlyWhenKeptAndWhole) {
  struct Row {
    const char *name;
    std::string text;
    std::string shown;
  };
  const Row rows[] = {
      {"colour and style sequences pass", "\x1b[1;32mpo\x1b[0m \x1b[90mx\x1b[m", "\x1b[1;32mpo\x1b[0m \x1b[90mx\x1b[m"},
      {"a clear sequence is escaped", "\x1b[2J", "\\u001b[2J"},
      {"a title sequence is escaped", "\x1b]0;OWNED\x07", "\\u001b]0;OWNED\\u0007"},
      {"a cursor move is escaped", "\x1b[1;1H", "\\u001b[1;1H"},
      {"a cut sequence is escaped", "\x1b[32", "\\u001b[32"},
      {"a private sequence is escaped", "\x1b[?25lm", "\\u001b[?25lm"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The empty braces give no kept list, so only the rendition setting decides; cursor moves,
    // clears and private sequences must still be escaped.
    EXPECT_EQ(escapeControlCharacters(row.text, {}, GraphicRendition::Kept), row.shown);
  }
  // Without GraphicRendition::Kept even a whole colour sequence is escaped.
  EXPECT_EQ(escapeControlCharacters("\x1b[1;32mpo", {}), "\\u001b[1;32mpo");
}

} // namespace control_characters_test
} // namespace cli::platform
