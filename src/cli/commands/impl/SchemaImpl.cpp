#include "cli/commands/impl/SchemaImpl.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

namespace cli::commands::impl {

SchemaImpl::SchemaImpl(std::string) {}

void SchemaImpl::process() { reportNotAvailable(); }

} // namespace cli::commands::impl
