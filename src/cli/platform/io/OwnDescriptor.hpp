#pragma once

#include <optional>
#include <string>

namespace cli::platform::io {

/// The descriptor `path` names when it is one of this process's own: an entry of its descriptor folder, the folder
/// reached as the system reaches it (/dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N), or a link of the system's
/// in /dev to one (/dev/stdin, /dev/stdout, /dev/stderr). None for any other path: a link anywhere else is a
/// file's business.
std::optional<int> ownDescriptor(const std::string &path);

/// Whether `path` names a standard stream the process began without (openMissingStandardStreams): what stands
/// there is the /dev/null put in its place, never a stream the user gave, so it is neither read nor written.
bool namesStandardStreamClosedAtStart(const std::string &path);

} // namespace cli::platform::io
