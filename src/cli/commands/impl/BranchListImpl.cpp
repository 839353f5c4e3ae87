#include "cli/commands/impl/BranchListImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

BranchListImpl::BranchListImpl(std::string, std::string, std::string, std::string, std::string) {}

void BranchListImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
