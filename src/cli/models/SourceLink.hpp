#pragma once

namespace cli::models {

/// Whether the upload's scan reached a source file through a symbolic link at the end of its path. Reading the
/// file for the bundle follows such a link only when the scan did, so a link swapped in later is not followed.
enum class SourceLink { NotFollowed, Followed };

} // namespace cli::models
