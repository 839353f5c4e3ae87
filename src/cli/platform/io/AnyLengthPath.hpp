#pragma once

#include <string>

namespace cli::platform::io {

/// Opens `path` as open(2) would with `flags` (no O_CREAT), also when the path is too long for one call
/// (PATH_MAX or more): such a path is walked in pieces that fit, each opened relative to the folder the piece
/// before reached, so links are followed and ".." is applied as the system does for the whole path. At most two
/// descriptors are open at a time. Returns the descriptor, or -1 with errno set.
int openAnyLength(const std::string &path, int flags);

} // namespace cli::platform::io
