/*
 * Checks that JsonReader accepts or refuses text under the strict and lenient syntaxes, and that
 * anything it accepts survives a round trip through JsonWriter. Small helpers fix the syntax
 * option so each table row can be run both ways, and compactOrNothing turns a refusal into an
 * empty optional so that accepted and refused outcomes compare in a single EXPECT_EQ. The tables
 * cover bare lenient tokens, number text kept verbatim, key order with duplicate keys, string
 * escapes, error messages with line and column, and nesting limits. A seeded random mutation round
 * and a processor-time comparison of two document sizes close the file.
 */
#include "cli/tools/json/JsonReader.hpp"

#include "cli/tools/json/JsonException.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace cli::tools::json {
namespace json_reader_test {

// Parses with the default options; the malformed-input table relies on these refusing what the
// lenient syntax accepts, such as the unquoted word value.
JsonElement parseStrict(std::string_view text) { return JsonReader::parse(text); }

JsonElement parseLenient(std::string_view text) {
  JsonReadOptions options;
  options.syntax = JsonSyntax::Lenient;
  return JsonReader::parse(text, options);
}

// Returns the compact writing of the parsed tree, or nullopt when parsing throws JsonException;
// any other exception escapes and fails the calling test.
std::optional<std::string> compactOrNothing(std::string_view text, JsonSyntax syntax) {
  JsonReadOptions options;
  options.syntax = syntax;
  try {
    return JsonWriter::write(JsonReader::parse(text, options));
  } catch (const JsonException &) {
    return std::nullopt;
  }
}

TEST(JsonReader, strictAndLenientSyntax) {
  struct Row {
    std::string input;
    std::optional<std::string> strict;  // compact form, or nothing when refused
    std::optional<std::string> lenient; // compact form, or nothing when refused
  };
  // Lenient syntax quotes bare keys and any bare word that is not a valid JSON literal, such as
  // 01, True, NaN, a path or a word in single quotes, which keeps its quote marks. Valid numbers
  // such as 1e3, -0 and 2.0 stay numbers. It still refuses trailing commas, two bare words in a
  // row, an empty key and comments, so those rows expect nothing from either syntax.
  const Row rows[] = {
      {R"({"a":1})", R"({"a":1})", R"({"a":1})"},
      {" \t\r\n[true, false, null] \n", "[true,false,null]", "[true,false,null]"},
      {R"({a:1})", std::nullopt, R"({"a":1})"},
      {R"({"key": value})", std::nullopt, R"({"key":"value"})"},
      {R"({key: value, other: "quoted"})", std::nullopt, R"({"key":"value","other":"quoted"})"},
      {R"({1: x})", std::nullopt, R"({"1":"x"})"},
      {R"({k: 01})", std::nullopt, R"({"k":"01"})"},
      {R"({k: -})", std::nullopt, R"({"k":"-"})"},
      {R"({k: True})", std::nullopt, R"({"k":"True"})"},
      {R"({k: NaN})", std::nullopt, R"({"k":"NaN"})"},
      {R"([Infinity])", std::nullopt, R"(["Infinity"])"},
      {R"(['single'])", std::nullopt, R"(["'single'"])"},
      {R"(path/to/file.json)", std::nullopt, R"("path/to/file.json")"},
      {R"({k: /usr/bin})", std::nullopt, R"({"k":"/usr/bin"})"},
      {R"({k: 1e3, n: -0, f: 2.0})", std::nullopt, R"({"k":1e3,"n":-0,"f":2.0})"},
      {R"({k: v,})", std::nullopt, std::nullopt},
      {R"({"a":1,})", std::nullopt, std::nullopt},
      {R"([1,])", std::nullopt, std::nullopt},
      {R"([a b])", std::nullopt, std::nullopt},
      {R"({k: hello world})", std::nullopt, std::nullopt},
      {R"({: 1})", std::nullopt, std::nullopt},
      {R"({k: //x
})",
       std::nullopt, std::nullopt},
      {R"({"a": 1 /* c */})", std::nullopt, std::nullopt},
  };
  // Every row is run under both syntaxes, and each must produce exactly the expected compact text
  // or be refused.
  for (const Row &row : rows) {
    // Labels any failure with the input so that the failing row can be found.
    SCOPED_TRACE(row.input);
    EXPECT_EQ(compactOrNothing(row.input, JsonSyntax::Strict), row.strict);
    EXPECT_EQ(compactOrNothing(row.input, JsonSyntax::Lenient), row.lenient);
  }
}

TEST(JsonReader, lenientBareTokensKeepTheirKind) {
  JsonElement root = parseLenient(R"({s: text, n: 12, d: 1.50, t: true, f: false, z: null, q: "12"})");
  struct Row {
    const char *key;
    JsonKind kind;
    bool isString;
    const char *content;
  };
  // A bare token keeps the kind its literal form would have. Words become strings, numbers and
  // booleans stay non-string primitives with their exact text, so 1.50 keeps its trailing zero.
  // null gets the Null kind, and the quoted "12" stays a string even though it looks like a
  // number.
  const Row rows[] = {
      {"s", JsonKind::Primitive, true, "text"},   {"n", JsonKind::Primitive, false, "12"},
      {"d", JsonKind::Primitive, false, "1.50"},  {"t", JsonKind::Primitive, false, "true"},
      {"f", JsonKind::Primitive, false, "false"}, {"z", JsonKind::Null, false, "null"},
      {"q", JsonKind::Primitive, true, "12"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.key);
    // get returns nullptr for an absent key; the ASSERT ends the test before that pointer could be
    // dereferenced.
    const JsonElement *value = root.get(row.key);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->kind(), row.kind);
    EXPECT_EQ(value->isString(), row.isString);
    EXPECT_EQ(value->content(), row.content);
  }
}

TEST(JsonReader, numberAndBooleanLiteralsKeepTheirText) {
  // Numbers are held as their source text and not converted, so a trailing zero, -0, an integer
  // longer than any built-in type and 1e999, which lies beyond double range, must all come back
  // unchanged.
  const std::string literals[] = {
      "0", "-0", "1e3", "1E+2", "2.0", "1.50", "-1.5", "0.5e-10", "12345678901234567890123", "1e999", "true", "false"};
  for (const std::string &literal : literals) {
    SCOPED_TRACE(literal);
    // Both syntaxes must read each literal the same way.
    for (JsonElement element : {parseStrict(literal), parseLenient(literal)}) {
      ASSERT_TRUE(element.isPrimitive());
      EXPECT_FALSE(element.isString());
      EXPECT_EQ(element.content(), literal);
    }
  }
  // A strict document without spaces must be reproduced byte for byte by the compact writer,
  // including the number forms and the key order.
  const std::string document = R"({"a":[1e3,2.0,-0,1.50],"b":{"c":true,"d":null,"e":"x"}})";
  EXPECT_EQ(JsonWriter::write(parseStrict(document)), document);
}

TEST(JsonReader, keepsKeyOrderAndLetsALaterDuplicateWinInTheFirstPlace) {
  // A repeated key replaces the value but keeps the place of its first appearance: a takes 4
  // instead of 2 and stays second, ahead of m.
  JsonElement small = parseStrict(R"({"z":1,"a":2,"m":3,"a":4})");
  EXPECT_EQ(JsonWriter::write(small), R"({"z":1,"a":4,"m":3})");

  // Builds forty keys k0 to k39 followed by a second k3; the repeat must land at index 3 with the
  // new string value while the member count stays 40.
  std::string large = "{";
  for (int i = 0; i < 40; ++i) {
    large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  }
  large += R"("k3":"again"})";
  JsonElement parsed = parseStrict(large);
  ASSERT_EQ(parsed.members().size(), 40u);
  EXPECT_EQ(parsed.members()[3].first, "k3");
  EXPECT_EQ(parsed.members()[3].second, JsonElement::makeString("again"));
  EXPECT_EQ(parsed.members()[39].first, "k39");
}

TEST(JsonReader, decodesStringEscapes) {
  struct Row {
    std::string input;
    std::string decoded;
  };
  const Row rows[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      // A surrogate that is not part of a pair has no UTF-8 form and becomes U+FFFD.
      {R"("\uD83D")", "\xEF\xBF\xBD"},
      {R"("\uD83Dx")", "\xEF\xBF\xBDx"},
      {R"("\uD83D\u0041")", "\xEF\xBF\xBD"
                            "A"},
      {R"("\uD83D\uD83D\uDE00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\uDE00")", "\xEF\xBF\xBD"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"h\xC3\xA9llo \xE2\x82\xAC\"", "h\xC3\xA9llo \xE2\x82\xAC"},
      // Bytes that are not UTF-8 are taken over unchanged.
      {"\"\xFF\xFE\"", "\xFF\xFE"},
      {"\"\x7F\"", "\x7F"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    // Escape decoding is the same in both syntaxes, so each row is checked twice.
    for (JsonElement element : {parseStrict(row.input), parseLenient(row.input)}) {
      ASSERT_TRUE(element.isString());
      EXPECT_EQ(element.content(), row.decoded);
    }
  }
}

TEST(JsonReader, reportsMalformedInputWithReasonAndPosition) {
  struct Row {
    std::string input;
    std::string message;
    std::size_t line;
    std::size_t column;
  };
  const Row rows[] = {
      {"", "Unexpected end of input where a value was expected at line 1, column 1", 1, 1},
      {"   ", "Unexpected end of input where a value was expected at line 1, column 4", 1, 4},
      {"{", "Unexpected end of input where a quoted object key was expected at line 1, column 2", 1, 2},
      {R"({"a":1)", "Unterminated object: end of input before the closing '}' at line 1, column 1", 1, 1},
      {"[1,\n[2", "Unterminated array: end of input before the closing ']' at line 2, column 1", 2, 1},
      {R"("abc)", "Unterminated string: end of input before the closing '\"' at line 1, column 1", 1, 1},
      {R"("abc\)", "Unterminated string: end of input before the closing '\"' at line 1, column 1", 1, 1},
      {R"("a\qb")", "Invalid escape character 'q' after '\\' in string at line 1, column 3", 1, 3},
      {R"("\u12G4")", "Invalid \\u escape in string (four hex digits expected) at line 1, column 2", 1, 2},
      {R"("\u12)", "Invalid \\u escape in string (four hex digits expected) at line 1, column 2", 1, 2},
      {"\"a\nb\"", "Control character byte 0x0A must be escaped in a string at line 1, column 3", 1, 3},
      {"[1]x", "Unexpected character 'x' after the JSON value at line 1, column 4", 1, 4},
      {"{}{}", "Unexpected character '{' after the JSON value at line 1, column 3", 1, 3},
      {"{1:2}", "Unexpected character '1' where a quoted object key was expected at line 1, column 2", 1, 2},
      {"[1,,2]", "Unexpected character ',' where a value was expected at line 1, column 4", 1, 4},
      {"[1 2]", "Unexpected character '2' where ',' or ']' was expected in an array at line 1, column 4", 1, 4},
      {R"({"a":1 "b":2})", "Unexpected character '\"' where ',' or '}' was expected in an object at line 1, column 8",
       1, 8},
      {R"({"a" 1})", "Unexpected character '1' where ':' was expected after an object key at line 1, column 6", 1, 6},
      {R"({"a":1,})", "Trailing comma before '}' at line 1, column 7", 1, 7},
      {"[1,\n]", "Trailing comma before ']' at line 1, column 3", 1, 3},
      {"{\n  \"a\": tru\n}", "Invalid JSON literal 'tru' (strings must be quoted) at line 2, column 8", 2, 8},
      {"-", "Invalid JSON literal '-' (strings must be quoted) at line 1, column 1", 1, 1},
      {"1.", "Invalid JSON literal '1.' (strings must be quoted) at line 1, column 1", 1, 1},
      {".5", "Unexpected character '.' where a value was expected at line 1, column 1", 1, 1},
      {"01", "Invalid JSON literal '01' (strings must be quoted) at line 1, column 1", 1, 1},
      {"1e", "Invalid JSON literal '1e' (strings must be quoted) at line 1, column 1", 1, 1},
      {"+1", "Unexpected character '+' where a value was expected at line 1, column 1", 1, 1},
      {R"({"a": value})", "Unexpected character 'v' where a value was expected at line 1, column 7", 1, 7},
      {"-Infinity", "Invalid JSON literal '-Infinity' (strings must be quoted) at line 1, column 1", 1, 1},
      {"/* c */ 1", "Comments are not allowed in JSON at line 1, column 1", 1, 1},
      {"[1 // c\n]", "Comments are not allowed in JSON at line 1, column 4", 1, 4},
      {"\xEF\xBB\xBF{}", "Unexpected character byte 0xEF where a value was expected at line 1, column 1", 1, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    try {
      parseStrict(row.input);
      ADD_FAILURE() << "no exception";
    } catch (const JsonException &error) {
      // what() carries the reason followed by the position, while reason() alone, used in the next
      // tests, carries only the reason.
      EXPECT_EQ(std::string(error.what()), row.message);
      ASSERT_TRUE(error.position().has_value());
      EXPECT_EQ(error.position()->line, row.line);
      EXPECT_EQ(error.position()->column, row.column);
    }
  }
}

TEST(JsonReader, longInvalidLiteralIsShortenedInTheMessage) {
  // A 200-character token must be cut to its first 40 characters plus an ellipsis in the reason.
  std::string token = "t" + std::string(199, 'x');
  try {
    parseStrict(token);
    FAIL() << "no exception";
  } catch (const JsonException &error) {
    EXPECT_EQ(error.reason(), "Invalid JSON literal 't" + std::string(39, 'x') + "...' (strings must be quoted)");
  }
}

TEST(JsonReader, refusesNestingBeyondTheLimit) {
  // Each helper builds depth levels of one container kind.
  auto nestedArrays = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  auto nestedObjects = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
      text += "{\"a\":";
    }
    text += "1";
    text += std::string(depth, '}');
    return text;
  };
  // Leaves every object open, so the depth error must be raised before the end-of-input error for
  // an unterminated object could occur.
  auto unclosedObjects = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
      text += "{\"a\":";
    }
    return text;
  };
  // Exactly kDefaultMaxDepth levels is accepted and one more level is refused, so the limit counts
  // the nested containers themselves; the expected reason names 512 for this default.
  EXPECT_NO_THROW(parseStrict(nestedArrays(kDefaultMaxDepth)));
  EXPECT_NO_THROW(parseLenient(nestedObjects(kDefaultMaxDepth)));
  // The million opening brackets and the 200,000 unclosed objects must fail with the depth reason
  // rather than any other error.
  for (const std::string &text : {nestedArrays(kDefaultMaxDepth + 1), nestedObjects(kDefaultMaxDepth + 1),
                                  std::string(1'000'000, '['), unclosedObjects(200'000)}) {
    SCOPED_TRACE(text.substr(0, 20));
    try {
      parseLenient(text);
      ADD_FAILURE() << "no exception";
    } catch (const JsonException &error) {
      EXPECT_EQ(error.reason(), "JSON nesting is deeper than the limit of 512 levels");
    }
  }
  // With maxDepth 2, [[1],{}] has two levels and passes, while [[[]]] has three and is refused.
  JsonReadOptions shallow;
  shallow.maxDepth = 2;
  EXPECT_NO_THROW(JsonReader::parse("[[1],{}]", shallow));
  EXPECT_THROW(JsonReader::parse("[[[]]]", shallow), JsonException);
}

// Mutated and random inputs must either parse or fail with JsonException; whatever parses must be written as
// strict JSON that reads back to the same tree.
TEST(JsonReader, survivesMutatedAndRandomInput) {
  const std::vector<std::string> seeds = {
      R"({"a":[1,2.5e-3,-0,true,false,null],"b":{"c":"d\n\u00e9\uD83D\uDE00"},"e":""})",
      R"({key: value, list: [a, 1, "x"], nested: {deep: [[[]]]}})",
      R"([{"k":"v"},{"k":"w","k":"x"},[],{}])",
      R"("\u0041\\\"\/\b\f\r\t")",
      "  123.456e+7  ",
  };
  // Structural characters, escape letters, digits and number signs, a comment star, a control byte
  // and non-ASCII bytes, so that mutations reach every branch of the reader.
  const std::string alphabet = "{}[]:,\"\\/ \n\tabcdefnrtu0123456789.-+eE*\x01\xC3\xA9\xFF";
  // A fixed seed makes the 6000 rounds repeatable, so any failure reproduces with the logged
  // input.
  std::mt19937 random(20240611u);
  auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
  std::size_t parsed = 0;
  std::size_t refused = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string input;
    // One round in five is random text of 0 to 39 bytes. The others apply one to four replace,
    // insert, erase or truncate steps at random positions in a seed.
    if (round % 5 == 4) {
      std::size_t length = pick(40);
      for (std::size_t i = 0; i < length; ++i) {
        input += alphabet[pick(alphabet.size())];
      }
    } else {
      input = seeds[pick(seeds.size())];
      std::size_t mutations = 1 + pick(4);
      // A truncation to position 0 empties the input, which ends the mutations early so that pick
      // is never called with a bound of zero.
      for (std::size_t m = 0; m < mutations && !input.empty(); ++m) {
        std::size_t at = pick(input.size());
        switch (pick(4)) {
        case 0:
          input[at] = alphabet[pick(alphabet.size())];
          break;
        case 1:
          input.insert(at, 1, alphabet[pick(alphabet.size())]);
          break;
        case 2:
          input.erase(at, 1);
          break;
        default:
          input.resize(at);
          break;
        }
      }
    }
    for (JsonSyntax syntax : {JsonSyntax::Strict, JsonSyntax::Lenient}) {
      JsonReadOptions options;
      options.syntax = syntax;
      try {
        JsonElement element = JsonReader::parse(input, options);
        ++parsed;
        std::string compact = JsonWriter::write(element);
        // Whatever either syntax accepts must be written as strict JSON that reads back to an
        // equal tree, in both the compact and the pretty layout.
        ASSERT_EQ(JsonReader::parse(compact), element) << input;
        ASSERT_EQ(JsonReader::parse(JsonWriter::write(element, JsonLayout::Pretty)), element) << input;
      } catch (const JsonException &) {
        ++refused;
      } catch (const std::exception &error) {
        FAIL() << "unexpected exception " << error.what() << " for " << input;
      }
    }
  }
  // Both outcomes must actually occur, or the mutations are not exercising the reader.
  EXPECT_GT(parsed, 500u);
  EXPECT_GT(refused, 500u);
}

// A document with a long array of small objects and an object with `count` members.
std::string largeDocument(int count) {
  std::string text = "{\"items\":[";
  for (int i = 0; i < count; ++i) {
    text += i == 0 ? "" : ",";
    text += R"({"id":)" + std::to_string(i) + R"(,"name":"item name number )" + std::to_string(i) +
            R"(","tags":["a","b"],"ok":true})";
  }
  text += "],\"index\":{";
  for (int i = 0; i < count; ++i) {
    // Index keys k0 to k(count-1) each map to their own number, giving the object count members.
    text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  text += "}}";
  return text;
}

// The processor time this thread has used. Unlike the time on the wall, it does not grow while other processes
// take turns on a loaded machine.
std::chrono::nanoseconds threadProcessorTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Guards against work that grows faster than the input: reading a document of several megabytes and writing it
// back must take about twenty times the processor time of a document a twentieth of its size, where work in the
// square of the members (a search of all keys for each new one, say) takes over a hundred times as much. Each size
// counts its quickest round, so that a round slowed by something else (a page fault, a cold cache) does not.
TEST(JsonReader, readsLargeDocumentsInLinearTime) {
  // Returns the shortest time over the given rounds, checking in each round that compact writing
  // reproduces the input exactly.
  const auto quickestRound = [](const std::string &text, int rounds) {
    auto quickest = std::chrono::nanoseconds::max();
    for (int round = 0; round < rounds; ++round) {
      const auto start = threadProcessorTime();
      JsonElement root = parseStrict(text);
      std::string written = JsonWriter::write(root);
      quickest = std::min(quickest, threadProcessorTime() - start);
      EXPECT_EQ(written, text);
    }
    return quickest;
  };
  const std::string small = largeDocument(3'000);
  // 60,000 is twenty times 3,000, so linear work takes about 20 times as long and work quadratic
  // in members about 400 times; the bound of 60 allows for noise between the two.
  const std::string large = largeDocument(60'000);
  // A separate read checks the shape of the large tree: all 60,000 items, and the last index key,
  // which must equal an integer built by makeNumber.
  JsonElement root = parseStrict(large);
  EXPECT_EQ(root.get("items")->items().size(), 60'000u);
  EXPECT_EQ(*root.get("index")->get("k59999"), JsonElement::makeNumber(std::int64_t{59999}));

  const auto smallTime = quickestRound(small, 5);
  const auto largeTime = quickestRound(large, 2);
  EXPECT_LT(largeTime, 60 * smallTime) << "the large document took " << largeTime.count()
                                       << " ns of processor time, the small one " << smallTime.count() << " ns";
}

} // namespace json_reader_test
} // namespace cli::tools::json
