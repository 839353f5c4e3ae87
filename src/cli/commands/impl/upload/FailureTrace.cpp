#include "cli/commands/impl/upload/FailureTrace.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/Tools.hpp"

#include <string>
#include <typeinfo>

namespace cli::commands::impl::upload {

void printTraceIfAllowed(const std::exception_ptr &error) noexcept {
  if (!GLOBAL_ALLOW_EXCEPTIONS) {
    return;
  }
  try {
    std::exception_ptr current = error;
    for (int depth = 0; current && depth < 32; ++depth) {
      std::string description;
      std::exception_ptr next;
      try {
        std::rethrow_exception(current);
      } catch (const exceptions::ParlentoException &failure) {
        description = std::string(failure.typeName()) + (failure.message() ? ": " + *failure.message() : "");
        next = failure.cause();
      } catch (const std::exception &failure) {
        description = std::string(typeid(failure).name()) + ": " + failure.what();
      } catch (...) {
        description = "unknown exception";
      }
      platform::printlnErr((depth == 0 ? "" : "Caused by: ") + description);
      current = next;
    }
  } catch (...) {
    // Tracing is a diagnostic aid; a failure to print must not replace the failure being handled.
  }
}

} // namespace cli::commands::impl::upload
