// Runs the transformer and the conditions over any text, read line by line:
//   "r name=source|operation|..."   a transformation rule (operations split at "|", as the configuration does)
//   "v name=value"                  a variable of the file
//   "t template"                    a template to expand
//   "c expression|expression|..."   a group of condition expressions
//   "d"                             the direction is "download" (else "upload")
// Other lines are ignored. The transformer is built (evaluating the eager rules), every template is expanded
// and the condition groups are evaluated. A failure must be one of the program's own failures, which it
// reports to the user; any other exception, a crash, a sanitizer report, a hang or unbounded memory is a
// finding.
#include "FuzzCheck.hpp"
#include "cli/conditions/ConditionsManager.hpp"
#include "cli/exceptions/ParlentoException.hpp"
#include "cli/transforms/Transformer.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace cli;

namespace {

std::vector<std::string> splitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) {
      return pieces;
    }
    start = end + 1;
  }
}

struct Scenario {
  std::vector<config::TransformationRule> rules;
  std::map<std::string, std::string> variables;
  std::vector<std::string> templates;
  std::vector<std::vector<std::string>> conditions;
  std::string direction = "upload";
};

Scenario readScenario(std::string_view text) {
  Scenario scenario;
  for (const std::string &line : splitAt(text, '\n')) {
    const std::string_view body = line.size() >= 2 ? std::string_view(line).substr(2) : std::string_view();
    if (line == "d") {
      scenario.direction = "download";
    } else if (line.starts_with("r ")) {
      std::vector<std::string> parts = splitAt(body, '|');
      config::TransformationRule rule;
      const std::size_t equals = parts.front().find('=');
      rule.name = parts.front().substr(0, equals);
      rule.source = equals == std::string::npos ? "" : parts.front().substr(equals + 1);
      rule.operations.assign(parts.begin() + 1, parts.end());
      scenario.rules.push_back(std::move(rule));
    } else if (line.starts_with("v ")) {
      const std::size_t equals = body.find('=');
      scenario.variables[std::string(body.substr(0, equals))] =
          equals == std::string_view::npos ? "" : std::string(body.substr(equals + 1));
    } else if (line.starts_with("t ")) {
      scenario.templates.emplace_back(body);
    } else if (line.starts_with("c ")) {
      scenario.conditions.push_back(splitAt(body, '|'));
    }
  }
  return scenario;
}

void run(Scenario scenario) {
  transforms::Transformer transformer(std::move(scenario.rules), std::move(scenario.variables),
                                      std::move(scenario.direction));
  for (const std::string &text : scenario.templates) {
    const std::string expanded = transformer.process(text);
    // A text without references comes back unchanged.
    if (text.find("${") == std::string::npos) {
      FUZZ_CHECK(expanded == text);
    }
  }
  const bool any = conditions::ConditionsManager::evalute(transformer, scenario.conditions);
  if (scenario.conditions.empty()) {
    FUZZ_CHECK(any);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  try {
    run(readScenario(std::string_view(reinterpret_cast<const char *>(data), size)));
  } catch (const exceptions::ParlentoException &) {
    // The transformation and condition failures (TransformExceptions.hpp, ConditionExceptions.hpp), each of
    // which the program reports with its own message and exit code.
  }
  return 0;
}
