#pragma once

#include "cli/commands/impl/download/HeldFolders.hpp"

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::commands::impl::download {

// Keeps every file the download writes inside the folders the user allowed: the download folder and the working
// directory. Paths the service sends ("../../x", absolute names, backslash forms, links planted on the way) end up
// in output templates, so one walk decides and opens: from the allowed folder that holds the target by text (or
// from "/"), part by part, each link followed as the system follows it and each ".." applied to the folder
// actually reached. The way may pass anywhere that exists; the folder the target ends in must lie inside an
// allowed folder, judged by what the folders are (their chain of parents), not by their text, and no folder is
// made outside them. Folders it opened are held and found again by what the walk resolved, so a file is made in
// the folder that was judged, whatever is planted at its path later; within a budget of descriptors, those used
// longest ago are closed and walked to again when needed.
class TargetGuard {
public:
  static constexpr std::size_t kDefaultHeldFolders = 256;

  // roots: the allowed folders, the working directory first and then the download folder, as the refusal of a
  // target outside names them; each relative to the current directory (held once, now, as the folder it is) or
  // absolute, and the user's choice, so links on the way to it are followed. Relative targets are read from that
  // same folder. heldFolders: how many descriptors the folders held open may take at once.
  explicit TargetGuard(std::vector<std::string> roots, std::size_t heldFolders = kDefaultHeldFolders);

  // Throws DownloadException naming target when the target's folder lies outside every allowed folder (naming
  // those folders too), when its way passes through a missing folder outside them, when the target names a folder
  // (its last part is empty, "." or ".."), or when a name the target is built from below the allowed folder that
  // holds it holds a control byte (below 0x20), which would end or bend the path where the system reads it;
  // throws MpIOException "Cannot open file <target>." with the system's reason when the walk cannot be made (a
  // loop of links, a working directory that could not be opened). Makes no folder: one that is missing is taken
  // as empty, as the download will make it.
  void check(std::string_view target) const;

  // True when check would pass.
  bool allows(std::string_view target) const;

  /// A folder held open: files are made and renamed relative to it, never through its path again.
  using Folder = HeldFolders::Folder;
  enum class FolderUse {
    /// The deepest folder of the target's folder that exists now and lies inside an allowed folder; a missing
    /// part, one that is no folder or a way out ends the walk there without a failure.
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
  using Held = HeldFolders::Held;
  using Identity = HeldFolders::Identity;
  using WalkContext = HeldFolders::WalkContext;
  // Where a folder on the way lies: known from the folder the walk came from when it could be, judged by its
  // chain of parents only when needed.
  enum class Place { Unknown, Inside, Outside };
  struct Reached {
    enum class Outcome { Inside, Outside, ControlByte, NamesFolder, Failed, Exhausted };
    Outcome outcome = Outcome::Inside;
    // Inside: the folder reached, none when a check ends in folders yet to be made. Exhausted: the deepest folder
    // reached inside.
    Folder folder;
    int error = 0;
  };
  struct Root {
    // As the caller gave it, for messages.
    std::string shown;
    std::string path;
    std::vector<std::string> parts;
    bool absolute = false;
    bool matchable = true;
    std::optional<Held> held;
  };
  struct Located {
    Held held;
    Place place = Place::Unknown;
  };
  // A walk under way: the folders from where it began (or where a link led) to where it stands, the parts still
  // ahead, and the last folder it stood in that lies inside.
  struct Way {
    std::vector<Located> folders;
    std::deque<std::string> ahead;
    Folder lastInside;
    unsigned links = 0;
    // The part ahead was just made: missing again, it blocks the walk rather than being made twice.
    bool made = false;
  };
  // Where a walk stopped: at the end of the target's folder, before a missing folder (left ahead), at a part it
  // cannot pass (no folder, or one that cannot be searched), or on a failure that ends any walk.
  struct Stop {
    enum class At { End, Missing, Blocked, Failed };
    At at = At::End;
    int error = 0;
  };

  Reached walk(std::string_view target, Walk use) const;
  Reached walkOnce(std::string_view target, Walk use, WalkContext &context) const;
  // Walks as far as the way goes and says where it stopped; the uses below give that stop its meaning.
  Stop advance(Way &way, WalkContext &context) const;
  Reached checkWay(Way &way, WalkContext &context) const;
  Reached deepestOfWay(Way &way, WalkContext &context) const;
  Reached createWay(std::string_view target, Way &way, WalkContext &context) const;
  static Reached failed(int error);
  static void standIn(Way &way, Located next);
  std::optional<Held> rootOf(std::size_t index, WalkContext &context, int &error) const;
  std::optional<Held> fileSystemRoot(WalkContext &context, int &error) const;
  std::optional<Held> step(WalkContext &context, const Held &from, const std::string &name, int flags,
                           int &error) const;
  bool isRoot(const Identity &identity) const;
  // Both read from the same folder by the same parts: one folder, whatever either leads to.
  static bool sameFolderByText(const Root &one, const Root &other);
  Place placeBelow(Place from, const Held &reached) const;
  Place placeAbove(const Located &from, const Held &reached) const;
  Place judge(WalkContext &context, Located &located) const;
  [[noreturn]] void refuse(std::string_view target, Reached::Outcome outcome) const;

  mutable std::mutex mutex_;
  mutable HeldFolders held_;
  // The folder the process stood in when the guard was made; none, with the system's reason, when it could not be
  // opened: then nothing relative to it is written.
  std::optional<Held> workingDirectory_;
  int workingDirectoryError_ = 0;
  mutable std::vector<Root> roots_;
};

} // namespace cli::commands::impl::download
