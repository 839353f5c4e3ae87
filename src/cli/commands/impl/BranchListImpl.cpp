#include "cli/commands/impl/BranchListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/commands/impl/branch/TableRule.hpp"
#include "cli/commands/impl/branch/Utf16Order.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace cli::commands::impl {

namespace {

using platform::unicode::isBlank;

constexpr std::size_t kIdWidth = 24;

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
  const Colors &c = colors();
  if (branches.empty()) {
    lineWarn("No branches found.", {"mt"});
    return;
  }
  line(c.BOLD + "URL" + std::string(44, ' ') + "Branch" + c.RESET, {"mt"});
  line(branch::kTableRule);
  std::vector<std::string> path;
  printStructure(normalise(branches), kRootId, 0, {}, path);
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

void BranchListImpl::printStructure(const std::vector<BranchInfo> &branches, const std::string &id, std::size_t depth,
                                    const std::vector<bool> &flags, std::vector<std::string> &path) {
  // A reply that names a branch "_e0", or repeats an id, could lead back into the path being printed.
  if (std::find(path.begin(), path.end(), id) != path.end()) {
    return;
  }
  path.push_back(id);
  std::vector<const BranchInfo *> children;
  for (const BranchInfo &branch : branches) {
    if (branch.sourceId == id) {
      children.push_back(&branch);
    }
  }
  for (std::size_t index = 0; index < children.size(); ++index) {
    const BranchInfo &child = *children[index];
    std::vector<bool> childFlags = flags;
    if (depth > 0) {
      childFlags.push_back(index + 1 == children.size());
    }
    printSingle(child.name, child.projectId, depth, childFlags);
    printStructure(branches, child.projectId, depth + 1, childFlags, path);
  }
  path.pop_back();
}

void BranchListImpl::printSingle(const std::string &name, const std::string &projectId, std::size_t depth,
                                 const std::vector<bool> &flags) {
  const Colors &c = colors();
  std::string prefix;
  if (depth > 0 && !flags.empty()) {
    for (std::size_t index = 0; index + 1 < flags.size(); ++index) {
      prefix += flags[index] ? "   " : "\u2502  ";
    }
    prefix += flags.back() ? "\u2514" : "\u251C";
    prefix += "\u2500 ";
  }
  const std::size_t idLength = platform::unicode::length(projectId);
  const std::string padding(idLength < kIdWidth ? kIdWidth - idLength : 1, ' ');
  const std::string nameStyle = depth == 0 ? c.CYAN + c.BOLD : c.CYAN;
  line(std::string(settings::kWebBaseUrl) + "/p/" + projectId + padding + c.MAGENTA + prefix + c.RESET + nameStyle +
       name + c.RESET);
}

} // namespace cli::commands::impl
