/*
 * Decides whether a path names one of this process's open descriptors. The folder part is opened
 * with O_PATH and its real location read back through /proc/self/fd. That location is compared
 * with /proc/<pid>/fd and its per-thread form, the pid taken from the /proc/self link. A symbolic
 * link lying directly in /dev is followed once. Any failure yields no descriptor.
 */
#include "cli/platform/io/OwnDescriptor.hpp"

#include "cli/platform/Tools.hpp"
#include "cli/platform/io/PathParts.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::platform::io {
namespace {

std::optional<std::string> readLinkText(const std::string &path) {
  std::array<char, 4096> text{};
  const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
  // A length filling the whole buffer may have been cut short, so it counts as a failure, as does
  // any readlink error.
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
    return std::nullopt;
  }
  return std::string(text.data(), static_cast<std::size_t>(length));
}

bool isNumber(std::string_view text) {
  // At most nine digits, so std::stoi never overflows an int: 999999999 fits.
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `folder`, a resolved path, is this process's descriptor folder: /proc/<pid>/fd or, reached through
// /proc/thread-self, /proc/<pid>/task/<tid>/fd.
bool isOwnDescriptorFolder(const std::string &folder) {
  const std::optional<std::string> self = readLinkText("/proc/self");
  if (!self || !isNumber(*self)) {
    return false;
  }
  const std::string own = "/proc/" + *self;
  if (folder == own + "/fd") {
    return true;
  }
  const std::string task = own + "/task/";
  // The task prefix, at least one id character, then "/fd": after "/proc/42/task/" (14 characters)
  // the folder needs 18, as in "/proc/42/task/7/fd".
  if (folder.compare(0, task.size(), task) != 0 || folder.size() < task.size() + 4 ||
      folder.compare(folder.size() - 3, 3, "/fd") != 0) {
    return false;
  }
  return isNumber(std::string_view(folder).substr(task.size(), folder.size() - 3 - task.size()));
}

// As ownDescriptor; `viaDevices` says whether a link in /dev is still followed, once.
std::optional<int> resolveOwnDescriptor(const std::string &path, bool viaDevices) {
  const UniqueFd folder(::open(folderPathOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    return std::nullopt;
  }
  // The link of the folder's own descriptor gives its path with every link on the way resolved.
  const std::optional<std::string> resolved = readLinkText("/proc/self/fd/" + std::to_string(folder.get()));
  if (!resolved) {
    return std::nullopt;
  }
  const std::string name = entryNameOf(path);
  if (isOwnDescriptorFolder(*resolved)) {
    return isNumber(name) ? std::optional<int>(std::stoi(name)) : std::nullopt;
  }
  struct stat entry {};
  // Only a link directly in /dev, and only on the first call, is followed; the recursive call
  // passes false, so a chain of links stops after one step.
  if (!viaDevices || *resolved != "/dev" || ::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
    return std::nullopt;
  }
  const std::optional<std::string> target = readLinkText(path);
  if (!target || target->empty()) {
    return std::nullopt;
  }
  return resolveOwnDescriptor(target->front() == '/' ? *target : "/dev/" + *target, false);
}

} // namespace

std::optional<int> ownDescriptor(const std::string &path) { return resolveOwnDescriptor(path, true); }

bool namesStandardStreamClosedAtStart(const std::string &path) {
  const std::optional<int> descriptor = ownDescriptor(path);
  return descriptor && standardStreamWasClosed(*descriptor);
}

} // namespace cli::platform::io
