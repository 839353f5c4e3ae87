/*
 * Reports downloads that sent several files to one target. It uses the collector's map from target
 * paths to file descriptions and the collector's base folder to shorten the paths shown.
 */
#include "cli/commands/impl/download/OverwriteReport.hpp"

#include "cli/Printer.hpp"
#include "cli/platform/LineText.hpp"

namespace cli::commands::impl::download {

void printOverwriteReport(const validations::DownloadValidator::Collector &collector) {
  const LineColors &c = lineColors();
  const std::size_t baseLength = collector.baseFolder().path().size();
  bool any = false;
  for (const auto &[target, descriptions] : collector.destinations()) {
    if (descriptions.size() < 2) {
      continue;
    }
    // The banner and the two warnings are printed only once, just before the first target with two
    // or more descriptions.
    if (!any) {
      line(c.RED + "=========== " + c.BOLD + "WARNING, FILES OVERWRITTEN" + c.RESET + c.RED + " ============" + c.RESET,
           {"mt"});
      lineWarn("You are attempting to store several downloaded files to the same target file.");
      lineWarn("This is usually undesired behavior caused by misconfigured download section.");
      any = true;
    }
    // Only the length of the base is cut, not checked as a prefix. Example: base "/work/app" and
    // target "/work/app/res/en.json" give "/res/en.json", then "res/en.json". A target shorter
    // than the base is shown whole.
    std::string shown = target.size() >= baseLength ? target.substr(baseLength) : target;
    if (!shown.empty() && shown.front() == '/') {
      shown.erase(0, 1);
    }
    line(c.RED + "Problem detected for " + c.BOLD + "`" + shown + "`" + c.RESET + c.RED +
             " being target for:" + c.RESET,
         {"mt"});
    for (const platform::LineText &description : descriptions) {
      lineWarn("  - " + description);
    }
  }
  if (any) {
    // 51 equals the banner's visible width: 12 + 26 + 13 characters.
    lineWarn(platform::LineText(std::string(51, '=')));
  }
}

} // namespace cli::commands::impl::download
