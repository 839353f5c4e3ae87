/*
 * Splits the text of an argument file into words with shell-like quoting, and replaces each
 * "@path" argument by the words of that file. expandArgumentFiles reads each file through the
 * given callback, then calls splitArgumentFile on its text. Both functions report problems as
 * UsageError.
 */
#include "cli/platform/cmdline/ArgumentFile.hpp"

#include "cli/platform/cmdline/UsageError.hpp"

#include <exception>
#include <iterator>
#include <stdexcept>

namespace cli::platform::cmdline {

namespace {

// ASCII whitespace only; any other byte, including non-ASCII spaces, is part of a word.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

std::vector<std::string> splitArgumentFile(std::string_view text, const std::string &source) {
  std::vector<std::string> words;
  std::string word;
  // A word exists once any character or quote pair has been seen, so '' yields an empty word.
  bool inWord = false;
  std::size_t i = 0;
  auto unterminated = [&](const char *what) {
    return UsageError("Argument file '" + source + "' ends inside " + what + ".");
  };
  while (i < text.size()) {
    char c = text[i];
    if (isSpace(c)) {
      if (inWord) {
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
      }
      ++i;
    } else if (c == '\'') {
      inWord = true;
      // Single quotes take everything verbatim up to the next quote, backslashes and newlines
      // included.
      std::size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) {
        throw unterminated("a single-quoted word");
      }
      word.append(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '"') {
      inWord = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        // Inside double quotes, a backslash keeps the next byte literally and is itself dropped. A
        // backslash as the very last byte leaves the loop with closed still false.
        if (text[i] == '\\') {
          if (i + 1 >= text.size()) {
            break;
          }
          ++i;
        }
        word.push_back(text[i]);
        ++i;
      }
      if (!closed) {
        throw unterminated("a double-quoted word");
      }
    } else if (c == '\\') {
      if (i + 1 >= text.size()) {
        throw unterminated("a backslash escape");
      }
      inWord = true;
      word.push_back(text[i + 1]);
      i += 2;
    } else {
      inWord = true;
      word.push_back(c);
      ++i;
    }
  }
  // Text that does not end in whitespace still yields its last word.
  if (inWord) {
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> expandArgumentFiles(const std::vector<std::string> &args,
                                             const std::function<std::string(const std::string &)> &readFile) {
  std::vector<std::string> expanded;
  expanded.reserve(args.size());
  for (const auto &arg : args) {
    // A lone "@" has size 1 and is kept as an ordinary argument.
    if (arg.size() < 2 || arg[0] != '@') {
      expanded.push_back(arg);
      continue;
    }
    if (arg[1] == '@') {
      expanded.push_back(arg.substr(1));
      continue;
    }
    std::string path = arg.substr(1);
    std::string text;
    try {
      // An empty callback is reported the same way as a failed read.
      if (!readFile) {
        throw std::runtime_error("no file access");
      }
      text = readFile(path);
    } catch (const std::exception &e) {
      throw UsageError("Cannot read argument file '" + path + "': " + e.what());
    }
    // Words read from a file are not expanded again, so an "@x" inside a file stays a literal
    // word.
    auto words = splitArgumentFile(text, path);
    expanded.insert(expanded.end(), std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
  }
  return expanded;
}

} // namespace cli::platform::cmdline
