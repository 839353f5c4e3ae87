/*
 * Checks how LanguagesImpl renders language statistics as a padded console table or as CSV, using
 * the captured helper to read stdout. Each test builds LanguagesResponse rows with row and
 * compares the printed text byte for byte, so any change to a label, column width, colour code or
 * line order shows up here. The fixture turns TOTAL_QUIET_MODE off before and after every test, so
 * only the empty-list test, which sets it per case, sees quiet output.
 */
#include "cli/commands/impl/LanguagesImpl.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace cli::commands::impl {
namespace languages_impl_test {

using models::LanguagesResponse;

// Prints with colours switched on or off as asked and wasBlank cleared, so the output does not
// depend on what an earlier test printed last; colours are switched back on afterwards for the
// tests that follow.
std::string captured(const std::function<void()> &print, bool withColors = false) {
  GLOBAL_USE_COLORS = withColors;
  wasBlank = false;
  ::testing::internal::CaptureStdout();
  print();
  std::string output = ::testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = true;
  return output;
}

// Builds one reply row. The expectations show untranslated as total minus current, e.g. de gives
// 120 - 100 = 20, and x-source gives 7 - 9 = -2.
LanguagesResponse row(std::string code, bool isSource, std::int32_t total, std::int32_t current, std::int32_t review,
                      std::int32_t improvement, std::int32_t changed, bool published) {
  LanguagesResponse result;
  result.code = std::move(code);
  result.isSource = isSource;
  result.total = total;
  result.current = current;
  result.review = review;
  result.needImprovement = improvement;
  result.sourceChanged = changed;
  result.published = published;
  return result;
}

// Two source rows and two others, given out of order. x-source has current above total and a
// negative review count, so negative cells are covered too.
const std::vector<LanguagesResponse> kRows = {
    row("de", false, 120, 100, 3, 4, 5, true), row("en", true, 100, 100, 0, 0, 0, true),
    row("pt-BR", false, 100, 0, 0, 0, 0, false), row("x-source", true, 7, 9, -1, 0, 1, false)};

class LanguagesImplTest : public ::testing::Test {
protected:
  void SetUp() override { TOTAL_QUIET_MODE = false; }
  void TearDown() override { TOTAL_QUIET_MODE = false; }
};

// Expected: the two source rows come first, then the others, each pair in reply order; Source keys
// shows 120, the largest total in kRows.
TEST_F(LanguagesImplTest, tablePutsSourceLanguagesFirstAndKeepsTheColumnWidths) {
  EXPECT_EQ(captured([] { LanguagesImpl::printLanguages(kRows, false); }),
            "\nSource keys: 120\n"
            "\n"
            "Locale                  Untranslated     Need Review    Need Improv.   Source Change    Published\n"
            "en                                 0               0               0               0          Yes\n"
            "x-source                          -2              -1               0               1           No\n"
            "de                                20               3               4               5          Yes\n"
            "pt-BR                            100               0               0               0           No\n");
}

// CSV keeps the reply order, has no title or blank line, and writes published and source as
// true/false rather than Yes/No.
TEST_F(LanguagesImplTest, csvKeepsTheReplyOrder) {
  EXPECT_EQ(captured([] { LanguagesImpl::printLanguages(kRows, true); }),
            "locale,total,untranslated,need_review,need_improvement,source_changed,published,source\n"
            "de,120,20,3,4,5,true,false\n"
            "en,100,0,0,0,0,true,true\n"
            "pt-BR,100,100,0,0,0,false,false\n"
            "x-source,7,-2,-1,0,1,false,true\n");
}

// Quoting follows RFC 4180 and only where a field needs it, so every ordinary line stays as it was.
TEST_F(LanguagesImplTest, csvQuotesOnlyACodeThatHoldsASeparatorAQuoteOrALineBreak) {
  struct Row {
    const char *code;
    const char *field;
  };
  // Only codes with a comma, a double quote, CR or LF are wrapped in quotes, with inner quotes
  // doubled. Leading spaces, formula-like text and an empty code pass through unchanged. The other
  // fields are fixed, and 10 - 4 gives untranslated 6.
  const Row rows[] = {
      {"pt-BR", "pt-BR"},
      {" de ", " de "},
      {"=SUM(1;2)", "=SUM(1;2)"},
      {"de,999,999,0,0,0,true,true\nfr", "\"de,999,999,0,0,0,true,true\nfr\""},
      {"x\"y", "\"x\"\"y\""},
      {"=HYPERLINK(\"http://evil\",\"x\")", "\"=HYPERLINK(\"\"http://evil\"\",\"\"x\"\")\""},
      {"a\rb", "\"a\rb\""},
      {"\"", "\"\"\"\""},
      {"", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(LanguagesImpl::csvLine(languages_impl_test::row(row.code, false, 10, 4, 1, 2, 3, true)),
              std::string(row.field) + ",10,6,1,2,3,true,false");
  }
}

// Without quiet mode the csv flag does not matter and a notice is printed; in TOTAL_QUIET_MODE
// only the CSV header is printed, even for table output.
TEST_F(LanguagesImplTest, anEmptyListSaysNoLanguagesOrPrintsTheCsvHeaderInTotalQuietMode) {
  struct Row {
    bool quiet;
    bool csv;
    const char *output;
  };
  const Row rows[] = {
      {false, false, "\nNo languages.\n"},
      {false, true, "\nNo languages.\n"},
      {true, true, "locale,total,untranslated,need_review,need_improvement,source_changed,published,source\n"},
      {true, false, "locale,total,untranslated,need_review,need_improvement,source_changed,published,source\n"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.quiet) + std::to_string(row.csv));
    TOTAL_QUIET_MODE = row.quiet;
    EXPECT_EQ(captured([&] { LanguagesImpl::printLanguages({}, row.csv); }), row.output);
  }
}

// Locale is padded to 20 characters and count cells to 16, right-aligned. A longer code, such as
// the 23-letter one, pushes the rest of the line right instead of being cut. Ten- and
// eleven-character numbers, including the minimum int32 in Source Change, still fit in their
// 16-wide cells.
TEST_F(LanguagesImplTest, rowCellsArePaddedButNeverCut) {
  struct Row {
    LanguagesResponse language;
    const char *line;
  };
  const Row rows[] = {
      {row("abcdefghijklmnopqrst", false, 1, 0, 0, 0, 0, true),
       "abcdefghijklmnopqrst               1               0               0               0          Yes\n"},
      {row("abcdefghijklmnopqrstuvw", false, 1, 0, 0, 0, 0, true),
       "abcdefghijklmnopqrstuvw               1               0               0               0          Yes\n"},
      {row("čeština", false, 1, 0, 0, 0, 0, true),
       "čeština                            1               0               0               0          Yes\n"},
      {row("big", false, std::numeric_limits<std::int32_t>::min(), 1, 1234567890, 0, 0, false),
       "big                       2147483647      1234567890               0               0           No\n"},
      {row("wide", false, 0, 0, 0, 0, std::numeric_limits<std::int32_t>::min(), false),
       "wide                               0               0               0     -2147483648           No\n"}};
  for (const Row &item : rows) {
    SCOPED_TRACE(item.language.code);
    // print takes a row and a line colour; with colours off, the empty colour leaves the cells
    // plain.
    EXPECT_EQ(captured([&] { LanguagesImpl::print(item.language, ""); }), item.line);
  }
}

// Colour codes go around the already padded 20-character locale cell, so escape bytes do not throw
// off the padding. Source rows use magenta and other rows cyan; Yes is green and No is red.
TEST_F(LanguagesImplTest, coloursSurroundThePaddedCells) {
  const Colors &c = colors();
  EXPECT_EQ(captured(
                [] {
                  LanguagesImpl::printLanguages({kRows[0], kRows[1]}, false);
                },
                true),
            "\n" + c.BOLD + c.MAGENTA + "Source keys: 120" + c.RESET + "\n\n" + c.BOLD + "Locale              " +
                c.RESET + "    Untranslated     Need Review    Need Improv.   Source Change    Published\n" +
                c.MAGENTA + c.BOLD + "en                  " + c.RESET +
                "               0               0               0               0" + c.GREEN + "          Yes" +
                c.RESET + "\n" + c.CYAN + c.BOLD + "de                  " + c.RESET +
                "              20               3               4               5" + c.GREEN + "          Yes" +
                c.RESET + "\n");
  // Called directly with cyan as the line colour, a non-source row gets the same cyan locale cell
  // as in the table.
  EXPECT_EQ(captured([] { LanguagesImpl::print(kRows[2], lineColors().CYAN); }, true),
            c.CYAN + c.BOLD + "pt-BR               " + c.RESET +
                "             100               0               0               0" + c.RED + "           No" + c.RESET +
                "\n");
}

} // namespace languages_impl_test
} // namespace cli::commands::impl
