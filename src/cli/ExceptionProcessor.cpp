#include "cli/ExceptionProcessor.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/conditions/ConditionExceptions.hpp"
#include "cli/config/validation/ValidationException.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/transforms/TransformExceptions.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace cli {
namespace {

using exceptions::ParlentoException;

std::string fallback(int code) {
  return "Error " + std::to_string(code) + " occurred but more information is not provided. Please contact us at " +
         std::string(settings::kSupportAddress) + ".";
}

// A failure's message is composed whole, its layout included (the configuration's box, the service's texts), and
// is shown as composed.
platform::LineText composed(const std::string &message) { return platform::LineText::composedByService(message); }

std::string messageOr(const std::optional<std::string> &message, int code) {
  return message ? *message : fallback(code);
}

struct FreeDeleter {
  void operator()(char *text) const noexcept { std::free(text); }
};

// The readable name of a type ("cli::tools::json::JsonException"), the name the compiler keeps when it cannot be
// demangled.
std::string readableTypeName(const std::type_info &type) {
  int status = 0;
  const std::unique_ptr<char, FreeDeleter> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status));
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

template <class T> const T *as(const std::exception &e) {
  return typeid(e) == typeid(T) ? static_cast<const T *>(&e) : nullptr;
}

int report(const std::exception &e) {
  const auto *base = dynamic_cast<const ParlentoException *>(&e);
  const std::optional<std::string> message = base ? base->message() : std::optional<std::string>(e.what());
  if (as<exceptions::HttpException>(e)) {
    if (message && message->find_first_not_of(" \t\r\n\f\v") != std::string::npos) {
      lineError(composed(*message), {"mt"});
    }
    return 1;
  }
  if (as<exceptions::NothingToUploadException>(e)) {
    return 2;
  }
  if (const auto *x = as<conditions::ConditionUnknownOperationException>(e)) {
    lineError(platform::LineText("Unknown condition expression `" + x->name.value_or("null") + "`."), {"mt"});
    return 10;
  }
  if (const auto *x = as<conditions::ConditionOperationFailedException>(e)) {
    lineError(platform::LineText("The condition evaluation failed for `" + x->expression + "`:"), {"mt"});
    lineError(platform::LineText(x->reason));
    return 11;
  }
  if (const auto *x = as<transforms::TransformUnknownVariableException>(e)) {
    lineError(platform::LineText("The variable `" + x->variable + "` is not defined."), {"mt"});
    return 20;
  }
  if (const auto *x = as<transforms::TransformUnknownOperationException>(e)) {
    lineError(platform::LineText("Unknown transformation `" + x->name + "`."), {"mt"});
    return 21;
  }
  if (const auto *x = as<transforms::TransformOperationFailedException>(e)) {
    lineError(platform::LineText("The transformation failed for `" + x->operation + "`:"), {"mt"});
    lineError(platform::LineText(x->reason));
    return 22;
  }
  if (const auto *x = as<transforms::TransformCyclicReferenceException>(e)) {
    lineError(platform::LineText("Cyclic referencing detected for `" + x->variable + "`."), {"mt"});
    return 23;
  }
  if (const auto *x = as<transforms::TransformAutodetectFailureException>(e)) {
    lineError(platform::LineText("The auto-detection was unable to parse path/file and therefore variable `" +
                                 x->variable + "` is not available."),
              {"mt"});
    return 24;
  }
  // The cause's message follows on a line of its own: for an upload the failed step's reason, for a request
  // that got no reply the transport's reason (which tells a local fault from the service's), for a file the
  // system's reason ("No space left on device").
  struct CausedRow {
    const ParlentoException *matched;
    int code;
  };
  for (CausedRow row :
       {CausedRow{as<exceptions::UploadException>(e), 30}, CausedRow{as<exceptions::ConnectionException>(e), 60},
        CausedRow{as<platform::io::MpIOException>(e), 90}}) {
    if (row.matched != nullptr) {
      lineError(composed(messageOr(message, row.code)), {"mt"});
      if (auto causeMessage = exceptions::messageOf(row.matched->cause())) {
        lineError(composed("CAUSE: " + *causeMessage));
      }
      return row.code;
    }
  }
  struct Row {
    bool matches;
    int code;
  };
  for (Row row : {Row{as<exceptions::DownloadException>(e) != nullptr, 40},
                  Row{as<exceptions::ConfigException>(e) != nullptr, 50},
                  Row{as<config::validation::ValidationException>(e) != nullptr, 70},
                  Row{as<exceptions::RequestValidationException>(e) != nullptr, 71}}) {
    if (row.matches) {
      lineError(composed(messageOr(message, row.code)), {"mt"});
      return row.code;
    }
  }
  // A bare std::exception's what() is never absent; treat an empty one like a missing message.
  lineError(composed(message && !message->empty() ? *message : fallback(90)), {"mt"});
  return 90;
}

} // namespace

// There are no native stack traces to print, so the trace is the chain of failures with their types.
void ExceptionProcessor::printTrace(const std::exception_ptr &error) noexcept {
  try {
    std::exception_ptr current = error;
    for (int depth = 0; current && depth < 32; ++depth) {
      std::string description;
      std::exception_ptr next;
      try {
        std::rethrow_exception(current);
      } catch (const ParlentoException &e) {
        description = std::string(e.typeName()) + (e.message() ? ": " + *e.message() : std::string());
        next = e.cause();
      } catch (const std::exception &e) {
        description = readableTypeName(typeid(e)) + ": " + e.what();
      } catch (...) {
        description = "unknown exception";
      }
      platform::printlnErr((depth == 0 ? "" : "Caused by: ") + description);
      current = next;
    }
  } catch (...) {
    // The trace is a diagnostic aid; failing to print it must not replace the failure being handled.
  }
}

void ExceptionProcessor::processException(const std::exception_ptr &error) noexcept {
  try {
    if (GLOBAL_ALLOW_EXCEPTIONS) {
      printTrace(error);
    }
    try {
      std::rethrow_exception(error);
    } catch (const std::exception &e) {
      exitCode = report(e);
    } catch (...) {
      lineError(composed(fallback(90)), {"mt"});
      exitCode = 90;
    }
  } catch (...) {
    // Printing itself failed (for instance a closed stream); the exit code still tells the failure.
    exitCode = exitCode == 0 ? 90 : exitCode;
  }
}

} // namespace cli
