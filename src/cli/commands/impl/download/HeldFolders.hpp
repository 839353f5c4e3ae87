#pragma once

#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace cli::commands::impl::download {

// The folders a target guard's walks opened, held open within a budget of descriptors and found again by the
// step that reached them, with what is known while they stay held: whether each lies inside an allowed folder,
// and the answers of walks made of held folders alone. Letting a folder go (the one used longest ago, when the
// budget is full) forgets what was known through it. Not safe from several threads: its guard serialises it.
class HeldFolders {
public:
  /// A folder held open: files are made and renamed relative to it, never through its path again.
  using Folder = std::shared_ptr<const platform::io::UniqueFd>;
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
  };
  struct Held {
    Folder folder;
    Identity identity;
  };
  /// One step of a walk: the folder it starts in and the name it takes there.
  struct Step {
    Identity from;
    std::string name;
    bool operator==(const Step &) const = default;
  };
  using Use = std::list<Step>::iterator;
  /// What one walk did: whether it read the disk (opened a folder, met a missing one, read a link, judged a
  /// folder by its parents), and the held folders it went through, in order.
  struct WalkContext {
    bool diskTouched = false;
    std::vector<Use> uses;
  };

  /// budget: how many descriptors the folders open at once may take, those still used by a caller included.
  explicit HeldFolders(std::size_t budget);

  /// The identity `folder` had when it was opened here; none for a folder not opened here.
  static std::optional<Identity> identityOf(const Folder &folder);

  /// Opens name in folder with openat's flags, after letting go of held folders beyond the budget; marks the walk
  /// as having touched the disk. None, with the system's reason in error, when it cannot be opened. The folder is
  /// held only once remembered.
  std::optional<Held> open(WalkContext &walk, int folder, const char *name, int flags, int &error);
  /// The folder step reached, when it is still held; counts it as used, last, by the walk.
  std::optional<Held> find(WalkContext &walk, const Step &step);
  /// Holds held as the folder step reaches, used last.
  void remember(Step step, const Held &held);

  /// Whether the held folder of that identity lies inside an allowed folder, when judged since it is held.
  std::optional<bool> judged(const Identity &identity) const;
  void judge(const Identity &identity, bool inside);

  /// The folder a walk kept by key found (none: a target whose folder is yet to be made), when known; counts the
  /// folders that walk went through as used, as walking again would.
  std::optional<Folder> answer(const std::string &key);
  /// Keeps the answer of a walk made of held folders alone; one that touched the disk is not kept, since what it
  /// read may change (and the folders it used may have been let go while it went on).
  void keepAnswer(std::string key, const WalkContext &walk, Folder folder);

  /// Lets go of every held folder and forgets all that was known through them. A folder a caller still uses
  /// stays open until the caller is done, and counts until then.
  void release();

  /// The folders held here and by callers, open now.
  std::size_t openCount() const { return *open_; }

private:
  struct IdentityHash {
    std::size_t operator()(const Identity &identity) const noexcept;
  };
  struct StepHash {
    std::size_t operator()(const Step &step) const noexcept;
  };
  // Closes a folder handed out and counts it as closed; it keeps the folder's identity, for identityOf.
  struct Closer {
    std::shared_ptr<std::atomic<std::size_t>> open;
    Identity identity;
    void operator()(const platform::io::UniqueFd *closing) const;
  };
  struct Cached {
    Held held;
    Use use;
  };
  struct Answer {
    Folder folder;
    std::vector<Use> uses;
  };
  static constexpr std::size_t kMaxAnswers = 4096;

  void makeRoom();

  std::size_t budget_;
  std::unordered_map<Step, Cached, StepHash> cache_;
  // The front was used last.
  std::list<Step> uses_;
  std::unordered_map<Identity, bool, IdentityHash> judged_;
  platform::KeyedMap<std::string, Answer> answers_;
  // Shared with the folders handed out, which close after this may be gone.
  std::shared_ptr<std::atomic<std::size_t>> open_ = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace cli::commands::impl::download
