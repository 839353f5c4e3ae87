/*
 * Parses JSON text into JsonElement trees by recursive descent. JsonReader::parse makes a fresh
 * Parser for each call, which walks the text with one position and a depth counter that each
 * container raises on entry and lowers on exit. Strict syntax follows JSON; lenient syntax also
 * takes unquoted keys and values as strings, but never comments or trailing commas. Every error is
 * thrown as a JsonException whose line and column are computed from the offset only at that point.
 */
#include "cli/tools/json/JsonReader.hpp"

#include "cli/platform/Utf8.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <cstdint>
#include <string>

namespace cli::tools::json {

namespace {

// Bare tokens longer than this are cut to this many characters plus "..." in error messages.
constexpr std::size_t kMaxQuotedTokenLength = 40;

bool isWhitespace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Characters that end a bare token (a literal or, in lenient syntax, an unquoted key or value).
bool endsToken(char c) noexcept {
  // The quotation mark is included so that a lenient bare token stops where a quoted string
  // begins.
  switch (c) {
  case ' ':
  case '\t':
  case '\n':
  case '\r':
  case ',':
  case ':':
  case '[':
  case ']':
  case '{':
  case '}':
  case '"':
    return true;
  default:
    return false;
  }
}

bool startsComment(std::string_view rest) noexcept {
  return rest.size() >= 2 && rest[0] == '/' && (rest[1] == '/' || rest[1] == '*');
}

std::string describeByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  // A printable ASCII byte is shown quoted and any other byte in hex, so a tab becomes "byte
  // 0x09".
  if (byte >= 0x20 && byte < 0x7F) {
    return std::string("'") + c + "'";
  }
  static const char *const kHex = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

std::string quoteToken(std::string_view token) {
  if (token.size() > kMaxQuotedTokenLength) {
    return "'" + std::string(token.substr(0, kMaxQuotedTokenLength)) + "...'";
  }
  return "'" + std::string(token) + "'";
}

int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

} // namespace

// Recursive descent over the text; the depth limit bounds the recursion, so no input can exhaust the stack.
class JsonReader::Parser {
public:
  Parser(std::string_view text, const JsonReadOptions &options)
      : text_(text), lenient_(options.syntax == JsonSyntax::Lenient), maxDepth_(options.maxDepth) {}

  JsonElement parseDocument() {
    JsonElement root = parseValue();
    skipWhitespace();
    // Only whitespace may follow the root value, so "1 2" fails at the second number.
    if (pos_ < text_.size()) {
      fail(unexpectedHere("after the JSON value"));
    }
    return root;
  }

private:
  [[noreturn]] void failAt(const std::string &reason, std::size_t offset) const {
    JsonPosition position;
    position.offset = offset;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++position.line;
        position.column = 1;
      } else {
        ++position.column;
      }
    }
    throw JsonException(reason, position);
  }

  [[noreturn]] void fail(const std::string &reason) const { failAt(reason, pos_); }

  // The reason for finding something other than what was expected at the current position.
  std::string unexpectedHere(const std::string &context) const {
    if (pos_ >= text_.size()) {
      return "Unexpected end of input " + context;
    }
    // Comments get their own message, because neither syntax accepts them.
    if (startsComment(text_.substr(pos_))) {
      return "Comments are not allowed in JSON";
    }
    return "Unexpected character " + describeByte(text_[pos_]) + " " + context;
  }

  void skipWhitespace() noexcept {
    while (pos_ < text_.size() && isWhitespace(text_[pos_])) {
      ++pos_;
    }
  }

  void enterContainer() {
    // Checked before incrementing: with a limit of N, N nested containers are read and the next
    // one fails, and a limit of 0 rejects any container. A thrown error abandons the parser, so
    // only normal exits lower depth_.
    if (depth_ >= maxDepth_) {
      fail("JSON nesting is deeper than the limit of " + std::to_string(maxDepth_) + " levels");
    }
    ++depth_;
  }

  JsonElement parseValue() {
    skipWhitespace();
    if (pos_ >= text_.size()) {
      fail(unexpectedHere("where a value was expected"));
    }
    char c = text_[pos_];
    if (c == '{') {
      return parseObject();
    }
    if (c == '[') {
      return parseArray();
    }
    if (c == '"') {
      return JsonElement(JsonElement::Primitive{parseString(), true});
    }
    bool canStartLiteral = c == 't' || c == 'f' || c == 'n' || c == '-' || (c >= '0' && c <= '9');
    // A byte that ends tokens, such as ',' or ']', can never start a value; strict syntax also
    // requires the start of true, false, null or a number.
    if (endsToken(c) || (!lenient_ && !canStartLiteral)) {
      fail(unexpectedHere("where a value was expected"));
    }
    return parseBareValue();
  }

  std::string_view scanToken() noexcept {
    std::size_t start = pos_;
    while (pos_ < text_.size() && !endsToken(text_[pos_])) {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  JsonElement parseBareValue() {
    std::size_t start = pos_;
    if (startsComment(text_.substr(pos_))) {
      fail("Comments are not allowed in JSON");
    }
    std::string_view token = scanToken();
    if (token == "null") {
      return JsonElement();
    }
    // The whole token is scanned first, so "truex" or "nul" is rejected as a whole rather than
    // matched by a prefix.
    if (token == "true" || token == "false" || isJsonNumberLiteral(token)) {
      return JsonElement(JsonElement::Primitive{std::string(token), false});
    }
    if (!lenient_) {
      failAt("Invalid JSON literal " + quoteToken(token) + " (strings must be quoted)", start);
    }
    // Lenient syntax keeps any other token as a string, so the value 01, which is not a number
    // literal, becomes the string "01".
    return JsonElement(JsonElement::Primitive{std::string(token), true});
  }

  std::string parseKey() {
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      return parseString();
    }
    // An unquoted lenient key runs to the next token-ending byte, so it cannot contain ':' or
    // spaces.
    if (lenient_ && pos_ < text_.size() && !endsToken(text_[pos_]) && !startsComment(text_.substr(pos_))) {
      return std::string(scanToken());
    }
    fail(unexpectedHere(lenient_ ? "where an object key was expected" : "where a quoted object key was expected"));
  }

  // After a member of an object or an item of an array (`kind`, opened at `open`, ended by `close`): true when
  // a ',' leads to another one, false once `close` has been read.
  bool anotherElement(char close, std::string_view kind, std::size_t open) {
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == ',') {
      std::size_t comma = pos_;
      ++pos_;
      skipWhitespace();
      // A comma directly before the closing bracket is rejected in both syntaxes and reported at
      // the comma.
      if (pos_ < text_.size() && text_[pos_] == close) {
        failAt(std::string("Trailing comma before '") + close + "'", comma);
      }
      return true;
    }
    if (pos_ < text_.size() && text_[pos_] == close) {
      ++pos_;
      return false;
    }
    const std::string closing = std::string("'") + close + "'";
    if (pos_ >= text_.size()) {
      // End of input is reported at the opening bracket: for "[1,2" the error points at the '['.
      failAt("Unterminated " + std::string(kind) + ": end of input before the closing " + closing, open);
    }
    fail(unexpectedHere("where ',' or " + closing + " was expected in an " + std::string(kind)));
  }

  JsonElement parseObject() {
    std::size_t open = pos_;
    enterContainer();
    ++pos_; // '{'
    JsonObject object;
    // sizeHint runs after enterContainer and remember runs before --depth_, so both use the same
    // depth index for containers at one level.
    object.reserve(sizeHint(objectSizes_));
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      --depth_;
      return JsonElement(std::move(object));
    }
    while (true) {
      std::string key = parseKey();
      skipWhitespace();
      if (pos_ >= text_.size() || text_[pos_] != ':') {
        fail(unexpectedHere("where ':' was expected after an object key"));
      }
      ++pos_;
      JsonElement value = parseValue();
      // A repeated key takes the later value at the earlier key's place.
      object.set(std::move(key), std::move(value));
      if (!anotherElement('}', "object", open)) {
        break;
      }
    }
    remember(objectSizes_, object.size());
    --depth_;
    return JsonElement(std::move(object));
  }

  JsonElement parseArray() {
    std::size_t open = pos_;
    enterContainer();
    ++pos_; // '['
    JsonArray items;
    items.reserve(sizeHint(arraySizes_));
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      --depth_;
      return JsonElement(std::move(items));
    }
    while (true) {
      items.push_back(parseValue());
      if (!anotherElement(']', "array", open)) {
        break;
      }
    }
    remember(arraySizes_, items.size());
    --depth_;
    return JsonElement(std::move(items));
  }

  // Reads four hex digits at pos_; returns -1 when they are not there.
  long readHex4() noexcept {
    // pos_ never goes past the text size, so the subtraction cannot wrap; on failure pos_ is left
    // where it was.
    if (text_.size() - pos_ < 4) {
      return -1;
    }
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      int digit = hexValue(text_[pos_ + i]);
      if (digit < 0) {
        return -1;
      }
      value = value * 16 + digit;
    }
    pos_ += 4;
    return value;
  }

  // pos_ is just after "\u".
  void parseUnicodeEscape(std::string &out) {
    // escapeStart points at the backslash, so errors report where the escape begins.
    std::size_t escapeStart = pos_ - 2;
    long unit = readHex4();
    if (unit < 0) {
      failAt("Invalid \\u escape in string (four hex digits expected)", escapeStart);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate combines with an immediately following low surrogate escape; alone it cannot be
      // written as UTF-8 and is replaced.
      if (text_.size() - pos_ >= 6 && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
        std::size_t save = pos_;
        pos_ += 2;
        long low = readHex4();
        if (low >= 0xDC00 && low <= 0xDFFF) {
          platform::appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                        (static_cast<std::uint32_t>(low) - 0xDC00));
          return;
        }
        // The next escape is not a low surrogate, so pos_ goes back and that escape is read again
        // on its own once the high one has become U+FFFD.
        pos_ = save;
      }
      platform::appendUtf8(out, kReplacementCharacter);
      return;
    }
    // A low surrogate with no high one before it is replaced in the same way.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      platform::appendUtf8(out, kReplacementCharacter);
      return;
    }
    platform::appendUtf8(out, static_cast<std::uint32_t>(unit));
  }

  // pos_ is at the opening quotation mark; returns the decoded characters.
  std::string parseString() {
    std::size_t open = pos_;
    ++pos_;
    std::string out;
    while (true) {
      std::size_t chunk = pos_;
      while (pos_ < text_.size()) {
        char c = text_[pos_];
        // Runs of ordinary bytes are appended in one step; a quote, a backslash or a raw control
        // byte below 0x20 ends the run.
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
          break;
        }
        ++pos_;
      }
      out.append(text_.data() + chunk, pos_ - chunk);
      if (pos_ >= text_.size()) {
        failAt("Unterminated string: end of input before the closing '\"'", open);
      }
      char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c != '\\') {
        // A raw control byte, such as a literal newline, must be written as an escape.
        fail("Control character " + describeByte(c) + " must be escaped in a string");
      }
      // A backslash as the last byte leaves the string open.
      if (pos_ + 1 >= text_.size()) {
        failAt("Unterminated string: end of input before the closing '\"'", open);
      }
      char escape = text_[pos_ + 1];
      pos_ += 2;
      switch (escape) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u':
        parseUnicodeEscape(out);
        break;
      default:
        // An unknown escape such as \x is reported at its backslash.
        failAt("Invalid escape character " + describeByte(escape) + " after '\\' in string", pos_ - 2);
      }
    }
  }

  // A view of the caller's text: it must outlive the parse, but every token is copied into the
  // elements, so the result does not refer to it.
  std::string_view text_;
  bool lenient_;
  std::size_t maxDepth_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  // The size of the last object and array finished at each depth: the items of a long array mostly share one
  // shape, so reserving that much spares the regrowing of each container. Large sizes are not carried over.
  std::vector<std::size_t> objectSizes_;
  std::vector<std::size_t> arraySizes_;
  static constexpr std::size_t kMaxSizeHint = 64;

  std::size_t sizeHint(const std::vector<std::size_t> &sizes) const {
    return depth_ < sizes.size() ? sizes[depth_] : 0;
  }
  void remember(std::vector<std::size_t> &sizes, std::size_t size) {
    if (sizes.size() <= depth_) {
      sizes.resize(depth_ + 1, 0);
    }
    // Sizes above kMaxSizeHint are stored as 0, so one huge container does not make every later
    // sibling reserve that much.
    sizes[depth_] = size <= kMaxSizeHint ? size : 0;
  }
};

JsonElement JsonReader::parse(std::string_view text, const JsonReadOptions &options) {
  // A new Parser for each call, so no position, depth or size hints carry over from one document
  // to the next.
  Parser parser(text, options);
  return parser.parseDocument();
}

} // namespace cli::tools::json
