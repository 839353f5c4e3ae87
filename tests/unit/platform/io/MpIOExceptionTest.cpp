#include "cli/platform/io/MpIOException.hpp"

#include "support/MessageText.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace cli::platform::io {
namespace mp_io_exception_test {

// A path is outside text: a line break or tab in it would split the message or add a line the program never
// wrote, so the message shows them escaped.
TEST(MpIOException, theFailureFormsKeepThePathOnOneLine) {
  struct Row {
    const char *name;
    void (*fail)(const std::string &, int);
    std::string path;
    std::string message;
  };
  const Row rows[] = {
      {"open", throwCannotOpen, "out/de.json", "Cannot open file out/de.json."},
      {"open with a line break", throwCannotOpen, "out/de\nDone.\n.json",
       "Cannot open file out/de\\u000aDone.\\u000a.json."},
      {"write with a tab", throwWriteFailed, "out/a\tb.json",
       "Exception occurred while writing file out/a\\u0009b.json."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.fail(row.path, EACCES);
      ADD_FAILURE() << "no MpIOException";
    } catch (const MpIOException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()), row.message);
      EXPECT_NE(error.cause(), nullptr);
    }
  }
}

} // namespace mp_io_exception_test
} // namespace cli::platform::io
