#include "cli/tools/Paths.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"

#include <algorithm>

namespace cli::tools {
namespace {

namespace unicode = platform::unicode;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The host part of an address: after "://" (or from the start) up to the first "/".
std::string_view hostOf(std::string_view url) {
  auto schemeEnd = url.find("://");
  std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
  return rest.substr(0, rest.find('/'));
}

} // namespace

std::string cleanPath(std::string_view path, PathStart start) {
  std::string_view cleaned = path;
  if (unicode::trim(path) == ".") {
    cleaned = {};
  } else if (cleaned.size() >= 2 && cleaned[0] == '.' && isSeparator(cleaned[1])) {
    cleaned.remove_prefix(2);
  }
  while (!cleaned.empty() && isSeparator(cleaned.back())) {
    cleaned.remove_suffix(1);
  }
  if (start == PathStart::Strip) {
    while (!cleaned.empty() && isSeparator(cleaned.front())) {
      cleaned.remove_prefix(1);
    }
  }
  return std::string(cleaned);
}

std::string joinPath(std::string_view base, std::string_view part) {
  if (unicode::isBlank(base)) {
    return std::string(part);
  }
  std::string cleanedBase = cleanPath(base, PathStart::Keep);
  std::string cleanedPart = cleanPath(part, PathStart::Strip);
  if (unicode::isBlank(cleanedBase)) {
    return cleanedPart;
  }
  return cleanedBase + "/" + cleanedPart;
}

void requireSendableInHeader(std::string_view value, std::string_view what) {
  // Every request of a run carries the same branch and tag, so refusing here keeps the run from sending anything.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw UnsendableValueException(platform::LineText("The ") + what +
                                   " holds a control character (CR, LF or NUL) that cannot be sent in a header; "
                                   "nothing was sent.");
  }
}

void requireHeaderNameCharacters(std::string_view name, std::string_view what) {
  // A header's name is a token: the transport would refuse a name with ":" only when its request is made, which
  // may be after the run has written files, and would send one with a blank as a malformed header.
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  const bool token = std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kSymbols.find(c) != std::string_view::npos;
  });
  if (!token) {
    throw UnsendableValueException(platform::LineText("The ") + what + " `" + name +
                                   "` holds a character that cannot be part of a header name (only ASCII letters, "
                                   "digits and !#$%&'*+-.^_`|~ can); nothing was sent.");
  }
}

std::string selectBranch(const std::string &configBranch, const std::optional<std::string> &option) {
  std::string branch = option && !unicode::isBlank(*option) ? *option : configBranch;
  requireSendableInHeader(branch, "branch name");
  if (!unicode::isBlank(branch) && !TOTAL_QUIET_MODE) {
    const LineColors &c = lineColors();
    line(c.CYAN + c.BOLD + "Using branch `" + branch + "`..." + c.RESET, {"mt", "mb"});
  }
  return branch;
}

std::string createAndroidFlavoredFolder(const std::vector<std::string> &productFlavors, std::string_view buildType) {
  if (buildType.empty() &&
      (productFlavors.empty() || (productFlavors.size() == 1 && unicode::isBlank(productFlavors.front())))) {
    return "main";
  }
  std::vector<std::string_view> items(productFlavors.begin(), productFlavors.end());
  items.push_back(buildType);
  std::string folder;
  for (std::string_view item : items) {
    auto colon = item.find(':');
    std::string word = unicode::toLowerCase(colon == std::string_view::npos ? item : item.substr(colon + 1));
    if (word.empty()) {
      continue;
    }
    if (folder.empty()) {
      folder = word;
      continue;
    }
    std::u32string characters = unicode::decode(word);
    folder += unicode::toTitle(characters.front());
    folder += unicode::encode(std::u32string_view(characters).substr(1));
  }
  return folder;
}

const std::array<char, 18> &escapeChars() {
  static const std::array<char, 18> characters = {'<', '(', '[', '{', '\\', '^', '=', '$', '!',
                                                  '|', ']', '}', ')', '?',  '*', '+', '.', '>'};
  return characters;
}

std::string convertToWildcardRegex(std::string_view pattern) {
  // One pass from left to right, so that no text of the pattern can be mistaken for a wildcard.
  const auto &special = escapeChars();
  std::string expression = "^";
  expression.reserve(pattern.size() * 2 + 2);
  for (std::size_t index = 0; index < pattern.size(); ++index) {
    const char c = pattern[index];
    if (c == '?') {
      expression += '.';
    } else if (c == '*' && index + 1 < pattern.size() && pattern[index + 1] == '*') {
      expression += ".*";
      ++index;
    } else if (c == '*') {
      expression += "[^/]*";
    } else if (c == '\\') {
      expression += '/';
    } else {
      if (std::find(special.begin(), special.end(), c) != special.end()) {
        expression += '\\';
      }
      expression += c;
    }
  }
  expression += '$';
  return expression;
}

std::string baseUrl(std::string_view endpoint) {
  // Every web link starts here, and the links end up on the console and in files shipped with the user's app:
  // the user name and password of the endpoint stay out of them. The address is read as the transport reads it,
  // so that "http:/user:password@host/cli", which the transport accepts, gives "http://host" too.
  std::string scheme;
  std::string host;
  if (const auto origin = platform::http::Http::originOf(endpoint)) {
    scheme = origin->scheme;
    host = origin->authority;
  } else {
    // No request can reach an address the transport refuses; the link is still made without its credentials.
    const std::string address = platform::http::Http::withoutCredentials(endpoint);
    const std::string_view url = address;
    const auto schemeEnd = url.find("://");
    scheme = std::string(schemeEnd == std::string_view::npos ? url : url.substr(0, schemeEnd));
    host = std::string(hostOf(url));
  }
  if (host == hostOf(settings::kDefaultUrl)) {
    host = std::string(hostOf(settings::kWebBaseUrl));
  }
  return scheme + "://" + host;
}

std::string urlPath(std::string_view url) {
  auto schemeEnd = url.find("://");
  std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
  auto slash = rest.find('/');
  return "/" + std::string(slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1));
}

} // namespace cli::tools
