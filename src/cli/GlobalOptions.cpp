/*
 * Restores every process-wide command-line flag so that each run starts from the same state.
 */
#include "cli/GlobalOptions.hpp"

namespace cli {

void resetGlobalOptions() {
  GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = false;
  GLOBAL_ALLOW_EXCEPTIONS = false;
  GLOBAL_WORKING_DIR.clear();
  GLOBAL_USE_COLORS = true;
  TOTAL_QUIET_MODE = false;
  GLOBAL_PROXY.clear();
}

} // namespace cli
