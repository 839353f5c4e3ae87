#pragma once

#include <string>

namespace cli::platform::io {

/// The folder part of `path` as the system reads it: "." for a bare name, "/" for a name at the root.
inline std::string folderPathOf(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

/// The last entry of `path`: what follows its last slash, or the whole path when it has none.
inline std::string entryNameOf(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace cli::platform::io
