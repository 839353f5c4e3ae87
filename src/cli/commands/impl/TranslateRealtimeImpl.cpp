#include "cli/commands/impl/TranslateRealtimeImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

TranslateRealtimeImpl::TranslateRealtimeImpl(std::string, std::string, std::string, std::string, std::string,
                                             std::string, std::string, std::string, std::string,
                                             std::optional<std::string>, std::string, std::string, std::string,
                                             std::string, bool) {}

void TranslateRealtimeImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
