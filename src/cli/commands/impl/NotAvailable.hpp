#pragma once

namespace cli::commands::impl {

/// Reports through ExceptionProcessor that the operation is not part of this build (exit code 90), so that a
/// command without its implementation never ends as a silent success.
void reportNotAvailable();

} // namespace cli::commands::impl
