#include "cli/platform/LineText.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <type_traits>

namespace cli::platform {
namespace {

// Only a literal is taken as the program's own: a writable array may hold anything and need not end where the
// array does, so it neither starts a LineText nor joins one; a plain string or a view enters only as outside text.
template <class T>
concept StartsALineText = requires(T piece) {
  static_cast<LineText>(piece);
};
template <class T>
concept AppendsToALineText = requires(LineText text, T piece) {
  text += piece;
};
template <class T>
concept JoinsALineText = requires(LineText text, T piece) {
  text + piece;
};
static_assert(StartsALineText<const char (&)[4]> && AppendsToALineText<const char (&)[4]> &&
              JoinsALineText<const char (&)[4]>);
static_assert(!StartsALineText<char (&)[4]> && !AppendsToALineText<char (&)[4]> && !JoinsALineText<char (&)[4]>);
static_assert(std::is_convertible_v<const char (&)[4], LineText>);
static_assert(!std::is_convertible_v<char (&)[4], LineText>);
static_assert(!std::is_convertible_v<std::string, LineText> && !std::is_convertible_v<std::string_view, LineText> &&
              !std::is_convertible_v<const char *, LineText>);

const std::string kForged = "x.json\tb\nDone.";
const std::string kShown = "x.json\\u0009b\\u000aDone.";

// Whatever is not a literal of the program enters as a name: its tab and line feed are shown, so it cannot start a
// line; the program's own literals keep their layout; text that entered once is not escaped again.
TEST(LineText, onlyTheProgramsLiteralsKeepTheirLineBreaks) {
  const std::string_view view = kForged;
  const char *pointer = kForged.c_str();
  const std::string colour = "\x1b[36m";
  struct Row {
    const char *name;
    LineText text;
    std::string expected;
  };
  const Row rows[] = {
      {"nothing", LineText(), ""},
      {"a literal as written", LineText("Downloading...\n\tdone"), "Downloading...\n\tdone"},
      {"a string", LineText("File: ") + kForged + " [de]", "File: " + kShown + " [de]"},
      {"a view", LineText("a ") + view, "a " + kShown},
      {"a pointer is no literal", LineText("a ") + pointer, "a " + kShown},
      {"starting with a name", LineText(kForged) + "\n", kShown + "\n"},
      {"a name without tab or line feed is unchanged", LineText(colour) + "v1" + "\xc3\xa9\x1b[0m",
       "\x1b[36mv1\xc3\xa9\x1b[0m"},
      {"the service's composed text keeps its layout", LineText::composedByService(kForged) + view, kForged + kShown},
      {"a text already put together is not escaped again", LineText("(") + (LineText(kForged) + ", ") + ")",
       "(" + kShown + ", )"},
      {"an escape in a name is not escaped again", LineText("a ") + kShown, "a " + kShown},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text.str(), row.expected);
  }
}

TEST(LineText, appendingInPlaceFollowsTheSameRule) {
  LineText text("(");
  text += kForged;
  text += ", ";
  text += std::string_view("\n");
  text += LineText("\n");
  EXPECT_EQ(text.str(), "(" + kShown + ", \\u000a\n");
  EXPECT_EQ(text, LineText("(") + kForged + ", " + std::string("\n") + "\n");
}

} // namespace
} // namespace cli::platform
