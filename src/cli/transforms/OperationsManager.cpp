/*
 * Builds the single registry of transformation operations and looks them up by name regardless of
 * letter case. The constructor creates one instance of each operation. It then fills a parallel
 * list with each name in lower case, so index i of both lists refers to the same operation. find
 * compares a name the caller has already lowered against that list. The registry is created on the
 * first call to instance and is only read afterwards.
 */
#include "cli/transforms/OperationsManager.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/transforms/operations/AndroidBuildTypeOperation.hpp"
#include "cli/transforms/operations/AndroidProductFlavorsOperation.hpp"
#include "cli/transforms/operations/AppendOperation.hpp"
#include "cli/transforms/operations/CapitalizeOperation.hpp"
#include "cli/transforms/operations/CapitalizeWordsOperation.hpp"
#include "cli/transforms/operations/DetectLangOperation.hpp"
#include "cli/transforms/operations/FormatLangOperation.hpp"
#include "cli/transforms/operations/LowerCaseOperation.hpp"
#include "cli/transforms/operations/PrependOperation.hpp"
#include "cli/transforms/operations/PrintOperation.hpp"
#include "cli/transforms/operations/RemoveOperation.hpp"
#include "cli/transforms/operations/RemovePrefixOperation.hpp"
#include "cli/transforms/operations/RemoveSuffixOperation.hpp"
#include "cli/transforms/operations/ReplaceOperation.hpp"
#include "cli/transforms/operations/SetOperation.hpp"
#include "cli/transforms/operations/SubstringAfterLastOperation.hpp"
#include "cli/transforms/operations/SubstringAfterOperation.hpp"
#include "cli/transforms/operations/SubstringBeforeLastOperation.hpp"
#include "cli/transforms/operations/SubstringBeforeOperation.hpp"
#include "cli/transforms/operations/TrimEndOperation.hpp"
#include "cli/transforms/operations/TrimStartOperation.hpp"
#include "cli/transforms/operations/UpperCaseOperation.hpp"

namespace cli::transforms {

// A function-local static is constructed on the first call, and the language guarantees this
// initialisation runs once even when threads call it at the same time.
const OperationsManager &OperationsManager::instance() {
  static const OperationsManager manager;
  return manager;
}

OperationsManager::OperationsManager() {
  using namespace operations;
  operations_.push_back(std::make_unique<AndroidBuildTypeOperation>("androidBuildType"));
  operations_.push_back(std::make_unique<AndroidProductFlavorsOperation>("androidProductFlavors"));
  operations_.push_back(std::make_unique<AppendOperation>("append"));
  operations_.push_back(std::make_unique<CapitalizeOperation>("capitalize"));
  operations_.push_back(std::make_unique<CapitalizeWordsOperation>("capitalizeWords"));
  // detectLang is the only operation given extra data: the detection methods it accepts, which it
  // compares with its parameter after lowering it.
  operations_.push_back(
      std::make_unique<DetectLangOperation>("detectLang", std::vector<std::string>{"android", "suffix"}));
  operations_.push_back(std::make_unique<FormatLangOperation>("formatLang"));
  operations_.push_back(std::make_unique<LowerCaseOperation>("lowerCase"));
  operations_.push_back(std::make_unique<PrependOperation>("prepend"));
  operations_.push_back(std::make_unique<PrintOperation>("print"));
  operations_.push_back(std::make_unique<RemoveOperation>("remove"));
  operations_.push_back(std::make_unique<RemovePrefixOperation>("removePrefix"));
  operations_.push_back(std::make_unique<RemoveSuffixOperation>("removeSuffix"));
  operations_.push_back(std::make_unique<ReplaceOperation>("replace"));
  operations_.push_back(std::make_unique<SetOperation>("set"));
  operations_.push_back(std::make_unique<SubstringAfterLastOperation>("substringAfterLast"));
  operations_.push_back(std::make_unique<SubstringAfterOperation>("substringAfter"));
  operations_.push_back(std::make_unique<SubstringBeforeLastOperation>("substringBeforeLast"));
  operations_.push_back(std::make_unique<SubstringBeforeOperation>("substringBefore"));
  operations_.push_back(std::make_unique<TrimEndOperation>("trimEnd"));
  operations_.push_back(std::make_unique<TrimStartOperation>("trimStart"));
  operations_.push_back(std::make_unique<UpperCaseOperation>("upperCase"));
  // Runs after every push, so lowerCaseNames_ has the same length and order as operations_, and
  // find can use one index for both.
  for (const auto &operation : operations_) {
    lowerCaseNames_.push_back(platform::unicode::toLowerCase(operation->opName()));
  }
}

// A linear scan, in which the earlier registration wins when two lowered names are equal. The
// argument must already be lower case: "substringafter" finds substringAfter, while
// "substringAfter" finds nothing.
const OperationInterface *OperationsManager::find(std::string_view lowerCaseName) const {
  for (std::size_t index = 0; index < operations_.size(); ++index) {
    if (lowerCaseNames_[index] == lowerCaseName) {
      return operations_[index].get();
    }
  }
  return nullptr;
}

} // namespace cli::transforms
