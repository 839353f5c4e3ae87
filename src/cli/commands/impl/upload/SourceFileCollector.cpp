#include "cli/commands/impl/upload/SourceFileCollector.hpp"

#include "cli/commands/impl/upload/FolderScanner.hpp"
#include "cli/platform/Regex.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/tools/Paths.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace cli::commands::impl::upload {
namespace {

using platform::io::MpFile;

bool takesPart(const config::UploadInput &input, const std::vector<std::string> &groups) {
  return platform::unicode::isBlank(input.group) ||
         std::find(groups.begin(), groups.end(), input.group) != groups.end();
}

std::string withoutLeadingSlashes(const std::string &pattern) {
  const auto start = pattern.find_first_not_of('/');
  return start == std::string::npos ? std::string() : pattern.substr(start);
}

} // namespace

std::vector<models::FoundFile> SourceFileCollector::collectFiles(const std::vector<config::UploadInput> &inputs,
                                                                 const std::vector<std::string> &groups,
                                                                 const MpFile &baseFolder) {
  // The files of each input first, then the records: a found file carries a copy of its input, so the records are
  // made once, in a list of their final size, instead of being moved each time a growing list is reallocated.
  using Found = std::pair<std::shared_ptr<const MpFile>, models::SourceLink>;
  std::vector<std::pair<const config::UploadInput *, std::vector<Found>>> perInput;
  const std::size_t baseLength = baseFolder.path().size();
  for (const config::UploadInput &input : inputs) {
    if (!takesPart(input, groups)) {
      continue;
    }
    std::vector<platform::Regex> excludes;
    for (const std::string &exclude : input.excludes) {
      excludes.emplace_back(tools::convertToWildcardRegex(exclude));
    }
    const std::string pattern = withoutLeadingSlashes(input.pattern);
    std::vector<Found> &files = perInput.emplace_back(&input, std::vector<Found>()).second;

    if (input.pattern.find_first_of("*?") == std::string::npos) {
      // Regular files only (after following links), as the wildcard scan takes: a pipe would never end, a device
      // could be endless and a folder is no file to upload.
      auto file = std::make_shared<const MpFile>(baseFolder.child(pattern));
      // Whether the path is a link is asked first: a link the scan did not see is not followed when the file is
      // read for the bundle.
      struct stat status {};
      const models::SourceLink link = lstat(file->path().c_str(), &status) == 0 && S_ISLNK(status.st_mode)
                                          ? models::SourceLink::Followed
                                          : models::SourceLink::NotFollowed;
      // Nothing there (also a dangling or looping link, or a folder on the way this user may not search) is no
      // file to upload, as in the wildcard scan; a file that is there but cannot be looked at (an input/output
      // error) ends the upload instead of being left out without a word.
      if (stat(file->path().c_str(), &status) != 0) {
        const int error = errno;
        if (FolderScanner::holdsNothing(error)) {
          continue;
        }
        platform::io::throwCannotOpen(file->path(), error);
      }
      if (S_ISREG(status.st_mode) &&
          FolderScanner::notExcluded(FolderScanner::relativePath(file->path(), baseLength), excludes)) {
        files.emplace_back(std::move(file), link);
      }
      continue;
    }

    const std::string prefix = pattern.substr(0, pattern.find('*'));
    const auto lastSlash = prefix.rfind('/');
    const std::string scanRoot = lastSlash == std::string::npos ? std::string() : prefix.substr(0, lastSlash);
    // A scan root that is missing or no folder finds nothing, as any folder of the scan; the scan itself tells that
    // from a root it cannot look at, which a status query asked first would take for missing too.
    const MpFile root = scanRoot.empty() ? baseFolder : baseFolder.child(scanRoot);
    const platform::Regex include(tools::convertToWildcardRegex(pattern));
    FolderScanner(baseLength, include, excludes)
        .scan(root, [&](std::shared_ptr<const MpFile> file, models::SourceLink link) {
          files.emplace_back(std::move(file), link);
        });
  }

  std::size_t total = 0;
  for (const auto &[input, files] : perInput) {
    total += files.size();
  }
  std::vector<models::FoundFile> found;
  found.reserve(total);
  for (auto &[input, files] : perInput) {
    for (auto &[file, link] : files) {
      found.push_back(models::FoundFile{std::move(file), *input, link});
    }
  }
  return found;
}

} // namespace cli::commands::impl::upload
