#include "cli/commands/impl/CdnListImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

CdnListImpl::CdnListImpl(std::string, std::string, std::string, std::string, std::string, std::string, std::string) {}

void CdnListImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
