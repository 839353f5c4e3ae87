#include "cli/Printer.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/Tools.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace cli {
namespace printer_test {

// A printer takes the program's literals and text put together as a LineText; a plain string, a view, a pointer
// or a writable array, any of which may hold a name from outside, does not compile into one.
template <class T>
concept TakenByEveryPrinter = requires(T text) {
  line(text);
  lineSuccess(text);
  lineBold(text);
  lineWarn(text);
  lineInfo(text);
  lineError(text);
  lineColoredByService(text);
};
template <class T>
concept TakenByAnyPrinter = requires(T text) {
  line(text);
}
|| requires(T text) { lineSuccess(text); }
|| requires(T text) { lineBold(text); }
|| requires(T text) { lineWarn(text); }
|| requires(T text) { lineInfo(text); }
|| requires(T text) { lineError(text); }
|| requires(T text) { lineColoredByService(text); }
|| requires(T text) { line(text, {"mt"}); };
static_assert(TakenByEveryPrinter<const char (&)[6]>);
static_assert(TakenByEveryPrinter<const platform::LineText &>);
static_assert(TakenByEveryPrinter<platform::LineText>);
static_assert(!TakenByAnyPrinter<std::string>);
static_assert(!TakenByAnyPrinter<const std::string &>);
static_assert(!TakenByAnyPrinter<std::string_view>);
static_assert(!TakenByAnyPrinter<const char *>);
static_assert(!TakenByAnyPrinter<char (&)[6]>);

class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    wasBlank = false;
  }
  void TearDown() override { resetGlobalOptions(); }
};

TEST_F(PrinterTest, blankLinesSeparateBlocksExactlyOnce) {
  testing::internal::CaptureStdout();
  line("first");
  line("Done.", {"mt", "mb"});
  line("next", {"mt"});
  line("a", {"mb"});
  line("b", {"mb"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\n\nDone.\n\nnext\na\n\nb\n\n");
}

TEST_F(PrinterTest, trailingWhiteSpaceIsRemovedLeadingKept) {
  testing::internal::CaptureStdout();
  line("  text \t\n");
  line(std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  text\nnull\n");
}

TEST_F(PrinterTest, colouredVariantsAndBold) {
  testing::internal::CaptureStdout();
  lineSuccess("ok");
  lineWarn("warn");
  lineInfo("info");
  lineBold("bold");
  line("tagged", {"bold"});
  lineError("bad");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\x1b[32mok\x1b[0m\n\x1b[31mwarn\x1b[0m\n\x1b[33minfo\x1b[0m\n\x1b[1mbold\x1b[0m\n"
            "\x1b[1mtagged\x1b[0m\n\x1b[31m\x1b[1mbad\x1b[0m\n");
}

TEST_F(PrinterTest, noColorsStripsTheSevenCodesAndShowsOtherSequencesEscaped) {
  GLOBAL_USE_COLORS = false;
  testing::internal::CaptureStdout();
  lineSuccess("a " + lineColors().BOLD + "file" + lineColors().RESET + " \x1b[4mu");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a file \\u001b[4mu\n");
}

// Outside text (a reply, a file name) in any printer reaches the terminal with its control characters escaped,
// while the program's own colour codes around it still work.
TEST_F(PrinterTest, outsideControlCharactersAreShownEscapedAndOwnColoursKept) {
  static constexpr char kHostile[] = "a\x1b]0;OWNED\x07\x1b[2J\x9b\xc2\x9b\x7f\tb\0c";
  const platform::LineText hostile(std::string_view(kHostile, sizeof kHostile - 1));
  const std::string shown = "a\\u001b]0;OWNED\\u0007\\u001b[2J\\u009b\\u009b\\u007f\\u0009b\\u0000c";
  struct Row {
    const char *name;
    void (*print)(const platform::LineText &, Styles);
    std::string written;
  };
  const Row rows[] = {
      {"line", [](const platform::LineText &m, Styles s) { line(m, s); }, shown + "\n"},
      {"success", lineSuccess, "\x1b[32m" + shown + "\x1b[0m\n"},
      {"bold", lineBold, "\x1b[1m" + shown + "\x1b[0m\n"},
      {"warn", lineWarn, "\x1b[31m" + shown + "\x1b[0m\n"},
      {"info", lineInfo, "\x1b[33m" + shown + "\x1b[0m\n"},
      {"error", lineError, "\x1b[31m\x1b[1m" + shown + "\x1b[0m\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStdout();
    row.print(hostile, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.written);
  }
  testing::internal::CaptureStdout();
  line("x " + lineColors().CYAN + hostile + lineColors().RESET, {"bold"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x1b[1mx \x1b[36m" + shown + "\x1b[0m\x1b[0m\n");
}

// The console keeps the line breaks of a message, the program's own and those of the service's composed texts; a
// name put into a message keeps none, on standard output and standard error alike.
TEST_F(PrinterTest, aNameInsideAMessageCannotAddALine) {
  GLOBAL_USE_COLORS = false;
  const platform::LineText message =
      platform::LineText("The target file `") + std::string("x.json`.\nDone.\t") + "` is refused.";
  const std::string shown = "The target file `x.json`.\\u000aDone.\\u0009` is refused.";
  testing::internal::CaptureStdout();
  line("First line of the program\nsecond\tline");
  line(platform::LineText::composedByService("First line of the service\nsecond\tline"));
  line(message);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "First line of the program\nsecond\tline\n"
                                                    "First line of the service\nsecond\tline\n" +
                                                        shown + "\n");
  testing::internal::CaptureStderr();
  platform::printlnErr(message.str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), shown + "\n");
}

// A table pads a name to the width it is shown with: every control character takes the six columns of its
// escape, not the one or none it would take raw.
TEST_F(PrinterTest, shownWidthCountsControlCharactersAsTheirEscapes) {
  struct Row {
    const char *name;
    platform::LineText text;
    std::size_t width;
  };
  const Row rows[] = {
      {"letters, not bytes",
       platform::LineText(std::string_view("\xc3\x9c"
                                           "b")),
       2},
      {"escape", platform::LineText(std::string_view("a\x1b[2J")), 10},
      {"delete", platform::LineText(std::string_view("a\x7f")), 7},
      {"C1 as UTF-8 and as a lone byte", platform::LineText(std::string_view("\xc2\x9b\x9b")), 12},
      {"null", platform::LineText(std::string_view("a\0", 2)), 7},
      {"tab and line feed", platform::LineText(std::string_view("\t\n")), 12},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shownWidth(row.text), row.width);
  }
}

// A colour the service leaves set would outlive the program in the terminal: whenever one of its sequences
// passes, its text ends with a reset; text without one, or with colours off, is left as it was.
TEST_F(PrinterTest, serviceColoursEndWithAResetWheneverOnePassed) {
  struct Row {
    const char *name;
    bool useColors;
    std::string text;
    std::string written;
  };
  const Row rows[] = {
      {"left concealed and black on black", true, "po\x1b[8m \x1b[30;40m\n", "po\x1b[8m \x1b[30;40m\x1b[0m\n"},
      {"closed by the service", true, "\x1b[1mpo\x1b[0m", "\x1b[1mpo\x1b[0m\x1b[0m\n"},
      {"no sequence", true, "po: Gettext", "po: Gettext\n"},
      {"only escaped sequences", true, "a\x1b]0;T\x07\x1b[2J", "a\\u001b]0;T\\u0007\\u001b[2J\n"},
      {"colours off", false, "po\x1b[8m", "po\\u001b[8m\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    GLOBAL_USE_COLORS = row.useColors;
    testing::internal::CaptureStdout();
    lineColoredByService(platform::LineText::composedByService(row.text));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.written);
  }
}

// Data for scripts is not a console line: into a file it goes byte for byte, without style or trimming.
TEST_F(PrinterTest, dataLineWritesTheTextUnchangedWhenNotATerminal) {
  GLOBAL_USE_COLORS = false;
  wasBlank = true;
  const std::string data = std::string("t \x1b]0;OWNED\x07\x1b[2J\r") + '\0' + colors().GREEN + " ";
  testing::internal::CaptureStdout();
  dataLine(data);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), data + "\n");
  EXPECT_FALSE(wasBlank);
}

// The codes are removed one after another in a fixed order, so a code that only appears once another has been
// removed is left when its turn has already passed; with colours off it is then outside text, shown escaped.
TEST_F(PrinterTest, noColorsRemovesTheCodesInTheirFixedOrder) {
  const Colors &c = colors();
  struct Row {
    const char *name;
    std::string text;
    std::string written;
  };
  const Row rows[] = {
      {"green appears after its turn", "\x1b[3" + c.RESET + "2m", "\\u001b[32m"},
      {"bold appears in time", "\x1b[" + c.RESET + "1m", ""},
      {"red appears after its turn", "\x1b[3" + c.BOLD + "1m", "\\u001b[31m"},
      {"cyan appears in time", "\x1b[3" + c.YELLOW + "6m", ""},
  };
  GLOBAL_USE_COLORS = false;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStdout();
    line(platform::LineText(row.text));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.written + "\n");
  }
}

// Sends standard output and standard error into one file, as `2>&1` into a file does, for the scope's life.
class SharedOutputFile {
public:
  SharedOutputFile() {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(STDOUT_FILENO);
    savedErr_ = dup(STDERR_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~SharedOutputFile() {
    restore();
    std::fclose(file_);
  }
  SharedOutputFile(const SharedOutputFile &) = delete;
  SharedOutputFile &operator=(const SharedOutputFile &) = delete;

  /// What has reached the file so far, without flushing anything.
  std::string written() const {
    std::string text;
    char buffer[256];
    for (off_t at = 0;;) {
      const ssize_t count = pread(fileno(file_), buffer, sizeof buffer, at);
      if (count <= 0) {
        return text;
      }
      text.append(buffer, static_cast<std::size_t>(count));
      at += count;
    }
  }
  void restore() {
    if (savedOut_ < 0) {
      return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, STDOUT_FILENO);
    dup2(savedErr_, STDERR_FILENO);
    close(savedOut_);
    close(savedErr_);
    savedOut_ = savedErr_ = -1;
  }

private:
  std::FILE *file_ = std::tmpfile();
  int savedOut_ = -1;
  int savedErr_ = -1;
};

// Standard output is a file here, not a terminal: a batch holds its lines back, yet a line on standard error
// still comes after the lines printed before it, and the batch's end lets the rest out.
TEST_F(PrinterTest, aBatchHoldsLinesBackButKeepsTheirOrderAgainstStandardError) {
  SharedOutputFile output;
  {
    const OutputBatch batch;
    line("one");
    {
      const OutputBatch inner;
      line("two");
    }
    EXPECT_EQ(output.written(), "");
    platform::printlnErr("error");
    line("three");
    EXPECT_EQ(output.written(), "one\ntwo\nerror\n");
  }
  EXPECT_EQ(output.written(), "one\ntwo\nerror\nthree\n");
  line("four");
  EXPECT_EQ(output.written(), "one\ntwo\nerror\nthree\nfour\n");
  output.restore();
}

} // namespace printer_test
} // namespace cli
