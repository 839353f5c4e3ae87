#pragma once

#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace cli::commands::impl::download {

// Keeps every file the download writes inside the folder the user allowed. Paths the service sends
// ("../../x", absolute names, backslash forms, links planted on the way) end up in output templates, so one walk
// decides and opens: from the allowed folder that holds the target by text, part by part, each link followed
// as the system follows it and each ".." applied to the folder actually reached, refusing the moment the target's
// own parts leave that folder or a link's destination ends outside it. Folders it opened are held and found again
// by what the walk resolved, so a file is made in the folder that was checked, whatever is planted at its path
// later; within a budget of descriptors, those used longest ago are closed and walked to again when needed.
class TargetGuard {
public:
  static constexpr std::size_t kDefaultHeldFolders = 256;

  // roots: the allowed folders, relative to the current directory (taken once, now) or absolute; each is the
  // user's choice, so links on the way to it are followed. heldFolders: how many descriptors the folders held
  // open may take at once.
  explicit TargetGuard(std::vector<std::string> roots, std::size_t heldFolders = kDefaultHeldFolders);

  // Throws DownloadException naming target when the walk leaves the allowed folder, or when the target holds a
  // control byte (below 0x20), which would end or bend the path where the system reads it; throws MpIOException
  // "Cannot open file <target>." with the system's reason when the walk cannot be made (a loop of links). Makes
  // no folder: one that is missing is taken as empty, as the download will make it.
  void check(std::string_view target) const;

  // True when check would pass.
  bool allows(std::string_view target) const;

  /// A folder held open: files are made and renamed relative to it, never through its path again.
  using Folder = std::shared_ptr<const platform::io::UniqueFd>;
  enum class FolderUse {
    /// The deepest folder of the target's folder that exists now inside the allowed folder; a missing part, one
    /// that is no folder or a way out ends the walk there without a failure.
    Deepest,
    /// The target's folder itself; missing folders are made.
    Create,
  };
  /// Opens the folder of target by the same walk as check. Use Create throws as check does, and MpIOException
  /// "Cannot open file <target>." with the system's reason when a folder cannot be opened or made. Safe to call
  /// from several threads, as are check and allows.
  Folder folder(const std::string &target, FolderUse use) const;

  /// Lets go of every held folder, for a caller that ran out of descriptors (one a file is still written in
  /// closes when that file is done); a folder needed again is walked again from the allowed folder.
  void releaseFolders() const;

private:
  enum class Walk { Check, Deepest, Create };
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
  };
  struct Held {
    Folder folder;
    Identity identity;
  };
  // One step of a walk: the folder it starts in and the name it takes there.
  struct Step {
    Identity from;
    std::string name;
    bool operator==(const Step &) const = default;
  };
  struct StepHash {
    std::size_t operator()(const Step &step) const noexcept;
  };
  struct Cached {
    Held held;
    std::list<Step>::iterator use;
  };
  struct Reached {
    enum class Outcome { Inside, Outside, Failed, Exhausted };
    Outcome outcome = Outcome::Inside;
    // Inside: the folder reached, none when a check ends in folders yet to be made. Exhausted: the deepest folder
    // reached inside.
    Folder folder;
    int error = 0;
  };
  struct Root {
    std::string path;
    std::vector<std::string> parts;
    std::optional<Held> held;
  };

  Reached walk(std::string_view target, Walk use) const;
  Reached walkOnce(std::string_view target, Walk use) const;
  std::optional<Held> openHeld(int folder, const char *name, int flags, int &error) const;
  std::optional<Held> rootOf(std::size_t index, int &error) const;
  std::optional<Held> step(const Held &from, const std::string &name, int flags, int &error) const;
  std::optional<Held> cached(const Step &step) const;
  void remember(Step step, const Held &held) const;
  void makeRoom() const;
  void dropHeld() const;
  [[noreturn]] void refuse(std::string_view target) const;

  std::string currentDirectory_;
  mutable std::mutex mutex_;
  mutable std::vector<Root> roots_;
  mutable std::optional<Held> fileSystemRoot_;
  // Folders the walk opened, by the step that reached them; the front of uses_ was used last.
  mutable std::unordered_map<Step, Cached, StepHash> cache_;
  mutable std::list<Step> uses_;
  // The answers of walks made of held folders alone, by the kind of walk and the target's folder as spelled,
  // with the uses of the held folders they went through, in order; emptied whenever a held folder is let go.
  // Whether the walk under way touched the disk, and the held folders it used.
  struct Answer {
    Reached reached;
    std::vector<std::list<Step>::iterator> uses;
  };
  static constexpr std::size_t kMaxAnswers = 4096;
  mutable platform::KeyedMap<std::string, Answer> answers_;
  mutable bool diskTouched_ = false;
  mutable std::vector<std::list<Step>::iterator> walkUses_;
  std::size_t heldFolders_;
  // The folders this guard opened that are still open, held here or by a file being written.
  std::shared_ptr<std::atomic<std::size_t>> open_ = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace cli::commands::impl::download
