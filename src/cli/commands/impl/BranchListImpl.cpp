#include "cli/commands/impl/BranchListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/commands/impl/branch/TableRule.hpp"
#include "cli/commands/impl/branch/Utf16Order.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace cli::commands::impl {

namespace {

using platform::unicode::isBlank;

constexpr std::size_t kIdWidth = 24;

// Real trees are a few levels deep; a chain as long as the reply would make every row as wide as the chain is
// long, so the output would grow with the square of the reply. Past this depth a row draws an ellipsis for the
// levels above the last ones.
constexpr std::size_t kMaxDrawnColumns = 64;

std::string drawnColumns(const std::vector<std::string_view> &columns) {
  std::string drawn;
  auto first = columns.begin();
  if (columns.size() > kMaxDrawnColumns) {
    drawn = "\u2026  ";
    first = columns.end() - static_cast<std::ptrdiff_t>(kMaxDrawnColumns - 1);
  }
  for (auto column = first; column != columns.end(); ++column) {
    drawn += *column;
  }
  return drawn;
}

} // namespace

BranchListImpl::BranchListImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                               std::optional<std::string> writeKey, std::optional<std::string> readKey)
    : access_{std::move(url), std::move(config), std::move(keyFile), std::move(writeKey), std::move(readKey)} {}

void BranchListImpl::process() const {
  try {
    const config::Config config = access_.loadConfig(false, true);
    line("Downloading data...", {"mt", "mb"});
    const platform::http::TextResponse reply =
        platform::http::Http().getText(access_.url + "/v2/branches/list", config.readKey);
    tools::processHttpResponseData(reply);
    const auto list = tools::records::fromJson<models::ListBranches>(platform::unicode::trim(reply.body.value_or("")),
                                                                     tools::preparedJson());
    printBranches(list.branches);
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

void BranchListImpl::printBranches(const std::vector<BranchInfo> &branches) {
  const LineColors &c = lineColors();
  if (branches.empty()) {
    lineWarn("No branches found.", {"mt"});
    return;
  }
  line(c.BOLD + "URL" + std::string(44, ' ') + "Branch" + c.RESET, {"mt"});
  line(branch::kTableRule);
  printStructure(normalise(branches));
  line(branch::kTableRule);
}

std::vector<BranchListImpl::BranchInfo> BranchListImpl::normalise(std::vector<BranchInfo> branches) {
  const auto sortKey = [](const BranchInfo &branch) {
    return !branch.parentId || isBlank(*branch.parentId) ? std::string("aaa") : "bbb" + branch.name;
  };
  std::stable_sort(branches.begin(), branches.end(), [&](const BranchInfo &left, const BranchInfo &right) {
    return branch::utf16Less(sortKey(left), sortKey(right));
  });
  for (BranchInfo &branch : branches) {
    if (isBlank(branch.name)) {
      branch.name = "main";
    }
    if (!branch.parentId) {
      branch.parentId = kRootId;
    }
    if (!branch.sourceId) {
      branch.sourceId = kRootId;
    }
    if (*branch.sourceId == kRootId && *branch.parentId != kRootId) {
      branch.sourceId = branch.parentId;
    }
  }
  return branches;
}

void BranchListImpl::printStructure(const std::vector<BranchInfo> &branches) {
  // The ids come from the reply: hashed with the run's key, so that ids crafted to collide cannot make the walk
  // take time in the square of their number.
  platform::KeyedMap<std::string_view, std::vector<const BranchInfo *>> childrenOf;
  for (const BranchInfo &branch : branches) {
    childrenOf[*branch.sourceId].push_back(&branch);
  }
  // Each id lists its children once at most: a reply that names a branch "_e0", repeats an id or links
  // branches in a loop then still prints every reachable branch once, and the walk ends.
  platform::KeyedSet<std::string_view> listed{kRootId};
  struct Level {
    const std::vector<const BranchInfo *> &children;
    std::size_t next = 0;
    // The number of columns when this level began.
    std::size_t ancestorsLength = 0;
  };
  // The walk keeps its own stack, so that a chain of branches each made from the previous one cannot exhaust
  // the call stack however long it is.
  std::vector<Level> levels;
  // One column per ancestor level below the roots: a bar where that level has more children to come.
  std::vector<std::string_view> columns;
  if (auto roots = childrenOf.find(kRootId); roots != childrenOf.end()) {
    levels.push_back(Level{roots->second});
  }
  while (!levels.empty()) {
    Level &level = levels.back();
    if (level.next == level.children.size()) {
      columns.resize(level.ancestorsLength);
      levels.pop_back();
      continue;
    }
    const BranchInfo &child = *level.children[level.next++];
    const bool last = level.next == level.children.size();
    const std::size_t depth = levels.size() - 1;
    printSingle(child.name, child.projectId, depth,
                depth == 0 ? std::string() : drawnColumns(columns) + (last ? "\u2514" : "\u251C") + "\u2500 ");
    auto grandchildren = childrenOf.find(child.projectId);
    if (grandchildren == childrenOf.end() || !listed.insert(child.projectId).second) {
      continue;
    }
    const std::size_t ancestorsLength = columns.size();
    if (depth > 0) {
      columns.push_back(last ? "   " : "\u2502  ");
    }
    levels.push_back(Level{grandchildren->second, 0, ancestorsLength});
  }
}

void BranchListImpl::printSingle(const std::string &name, const std::string &projectId, std::size_t depth,
                                 const std::string &treePrefix) {
  const LineColors &c = lineColors();
  // Measured as the console shows it, its control characters escaped, so that the names line up.
  const platform::LineText id(projectId);
  const std::size_t idLength = shownWidth(id);
  const std::string padding(idLength < kIdWidth ? kIdWidth - idLength : 1, ' ');
  const platform::LineText nameStyle = depth == 0 ? c.CYAN + c.BOLD : c.CYAN;
  line(platform::LineText(settings::kWebBaseUrl) + "/p/" + id + padding + c.MAGENTA + treePrefix + c.RESET + nameStyle +
       name + c.RESET);
}

} // namespace cli::commands::impl
