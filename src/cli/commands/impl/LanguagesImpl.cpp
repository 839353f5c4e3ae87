#include "cli/commands/impl/LanguagesImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

LanguagesImpl::LanguagesImpl(std::string, std::string, std::string, std::string, std::string,
                             std::optional<std::vector<std::string>>, std::string, bool) {}

void LanguagesImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
