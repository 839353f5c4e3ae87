#pragma once

#include <string_view>

namespace cli::commands::impl::branch {

/// The line of dashes that frames the branch listings and the merge report.
inline constexpr std::string_view kTableRule =
    "--------------------------------------------------------------------------------";

} // namespace cli::commands::impl::branch
