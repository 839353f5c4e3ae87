#include "cli/ParlentoApp.hpp"

#include "cli/platform/Tools.hpp"

namespace cli {

int main(int, char **) { platform::exit(0); }

} // namespace cli
