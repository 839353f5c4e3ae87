/*
 * Builds the request that promotes a branch to main. The path is fixed with no query. The body
 * serialises the branch and the new name for the old main as a RenameBranch record with the
 * default JSON settings. process() posts both through branch::postBranchChange with the stored
 * access.
 */
#include "cli/commands/impl/BranchMainImpl.hpp"

#include "cli/models/RenameBranch.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <utility>

namespace cli::commands::impl {

BranchMainImpl::BranchMainImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                               std::optional<std::string> writeKey, std::optional<std::string> readKey,
                               std::string branch, std::string name)
    : access_{std::move(url), std::move(config), std::move(keyFile), std::move(writeKey), std::move(readKey)},
      branch_(std::move(branch)), name_(std::move(name)) {}

std::string BranchMainImpl::path() const { return "/v2/branches/main"; }

std::string BranchMainImpl::body() const {
  return tools::records::toJson(models::RenameBranch{branch_, name_}, tools::defaultJson());
}

void BranchMainImpl::process() const { branch::postBranchChange(access_, path(), body()); }

} // namespace cli::commands::impl
