#pragma once

#include <string>

// Process-wide choices of the command line, written during start-up and the commands' prologues on the main
// thread and read everywhere else.
namespace cli {

/// No Content-Length header on byte uploads (chunked bodies instead).
inline bool GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = false;
/// Print the stack trace of caught exceptions to standard error.
inline bool GLOBAL_ALLOW_EXCEPTIONS = false;
/// Directory against which the project's paths are resolved; empty means the current directory.
inline std::string GLOBAL_WORKING_DIR;
/// False removes the colour codes from every console line.
inline bool GLOBAL_USE_COLORS = true;
/// CSV output was requested: no banner, no branch announcement, CSV listings.
inline bool TOTAL_QUIET_MODE = false;
/// Proxy for every request; blank means no proxy.
inline std::string GLOBAL_PROXY;

/// Puts every flag back to its initial value.
void resetGlobalOptions();

} // namespace cli
