/*
 * Tests how ExceptionProcessor turns a failure, given as a std::exception_ptr, into the text it
 * prints on standard output and the exit code it leaves in its static exitCode. Each test walks a
 * table of rows. Before each row it resets the global options, turns colours off and clears
 * wasBlank, so every row starts from the same printer state, and it compares the captured output
 * whole. Other tests check three more things: text from outside has its control characters
 * escaped; GLOBAL_ALLOW_EXCEPTIONS also writes the chain to standard error; printTrace names each
 * type. The globals and exitCode are put back at the end of every test.
 */
#include "cli/ExceptionProcessor.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/conditions/ConditionExceptions.hpp"
#include "cli/config/validation/ValidationException.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/tools/json/JsonException.hpp"
#include "cli/transforms/TransformExceptions.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace cli {
namespace exception_processor_test {

using namespace cli::exceptions;

// One case. The label is shown by SCOPED_TRACE when a check fails, the exception is handed to
// processException, the exact standard output is expected with colours off, and the code must be
// found in exitCode afterwards.
struct Row {
  const char *name;
  std::exception_ptr error;
  std::string expected; // standard output with colours stripped (--no-colors)
  int code;
};

// The table shows how codes are grouped by kind: 1 HTTP, 2 nothing to upload, 10–11 conditions,
// 20–24 transforms, 30 upload, 40 download, 50 configuration, 60 connection, 70–71 validation, and
// 90 for I/O, any other std::exception and anything thrown that is not one. An HttpException with
// a blank or absent message prints nothing but still records 1.
TEST(ExceptionProcessor, printsEachFailureKindAndRecordsItsCode) {
  // The text a kind prints when it carries no message of its own: an empty line, then one line
  // naming the code, e.g. fallback(50) begins "\nError 50 occurred". The same wording is used for
  // every code.
  const auto fallback = [](int code) {
    return "\nError " + std::to_string(code) +
           " occurred but more information is not provided. Please contact us at support@parlento.example.\n";
  };
  // A cause adds a "CAUSE: <text>" line only when it has text, so an UploadException caused by a
  // message-less ConfigException prints just its own message. A ConditionUnknownOperationException
  // built from std::nullopt shows its expression as `null`.
  const Row rows[] = {
      {"http", std::make_exception_ptr(HttpException("Service says no")), "\nService says no\n", 1},
      {"http blank", std::make_exception_ptr(HttpException("  ")), "", 1},
      {"nothing", std::make_exception_ptr(NothingToUploadException()), "", 2},
      {"cond unknown", std::make_exception_ptr(conditions::ConditionUnknownOperationException(std::nullopt)),
       "\nUnknown condition expression `null`.\n", 10},
      {"cond failed",
       std::make_exception_ptr(conditions::ConditionOperationFailedException("equals", "equals:a", "Needs 2.")),
       "\nThe condition evaluation failed for `equals:a`:\nNeeds 2.\n", 11},
      {"unknown var", std::make_exception_ptr(transforms::TransformUnknownVariableException("x")),
       "\nThe variable `x` is not defined.\n", 20},
      {"unknown op", std::make_exception_ptr(transforms::TransformUnknownOperationException("foo")),
       "\nUnknown transformation `foo`.\n", 21},
      {"op failed",
       std::make_exception_ptr(transforms::TransformOperationFailedException("lowerCase", "lowerCase:x", "No.")),
       "\nThe transformation failed for `lowerCase:x`:\nNo.\n", 22},
      {"cycle", std::make_exception_ptr(transforms::TransformCyclicReferenceException("a")),
       "\nCyclic referencing detected for `a`.\n", 23},
      {"autodetect", std::make_exception_ptr(transforms::TransformAutodetectFailureException("lang")),
       "\nThe auto-detection was unable to parse path/file and therefore variable `lang` is not available.\n", 24},
      {"upload with cause",
       std::make_exception_ptr(UploadException("Upload failed.", std::make_exception_ptr(std::runtime_error("T")))),
       "\nUpload failed.\nCAUSE: T\n", 30},
      {"upload cause without message",
       std::make_exception_ptr(UploadException("Upload failed.", std::make_exception_ptr(ConfigException()))),
       "\nUpload failed.\n", 30},
      {"download", std::make_exception_ptr(DownloadException("D")), "\nD\n", 40},
      {"config fallback", std::make_exception_ptr(ConfigException()), fallback(50), 50},
      {"connection", std::make_exception_ptr(ConnectionException("C")), "\nC\n", 60},
      {"connection without reply",
       std::make_exception_ptr(ConnectionException("No reply.", std::make_exception_ptr(std::runtime_error("Why")))),
       "\nNo reply.\nCAUSE: Why\n", 60},
      {"validation", std::make_exception_ptr(config::validation::ValidationException("V")), "\nV\n", 70},
      {"request validation", std::make_exception_ptr(RequestValidationException("R")), "\nR\n", 71},
      {"io", std::make_exception_ptr(platform::io::MpIOException("Cannot read x")), "\nCannot read x\n", 90},
      {"runtime", std::make_exception_ptr(std::runtime_error("boom")), "\nboom\n", 90},
      // Each kind without a message prints the fallback text with its own code; a silent kind stays silent.
      {"http no message", std::make_exception_ptr(HttpException()), "", 1},
      {"upload fallback", std::make_exception_ptr(UploadException()), fallback(30), 30},
      {"download fallback", std::make_exception_ptr(DownloadException()), fallback(40), 40},
      {"connection fallback", std::make_exception_ptr(ConnectionException()), fallback(60), 60},
      {"validation fallback", std::make_exception_ptr(config::validation::ValidationException()), fallback(70), 70},
      {"request validation fallback", std::make_exception_ptr(RequestValidationException()), fallback(71), 71},
      {"io fallback", std::make_exception_ptr(platform::io::MpIOException()), fallback(90), 90},
      {"not a std::exception", std::make_exception_ptr(42), fallback(90), 90},
  };
  // Every expected text opens with an empty line. Clearing wasBlank and the globals keeps each
  // row's output and colours from depending on what the row before it printed.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    // Zeroed so that a row leaving the code untouched would show up as 0 rather than as the
    // previous row's code.
    ExceptionProcessor::exitCode = 0;
    // GetCapturedStdout ends this capture, so each row sees only what its own processException
    // call wrote.
    testing::internal::CaptureStdout();
    ExceptionProcessor::processException(row.error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected);
    EXPECT_EQ(ExceptionProcessor::exitCode, row.code);
  }
  // Puts the globals and exitCode back to their defaults so that later tests do not inherit this
  // test's last row.
  resetGlobalOptions();
  ExceptionProcessor::exitCode = 0;
}

// A name from outside (a configuration's rule, a command-line word, a reply, a system's text) stays on the line
// it is put into; the service's own composed text keeps its layout.
TEST(ExceptionProcessor, aNameFromOutsideStaysOnItsLine) {
  const std::string name = "bogus\tx\nSUCCESS: x";
  const std::string shown = "bogus\\u0009x\\u000aSUCCESS: x";
  // These rows cover each place outside text enters: expressions, variable and operation names,
  // cause text, a DownloadException message built with LineText around an outside string, and a
  // runtime_error's own message. In the "failed" rows the name is both the expression and the
  // detail, and both are escaped. The line break between them belongs to the composed text and
  // stays a real newline.
  const Row rows[] = {
      {"cond unknown", std::make_exception_ptr(conditions::ConditionUnknownOperationException(name)),
       "\nUnknown condition expression `" + shown + "`.\n", 10},
      {"cond failed", std::make_exception_ptr(conditions::ConditionOperationFailedException("equals", name, name)),
       "\nThe condition evaluation failed for `" + shown + "`:\n" + shown + "\n", 11},
      {"unknown var", std::make_exception_ptr(transforms::TransformUnknownVariableException(name)),
       "\nThe variable `" + shown + "` is not defined.\n", 20},
      {"unknown op", std::make_exception_ptr(transforms::TransformUnknownOperationException(name)),
       "\nUnknown transformation `" + shown + "`.\n", 21},
      {"op failed", std::make_exception_ptr(transforms::TransformOperationFailedException("lowerCase", name, name)),
       "\nThe transformation failed for `" + shown + "`:\n" + shown + "\n", 22},
      {"cycle", std::make_exception_ptr(transforms::TransformCyclicReferenceException(name)),
       "\nCyclic referencing detected for `" + shown + "`.\n", 23},
      {"autodetect", std::make_exception_ptr(transforms::TransformAutodetectFailureException(name)),
       "\nThe auto-detection was unable to parse path/file and therefore variable `" + shown + "` is not available.\n",
       24},
      {"cause", std::make_exception_ptr(UploadException("U.", std::make_exception_ptr(std::runtime_error(name)))),
       "\nU.\nCAUSE: " + shown + "\n", 30},
      {"message with a name",
       std::make_exception_ptr(DownloadException(platform::LineText("Invalid language code `") + name + "`.")),
       "\nInvalid language code `" + shown + "`.\n", 40},
      {"foreign", std::make_exception_ptr(std::runtime_error(name)), "\n" + shown + "\n", 90},
  };
  // Unlike the first table, exitCode is not zeroed between rows. Each row expects a different
  // nonzero code from the row before it, so a processException call that left the code unchanged
  // would still fail the check.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    testing::internal::CaptureStdout();
    ExceptionProcessor::processException(row.error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected);
    EXPECT_EQ(ExceptionProcessor::exitCode, row.code);
  }
  resetGlobalOptions();
  ExceptionProcessor::exitCode = 0;
}

// With GLOBAL_ALLOW_EXCEPTIONS set, the chain also goes to standard error, here one line with only
// the type name. The exit code is still 2. Standard output is captured and dropped only to keep it
// out of the test log.
TEST(ExceptionProcessor, allowExceptionsWritesTheChainToStandardErrorFirst) {
  resetGlobalOptions();
  GLOBAL_ALLOW_EXCEPTIONS = true;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ExceptionProcessor::processException(std::make_exception_ptr(NothingToUploadException()));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "NothingToUploadException\n");
  EXPECT_EQ(ExceptionProcessor::exitCode, 2);
  resetGlobalOptions();
  ExceptionProcessor::exitCode = 0;
}

// A failure that is not the program's own shows the readable name of its type, as the program's own show theirs.
TEST(ExceptionProcessor, theTraceNamesEachTypeReadably) {
  resetGlobalOptions();
  // printTrace writes one standard-error line for each link of the chain: "Type: message" for the
  // first and "Caused by: Type: message" for each cause. Types declared directly in
  // cli::exceptions appear unqualified, other program types with their full namespace, and
  // standard ones as std::out_of_range. The escaping of outside text applies in the trace as well.
  const struct {
    const char *name;
    std::exception_ptr error;
    std::string trace;
  } rows[] = {
      {"a reply that is not JSON",
       std::make_exception_ptr(UploadException("The connection to the Parlento servers has failed.",
                                               std::make_exception_ptr(tools::json::JsonException("Bad JSON")))),
       "UploadException: The connection to the Parlento servers has failed.\n"
       "Caused by: cli::tools::json::JsonException: Bad JSON\n"},
      {"a standard failure", std::make_exception_ptr(std::out_of_range("past the end")),
       "std::out_of_range: past the end\n"},
      {"names from outside stay on their lines",
       std::make_exception_ptr(
           ConfigException(platform::LineText("Variable '") + std::string("v\nSUCCESS") + "' is reserved.",
                           std::make_exception_ptr(std::runtime_error("t\tu\nDone.")))),
       "ConfigException: Variable 'v\\u000aSUCCESS' is reserved.\n"
       "Caused by: std::runtime_error: t\\u0009u\\u000aDone.\n"},
  };
  // printTrace only writes, so each row opens a fresh standard-error capture and checks the whole
  // text.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStderr();
    ExceptionProcessor::printTrace(row.error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.trace);
  }
}

} // namespace exception_processor_test
} // namespace cli
