/*
 * Generates a shell completion script for bash, zsh or fish from a command tree. collect flattens
 * the visible tree into one PathEntry per command path, root first, each listing the names that
 * completion offers after that path. The bash and zsh scripts emit a table function that sets
 * shell variables for a path, plus a completion function that replays the words already typed to
 * find the current path and whether an option value is expected. The fish script emits table and
 * path functions, then one complete line per option and subcommand, conditioned on the current
 * path.
 */
#include "cli/platform/cmdline/CompletionScript.hpp"

#include "cli/platform/cmdline/HelpFormatter.hpp"

#include <sstream>
#include <vector>

namespace cli::platform::cmdline {

namespace {

// One visible option name with what completion needs to know of it.
struct OptionEntry {
  std::string name;
  std::string help;
  bool takesValue;
  ValueCompletion completion; // None for flags
};

// One visible command path and what completes after it.
struct PathEntry {
  std::string path; // names from the root, separated by spaces
  std::vector<const Command *> subcommands;
  std::vector<OptionEntry> options;
};

void collect(const Command &command, const std::string &path, std::vector<PathEntry> &entries) {
  // Only this command's own options are listed for its path.
  PathEntry entry{path, {}, {}};
  for (const auto &option : command.options()) {
    if (option.hidden) {
      continue;
    }
    for (const auto &name : option.names) {
      // Value and Repeated options both take a value; a flag's completion is forced to None.
      const bool takesValue = option.kind != OptionKind::Flag;
      entry.options.push_back({name, option.help, takesValue, takesValue ? option.completion : ValueCompletion::None});
    }
  }
  // The help option's names, as HelpFormatter gives them for this command, are offered as flags.
  for (const auto &name : HelpFormatter::helpNames(command)) {
    entry.options.push_back({name, kHelpOptionText, false, ValueCompletion::None});
  }
  for (const auto &sub : command.subcommands()) {
    if (!sub->hidden()) {
      entry.subcommands.push_back(sub.get());
    }
  }
  // The entry is pushed before its children, so entries runs root first. The loop below reads the
  // local copy because recursive push_back may reallocate entries.
  entries.push_back(entry);
  for (const Command *sub : entry.subcommands) {
    collect(*sub, path + " " + sub->name(), entries);
  }
}

// A shell function name made of the program name: anything but letters, digits and '_' becomes '_'.
std::string identifier(const std::string &name) {
  std::string id;
  for (char c : name) {
    // Example: "my-tool" gives "my_tool", which is usable in function names in every shell.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    id += plain ? c : '_';
  }
  return id;
}

// The first line of a help text, for one-line descriptions.
std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// Single-quoted word for bash and zsh.
std::string posixQuote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Single-quoted word for fish, where backslash and quote are escaped inside the quotes.
std::string fishQuote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) {
    // Example: it's becomes 'it\'s'; a backslash is doubled the same way.
    if (c == '\'' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "'";
}

// A "name:description" entry of zsh's _describe, whose names may not hold an unescaped colon.
std::string zshDescribeEntry(const std::string &name, const std::string &help) {
  std::string entry;
  for (char c : name) {
    // _describe splits name from description at the first unescaped colon, so a colon in the
    // description needs no escape. Example: name "a:b" with help "Do x\nmore" gives 'a\:b:Do x'.
    if (c == ':') {
      entry += '\\';
    }
    entry += c;
  }
  std::string description = firstLine(help);
  if (!description.empty()) {
    entry += ":" + description;
  }
  return posixQuote(entry);
}

template <typename Pick> std::string joinOptions(const PathEntry &entry, Pick pick) {
  std::string joined;
  for (const auto &option : entry.options) {
    if (pick(option)) {
      // Names are joined by single spaces without quoting, which relies on option names holding
      // only shell-safe characters.
      joined += (joined.empty() ? "" : " ") + option.name;
    }
  }
  return joined;
}

std::string joinSubcommands(const PathEntry &entry) {
  std::string joined;
  for (const Command *sub : entry.subcommands) {
    joined += (joined.empty() ? "" : " ") + sub->name();
  }
  return joined;
}

bool any(const OptionEntry &) { return true; }
bool takesValue(const OptionEntry &option) { return option.takesValue; }
bool completesPath(const OptionEntry &option) { return option.completion == ValueCompletion::Path; }
bool completesDirectory(const OptionEntry &option) { return option.completion == ValueCompletion::Directory; }

// The bash and zsh table function: for the command path given as its argument it sets the shell variables that
// `assignments` writes for that path (each line indented for the case branch), after `reset` has cleared them.
template <typename Assignments>
void posixTableFunction(std::ostringstream &s, const std::string &id, const std::string &reset,
                        const std::vector<PathEntry> &entries, Assignments assignments) {
  s << "_" << id << "_cmdline_tables() {\n";
  // The reset runs before the case, so a path with no branch leaves every table empty.
  s << "    " << reset << "\n";
  s << "    case \"$1\" in\n";
  for (const auto &entry : entries) {
    // Quoting makes the path's spaces literal in the case pattern, so it matches the cmdpath
    // string that the completion function builds.
    s << "        " << posixQuote(entry.path) << ")\n";
    assignments(entry);
    s << "            ;;\n";
  }
  s << "    esac\n";
  s << "}\n\n";
}

// A fish function that prints, one a line, the words that `wordsOf` gives for the command path given as its
// argument; `printed` goes before the words (paths without words print nothing).
template <typename WordsOf>
void fishTableFunction(std::ostringstream &s, const std::string &name, const std::string &printed,
                       const std::vector<PathEntry> &entries, WordsOf wordsOf) {
  s << "function " << name << "\n";
  s << "    switch $argv[1]\n";
  for (const auto &entry : entries) {
    const std::string words = wordsOf(entry);
    // Paths without words get no case branch, so the switch prints nothing for them.
    if (!words.empty()) {
      s << "        case " << fishQuote(entry.path) << "\n";
      // printed is "-- " for option names, so printf treats the dashed words as arguments.
      // Subcommand names never start with '-' and need no marker.
      s << "            printf '%s\\n' " << printed << words << "\n";
    }
  }
  s << "    end\n";
  s << "end\n\n";
}

std::string bashScript(const std::string &program, const std::vector<PathEntry> &entries) {
  const std::string id = identifier(program);
  // The completion function replays COMP_WORDS up to the cursor. A value option sets expect so
  // that its value word is skipped, and a known subcommand name extends cmdpath; other positional
  // words leave the path alone. At the cursor it offers files or folders for a value option that
  // completes paths, and nothing for other values. Otherwise it offers option names when the word
  // starts with '-', else subcommand names.
  std::ostringstream s;
  s << "# bash completion for " << program << ", generated from its command tree\n";
  // Each table is a space-separated string; the completion function tests membership by wrapping
  // both sides in spaces.
  posixTableFunction(s, id, "subs=''; opts=''; valueopts=''; fileopts=''; diropts=''", entries,
                     [&s](const PathEntry &entry) {
                       s << "            subs=" << posixQuote(joinSubcommands(entry)) << "\n";
                       s << "            opts=" << posixQuote(joinOptions(entry, any)) << "\n";
                       s << "            valueopts=" << posixQuote(joinOptions(entry, takesValue)) << "\n";
                       s << "            fileopts=" << posixQuote(joinOptions(entry, completesPath)) << "\n";
                       s << "            diropts=" << posixQuote(joinOptions(entry, completesDirectory)) << "\n";
                     });
  // bash splits "--name=value" into "--name", "=" and "value"; the "=" words are skipped so the value still
  // counts as the option's.
  s << "_" << id << "_cmdline_complete() {\n"
    << "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" cmdpath=" << posixQuote(program) << "\n"
    << "    local word subs opts valueopts fileopts diropts expect='' optword='' i\n"
    << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
    << "        word=\"${COMP_WORDS[i]}\"\n"
    << "        [[ $word == '=' ]] && continue\n"
    << "        if [[ -n $expect ]]; then\n"
    << "            expect=''\n"
    << "            continue\n"
    << "        fi\n"
    << "        _" << id << "_cmdline_tables \"$cmdpath\"\n"
    << "        if [[ $word == -* ]]; then\n"
    << "            if [[ \" $valueopts \" == *\" $word \"* ]]; then\n"
    << "                expect=1\n"
    << "                optword=\"$word\"\n"
    << "            fi\n"
    << "        elif [[ \" $subs \" == *\" $word \"* ]]; then\n"
    << "            cmdpath=\"$cmdpath $word\"\n"
    << "        fi\n"
    << "    done\n"
    << "    _" << id << "_cmdline_tables \"$cmdpath\"\n"
    << "    COMPREPLY=()\n"
    << "    if [[ -n $expect ]]; then\n"
    << "        [[ $cur == '=' ]] && cur=''\n"
    << "        if [[ \" $fileopts \" == *\" $optword \"* ]]; then\n"
    << "            compopt -o filenames 2>/dev/null\n"
    << "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
    << "        elif [[ \" $diropts \" == *\" $optword \"* ]]; then\n"
    << "            compopt -o filenames 2>/dev/null\n"
    << "            mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
    << "        else\n"
    << "            compopt +o default 2>/dev/null\n"
    << "        fi\n"
    << "        return 0\n"
    << "    fi\n"
    << "    if [[ $cur == -* ]]; then\n"
    << "        mapfile -t COMPREPLY < <(compgen -W \"$opts\" -- \"$cur\")\n"
    << "    elif [[ -n $subs ]]; then\n"
    << "        mapfile -t COMPREPLY < <(compgen -W \"$subs\" -- \"$cur\")\n"
    << "    fi\n"
    << "    return 0\n"
    << "}\n\n";
  // -o default makes bash fall back to filename completion when COMPREPLY is empty. The function
  // turns that off with compopt +o default where a value with no completion is expected.
  s << "complete -o default -F _" << id << "_cmdline_complete " << program << "\n";
  return s.str();
}

std::string zshScript(const std::string &program, const std::vector<PathEntry> &entries) {
  const std::string id = identifier(program);
  // The zsh loop starts at 2 because words[1] is the command name, and (Ie) gives the index of an
  // exact element match, or 0 for none. A "--name=value" word stays whole in zsh, so it never
  // matches valueopts. The cursor branch for "-*=*" strips everything up to the "=" with compset
  // and completes a path only for file or folder options.
  std::ostringstream s;
  s << "#compdef " << program << "\n";
  s << "# zsh completion for " << program << ", generated from its command tree; source it after compinit\n";
  posixTableFunction(s, id, "subnames=(); subdescs=(); optdescs=(); valueopts=(); fileopts=(); diropts=()", entries,
                     [&s](const PathEntry &entry) {
                       // subnames, valueopts, fileopts and diropts serve exact-match lookups,
                       // while subdescs and optdescs feed _describe.
                       s << "            subnames=(" << joinSubcommands(entry) << ")\n";
                       s << "            subdescs=(";
                       for (std::size_t i = 0; i < entry.subcommands.size(); ++i) {
                         s << (i == 0 ? "" : " ")
                           << zshDescribeEntry(entry.subcommands[i]->name(), entry.subcommands[i]->help());
                       }
                       s << ")\n";
                       s << "            optdescs=(";
                       for (std::size_t i = 0; i < entry.options.size(); ++i) {
                         s << (i == 0 ? "" : " ") << zshDescribeEntry(entry.options[i].name, entry.options[i].help);
                       }
                       s << ")\n";
                       s << "            valueopts=(" << joinOptions(entry, takesValue) << ")\n";
                       s << "            fileopts=(" << joinOptions(entry, completesPath) << ")\n";
                       s << "            diropts=(" << joinOptions(entry, completesDirectory) << ")\n";
                     });
  // _files -/ falls back to plain files under a further tag; _path_files -/ offers folders only.
  s << "_" << id << "_cmdline_complete() {\n"
    << "    local cmdpath=" << posixQuote(program) << " word expect='' optword='' cur i\n"
    << "    local -a subnames subdescs optdescs valueopts fileopts diropts\n"
    << "    for ((i = 2; i < CURRENT; i++)); do\n"
    << "        word=${words[i]}\n"
    << "        if [[ -n $expect ]]; then\n"
    << "            expect=''\n"
    << "            continue\n"
    << "        fi\n"
    << "        _" << id << "_cmdline_tables \"$cmdpath\"\n"
    << "        if [[ $word == -* ]]; then\n"
    << "            if (( ${valueopts[(Ie)$word]} )); then\n"
    << "                expect=1\n"
    << "                optword=$word\n"
    << "            fi\n"
    << "        elif (( ${subnames[(Ie)$word]} )); then\n"
    << "            cmdpath=\"$cmdpath $word\"\n"
    << "        fi\n"
    << "    done\n"
    << "    _" << id << "_cmdline_tables \"$cmdpath\"\n"
    << "    cur=${words[CURRENT]}\n"
    << "    if [[ -n $expect ]]; then\n"
    << "        if (( ${fileopts[(Ie)$optword]} )); then\n"
    << "            _files\n"
    << "        elif (( ${diropts[(Ie)$optword]} )); then\n"
    << "            _path_files -/\n"
    << "        else\n"
    << "            _message 'value'\n"
    << "        fi\n"
    << "        return\n"
    << "    fi\n"
    << "    if [[ $cur == -*=* ]]; then\n"
    << "        if (( ${fileopts[(Ie)${cur%%=*}]} )); then\n"
    << "            compset -P '*='\n"
    << "            _files\n"
    << "        elif (( ${diropts[(Ie)${cur%%=*}]} )); then\n"
    << "            compset -P '*='\n"
    << "            _path_files -/\n"
    << "        fi\n"
    << "        return\n"
    << "    fi\n"
    << "    if [[ $cur == -* ]]; then\n"
    << "        _describe -t options 'option' optdescs\n"
    << "    elif (( ${#subdescs} )); then\n"
    << "        _describe -t commands 'command' subdescs\n"
    << "    else\n"
    << "        _files\n"
    << "    fi\n"
    << "}\n\n";
  // compdef registers the function directly, for a file that is sourced rather than autoloaded.
  s << "compdef _" << id << "_cmdline_complete " << program << "\n";
  return s.str();
}

std::string fishScript(const std::string &program, const std::vector<PathEntry> &entries) {
  const std::string id = identifier(program);
  std::ostringstream s;
  s << "# fish completion for " << program << ", generated from its command tree\n";
  // These two table functions let the path function ask, per path, which words are subcommands and
  // which options take a value.
  fishTableFunction(s, "__" + id + "_cmdline_subcommands", "", entries, joinSubcommands);
  fishTableFunction(s, "__" + id + "_cmdline_value_options", "-- ", entries,
                    [](const PathEntry &entry) { return joinOptions(entry, takesValue); });
  // The path function walks the tokens before the cursor, minus the program name, the same way as
  // the bash and zsh loops, and echoes the resulting path.
  s << "function __" << id << "_cmdline_path\n"
    << "    set -l tokens (commandline -opc)\n"
    << "    set -e tokens[1]\n"
    << "    set -l cmdpath " << fishQuote(program) << "\n"
    << "    set -l expect 0\n"
    << "    for word in $tokens\n"
    << "        if test $expect = 1\n"
    << "            set expect 0\n"
    << "            continue\n"
    << "        end\n"
    << "        if string match -q -- '-*' $word\n"
    << "            if contains -- $word (__" << id << "_cmdline_value_options $cmdpath)\n"
    << "                set expect 1\n"
    << "            end\n"
    << "        else if contains -- $word (__" << id << "_cmdline_subcommands $cmdpath)\n"
    << "            set cmdpath \"$cmdpath $word\"\n"
    << "        end\n"
    << "    end\n"
    << "    echo $cmdpath\n"
    << "end\n\n";
  // "$argv" joins the arguments with spaces, so the condition's path words compare equal to the
  // echoed cmdpath.
  s << "function __" << id << "_cmdline_at\n"
    << "    test (__" << id << "_cmdline_path) = \"$argv\"\n"
    << "end\n\n";
  // -e first erases completions already defined for the program, so sourcing the script twice does
  // not duplicate them.
  s << "complete -c " << program << " -e\n";
  for (const auto &entry : entries) {
    // The condition is quoted whole, so fish evaluates it at completion time for this path.
    const std::string condition = fishQuote("__" + id + "_cmdline_at " + entry.path);
    const std::string prefix = "complete -c " + program + " -n " + condition;
    if (!entry.subcommands.empty()) {
      // -f turns off file completion for paths that offer subcommands.
      s << prefix << " -f\n";
    }
    for (const Command *sub : entry.subcommands) {
      s << prefix << " -f -a " << fishQuote(sub->name()) << " -d " << fishQuote(firstLine(sub->help())) << "\n";
    }
    for (const auto &option : entry.options) {
      std::string declared;
      // "--name" is a long option and a two-character "-x" a short one; any longer single-dash
      // name becomes an old-style option (-o).
      if (option.name.rfind("--", 0) == 0) {
        declared = " -l " + fishQuote(option.name.substr(2));
      } else if (option.name.size() == 2) {
        declared = " -s " + fishQuote(option.name.substr(1));
      } else {
        declared = " -o " + fishQuote(option.name.substr(1));
      }
      if (completesPath(option)) {
        // -r marks that the option needs a value, and -F forces file completion for it.
        declared += " -r -F";
      } else if (completesDirectory(option)) {
        // fish's own helper finds the folders that complete the value, also after "--name=".
        declared += " -r -f -a " + fishQuote("(__fish_complete_directories)");
      } else if (option.takesValue) {
        // -x combines -r with -f: a value is required and no files are offered.
        declared += " -x";
      }
      s << prefix << declared << " -d " << fishQuote(firstLine(option.help)) << "\n";
    }
  }
  return s.str();
}

} // namespace

CompletionScript::Shell CompletionScript::shellFromName(std::string_view name) {
  const char *space = " \t\n\r\f\v";
  // Blank or empty names choose bash.
  std::size_t first = name.find_first_not_of(space);
  if (first == std::string_view::npos) {
    return Shell::Bash;
  }
  // find_last_not_of cannot fail here because first found a non-space character. Example: " ZSH\n"
  // trims and lower-cases to "zsh".
  std::string trimmed(name.substr(first, name.find_last_not_of(space) - first + 1));
  for (char &c : trimmed) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  if (trimmed == "fish") {
    return Shell::Fish;
  }
  if (trimmed == "zsh") {
    return Shell::Zsh;
  }
  // Any name other than fish or zsh, after trimming and ASCII lower-casing, chooses bash.
  return Shell::Bash;
}

std::string CompletionScript::generate(const Command &root, Shell shell) {
  std::vector<PathEntry> entries;
  // Paths start with the program name, which is also where each script's cmdpath starts, so table
  // lookups match.
  collect(root, root.name(), entries);
  switch (shell) {
  case Shell::Zsh:
    return zshScript(root.name(), entries);
  case Shell::Fish:
    return fishScript(root.name(), entries);
  case Shell::Bash:
    break;
  }
  // Falling out of the switch gives bash, both for Bash and for any value the switch does not
  // list.
  return bashScript(root.name(), entries);
}

} // namespace cli::platform::cmdline
