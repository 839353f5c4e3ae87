#include "cli/commands/impl/DumpImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

DumpImpl::DumpImpl(std::string, std::string, std::string, std::string, std::string, std::string, std::string) {}

void DumpImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
