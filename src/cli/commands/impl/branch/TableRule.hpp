#pragma once

namespace cli::commands::impl::branch {

/// The line of dashes that frames the branch listings and the merge report; an array, so that it is taken as the
/// program's own literal wherever a line is put together.
inline constexpr char kTableRule[] = "--------------------------------------------------------------------------------";

} // namespace cli::commands::impl::branch
