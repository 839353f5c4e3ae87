/*
 * Gets a user-facing message from an exception_ptr by rethrowing it and catching it by type, most
 * specific type first.
 */
#include "cli/exceptions/ParlentoException.hpp"

#include <string_view>

namespace cli::exceptions {

std::optional<platform::LineText> messageOf(const std::exception_ptr &error) {
  if (!error) {
    return std::nullopt;
  }
  try {
    std::rethrow_exception(error);
  } catch (const ParlentoException &e) {
    return e.message();
  } catch (const std::exception &e) {
    return platform::LineText(std::string_view(e.what()));
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace cli::exceptions
