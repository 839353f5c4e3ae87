/*
 * Builds the texts shown about a command: its path of names from the root, the labels of its
 * arguments and options, its usage line and its full help page. helpPage puts together the usage
 * line, the command's wrapped help text and up to three sections of two-column rows. writeRows
 * lines up each section's text after its widest label, and wrap breaks text at spaces. The help
 * option row goes last in the options section and carries only those of "-h" and "--help" that the
 * command does not declare itself.
 */
#include "cli/platform/cmdline/HelpFormatter.hpp"

#include <algorithm>
#include <sstream>
#include <utility>

namespace cli::platform::cmdline {

namespace {

// Rows are wrapped so that indent plus text fits this width, unless the label column is so wide
// that the 20-character minimum text width applies.
constexpr std::size_t kPageWidth = 80;
// A label longer than this does not widen the column; its text starts on the following lines
// instead.
constexpr std::size_t kMaxLabelColumn = 30;
constexpr const char *kDefaultValueName = "TEXT";

// Only ASCII a to z change, so bytes of multi-byte characters pass through untouched.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
  return text;
}

// Breaks text into lines of at most width characters at spaces; explicit line ends are kept. A word longer
// than the width stands alone on its line.
std::vector<std::string> wrap(const std::string &text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word;
    std::string line;
    while (words >> word) {
      // The non-empty check means a word wider than the whole width is still placed, alone on its
      // line.
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(std::move(line));
        line.clear();
      }
      if (!line.empty()) {
        line += ' ';
      }
      line += word;
    }
    // Pushed even when empty, so a blank line in the text stays a blank line; helpPage prints such
    // a line without indent.
    lines.push_back(std::move(line));
  }
  return lines;
}

// Two-column rows ("  label  text"), text wrapped and aligned after the widest label (within limits).
void writeRows(std::ostream &out, const std::vector<std::pair<std::string, std::string>> &rows) {
  std::size_t column = 0;
  for (const auto &[label, text] : rows) {
    if (label.size() <= kMaxLabelColumn) {
      column = std::max(column, label.size());
    }
  }
  // Worked example: a widest label "-d, --working-dir TEXT" of 22 characters gives indent 2 + 22 +
  // 2 = 26 and a text width of 80 - 26 = 54.
  const std::size_t indent = 2 + column + 2;
  const std::size_t textWidth = kPageWidth > indent + 20 ? kPageWidth - indent : 20;
  for (const auto &[label, text] : rows) {
    out << "  " << label;
    std::vector<std::string> lines = text.empty() ? std::vector<std::string>{} : wrap(text, textWidth);
    std::size_t first = 0;
    // Only labels longer than the column, which means longer than kMaxLabelColumn, fail this test;
    // their line ends after the label and all their text follows on indented lines. Empty text
    // gives just the label.
    if (label.size() <= column && !lines.empty()) {
      out << std::string(column - label.size() + 2, ' ') << lines[0];
      first = 1;
    }
    out << '\n';
    for (std::size_t i = first; i < lines.size(); ++i) {
      out << std::string(indent, ' ') << lines[i] << '\n';
    }
  }
}

} // namespace

std::string HelpFormatter::commandPath(const Command &command) {
  std::string path = command.name();
  // Each ancestor's name is put in front, so the root's name ends up first.
  for (const Command *up = command.parent(); up != nullptr; up = up->parent()) {
    path = up->name() + " " + path;
  }
  return path;
}

std::vector<std::string> HelpFormatter::helpNames(const Command &command) {
  std::vector<std::string> names;
  for (const char *candidate : {"-h", "--help"}) {
    // A command that declares "-h" for its own option keeps only "--help" as a help name;
    // declaring both leaves none, and then no help row is shown.
    bool declared = std::any_of(command.options().begin(), command.options().end(), [&](const OptionSpec &o) {
      return std::find(o.names.begin(), o.names.end(), candidate) != o.names.end();
    });
    if (!declared) {
      names.emplace_back(candidate);
    }
  }
  return names;
}

std::string HelpFormatter::argumentName(const ArgumentSpec &argument) { return upper(argument.key); }

std::string HelpFormatter::argumentLabel(const ArgumentSpec &argument) {
  std::string label = argumentName(argument);
  // Example: a key "files" with minCount 0 and maxCount -1 gives "[FILES]...". Any maxCount other
  // than 1 adds the dots.
  if (argument.minCount == 0) {
    label = "[" + label + "]";
  }
  if (argument.maxCount != 1) {
    label += "...";
  }
  return label;
}

std::string HelpFormatter::optionLabel(const OptionSpec &option) {
  std::string label;
  for (const auto &name : option.names) {
    label += (label.empty() ? "" : ", ") + name;
  }
  if (option.kind != OptionKind::Flag) {
    label += " " + (option.valueName.empty() ? std::string(kDefaultValueName) : option.valueName);
  }
  return label;
}

std::string HelpFormatter::usageLine(const Command &command) {
  std::string line = "Usage: " + commandPath(command) + " [OPTIONS]";
  // A command with subcommands does not list its own arguments here; the help page leaves out its
  // Arguments section in the same case.
  if (!command.subcommands().empty()) {
    line += " COMMAND [ARGS]...";
  } else {
    for (const auto &argument : command.arguments()) {
      line += " " + argumentLabel(argument);
    }
  }
  return line;
}

std::string HelpFormatter::helpPage(const Command &command) {
  std::ostringstream out;
  out << usageLine(command) << '\n';
  if (!command.help().empty()) {
    out << '\n';
    // Width 78 leaves room for the two-space indent that every non-empty line gets.
    for (const auto &line : wrap(command.help(), kPageWidth - 2)) {
      out << (line.empty() ? "" : "  ") << line << '\n';
    }
  }
  if (command.subcommands().empty() && !command.arguments().empty()) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto &argument : command.arguments()) {
      rows.emplace_back(argumentLabel(argument), argument.help);
    }
    out << "\nArguments:\n";
    writeRows(out, rows);
  }
  std::vector<std::pair<std::string, std::string>> optionRows;
  for (const auto &option : command.options()) {
    if (!option.hidden) {
      optionRows.emplace_back(optionLabel(option), option.help);
    }
  }
  std::vector<std::string> helpNames = HelpFormatter::helpNames(command);
  if (!helpNames.empty()) {
    std::string label;
    for (const auto &name : helpNames) {
      label += (label.empty() ? "" : ", ") + name;
    }
    optionRows.emplace_back(label, kHelpOptionText);
  }
  if (!optionRows.empty()) {
    out << "\nOptions:\n";
    writeRows(out, optionRows);
  }
  std::vector<std::pair<std::string, std::string>> commandRows;
  for (const auto &sub : command.subcommands()) {
    // Hidden subcommands are left out of the list, but only their own flag is checked here.
    if (!sub->hidden()) {
      commandRows.emplace_back(sub->name(), sub->help());
    }
  }
  if (!commandRows.empty()) {
    out << "\nCommands:\n";
    writeRows(out, commandRows);
  }
  return out.str();
}

} // namespace cli::platform::cmdline
