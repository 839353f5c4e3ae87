#include "cli/platform/io/DescriptorBudget.hpp"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>

namespace cli::platform::io {
namespace {

// Kept free for what opens descriptors outside the caches: the transport's sockets and certificate files,
// name look-ups, the configuration and metadata files, the threads' own needs.
constexpr std::size_t kReserve = 32;
// More than this buys nothing: no download keeps this many folders busy at once.
constexpr std::size_t kMostUseful = 4096;

std::size_t openNow() noexcept {
  DIR *folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) {
    return 3;
  }
  std::size_t count = 0;
  while (const dirent *entry = ::readdir(folder)) {
    count += entry->d_name[0] != '.';
  }
  ::closedir(folder);
  return count > 0 ? count - 1 : 0; // less the descriptor of the listing itself
}

} // namespace

void DescriptorBudget::raiseLimit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::size_t DescriptorBudget::available() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kMostUseful;
  }
  const std::size_t soft = static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kMostUseful + kReserve + 1024));
  const std::size_t used = openNow() + kReserve;
  return soft > used ? std::min(soft - used, kMostUseful) : 1;
}

DescriptorBudget::Split DescriptorBudget::split(std::size_t descriptors) noexcept {
  const std::size_t heldFolders = std::max<std::size_t>(descriptors / 2, 1);
  return Split{heldFolders, descriptors > heldFolders ? descriptors - heldFolders : 0};
}

} // namespace cli::platform::io
