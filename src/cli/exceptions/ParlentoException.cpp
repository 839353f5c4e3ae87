#include "cli/exceptions/ParlentoException.hpp"

namespace cli::exceptions {

std::optional<std::string> messageOf(const std::exception_ptr &error) {
  if (!error) {
    return std::nullopt;
  }
  try {
    std::rethrow_exception(error);
  } catch (const ParlentoException &e) {
    return e.message();
  } catch (const std::exception &e) {
    return std::string(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace cli::exceptions
