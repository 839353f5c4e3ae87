#include "cli/commands/impl/ListImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

ListImpl::ListImpl(std::string, std::string, std::string, std::string, std::string, std::string, std::string) {}

void ListImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
