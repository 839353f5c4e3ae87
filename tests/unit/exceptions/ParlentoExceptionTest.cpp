/*
 * Fixes the message rules shared by the program's exception types. Compile-time checks let each
 * type take only a string literal or a LineText, optionally with a std::exception_ptr cause, and
 * refuse std::string, string_view, char pointers and writable arrays; MpIOException also has a
 * form with an int after the cause. The runtime tests show how outside text joined into a LineText
 * is escaped and how messageOf turns any caught exception into an optional LineText.
 */
#include "cli/exceptions/ParlentoException.hpp"

#include "cli/conditions/ConditionExceptions.hpp"
#include "cli/config/validation/ValidationException.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace cli::exceptions {
namespace parlento_exception_test {

using platform::LineText;

// A message is the program's literal or a LineText; a plain string (which may hold a name from outside) or a
// writable array (whose contents may come from anywhere) does not compile into one.
template <class Exception> constexpr bool takesOnlyLinesAndLiterals() {
  // The array size 6 only gives a concrete literal type to test with; the non-const char (&)[6]
  // must be refused while the const one is accepted.
  return std::is_constructible_v<Exception, const char (&)[6]> && std::is_constructible_v<Exception, LineText> &&
         std::is_constructible_v<Exception, const char (&)[6], std::exception_ptr> &&
         std::is_constructible_v<Exception, LineText, std::exception_ptr> &&
         !std::is_constructible_v<Exception, std::string> && !std::is_constructible_v<Exception, const std::string &> &&
         !std::is_constructible_v<Exception, std::string_view> && !std::is_constructible_v<Exception, const char *> &&
         !std::is_constructible_v<Exception, char (&)[6]> &&
         !std::is_constructible_v<Exception, std::string, std::exception_ptr>;
}
static_assert(takesOnlyLinesAndLiterals<ParlentoException>());
static_assert(takesOnlyLinesAndLiterals<ConfigException>());
static_assert(takesOnlyLinesAndLiterals<ConnectionException>());
static_assert(takesOnlyLinesAndLiterals<DownloadException>());
static_assert(takesOnlyLinesAndLiterals<HttpException>());
static_assert(takesOnlyLinesAndLiterals<RequestValidationException>());
static_assert(takesOnlyLinesAndLiterals<UploadException>());
static_assert(takesOnlyLinesAndLiterals<config::validation::ValidationException>());
static_assert(takesOnlyLinesAndLiterals<platform::io::MpIOException>());
// MpIOException's constructor with an extra int after the cause follows the same
// literal-or-LineText rule.
static_assert(std::is_constructible_v<platform::io::MpIOException, const char (&)[6], std::exception_ptr, int>);
static_assert(std::is_constructible_v<platform::io::MpIOException, LineText, std::exception_ptr, int>);
static_assert(!std::is_constructible_v<platform::io::MpIOException, std::string, std::exception_ptr, int>);
static_assert(!std::is_constructible_v<platform::io::MpIOException, char (&)[6], std::exception_ptr, int>);

TEST(ParlentoException, aNameInTheMessageStaysOnItsLine) {
  const ConfigException error(LineText("Variable '") + std::string("v\tw\nDone.") + "' is reserved.\nSee -p.");
  ASSERT_TRUE(error.message().has_value());
  EXPECT_EQ(error.message()->str(), "Variable 'v\\u0009w\\u000aDone.' is reserved.\nSee -p.");
  EXPECT_EQ(std::string(error.what()), error.message()->str());
  // A literal message is kept verbatim, trailing line feed included; a default-constructed
  // exception has no message, and its what() is empty.
  EXPECT_EQ(std::string(ConfigException("Own words\n").what()), "Own words\n");
  EXPECT_FALSE(ConfigException().message().has_value());
  EXPECT_EQ(std::string(ConfigException().what()), "");
}

TEST(ParlentoException, messageOfTakesAForeignTextAsOutsideText) {
  // messageOf returns the program's own message unchanged and escapes the what() of any other
  // std::exception. It returns no message for an own exception without one, for a thrown value
  // that is not a std::exception, and for a null pointer.
  const struct {
    const char *name;
    std::exception_ptr error;
    std::optional<std::string> expected;
  } rows[] = {
      {"own message kept", std::make_exception_ptr(UploadException("a\nb")), "a\nb"},
      {"own message absent", std::make_exception_ptr(UploadException()), std::nullopt},
      {"foreign text escaped", std::make_exception_ptr(std::runtime_error("x\ty\nDone.")), "x\\u0009y\\u000aDone."},
      {"foreign text without tab or line feed unchanged", std::make_exception_ptr(std::runtime_error("No space")),
       "No space"},
      {"not a std::exception", std::make_exception_ptr(42), std::nullopt},
      {"null", nullptr, std::nullopt},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<LineText> message = messageOf(row.error);
    EXPECT_EQ(message ? std::optional<std::string>(message->str()) : std::nullopt, row.expected);
  }
}

} // namespace parlento_exception_test
} // namespace cli::exceptions
