/*
 * Checks JsonWriter output for trees built directly and for trees parsed by JsonReader. The
 * compact layout is also the default. The pretty layout indents four spaces per level and keeps
 * empty containers on one line. String quoting is checked three ways that must agree: quote,
 * writing a string element, and reading the quoted text back. appendQuoted adds the same quoted
 * form to the end of an existing string.
 */
#include "cli/tools/json/JsonWriter.hpp"

#include "cli/tools/json/JsonReader.hpp"

#include <gtest/gtest.h>
#include <string>

namespace cli::tools::json {
namespace json_writer_test {

JsonElement parseStrict(std::string_view text) { return JsonReader::parse(text); }

TEST(JsonWriter, prettyObjectWithANumberAndAnEmptyArray) {
  JsonElement object = JsonElement::makeObject();
  object.set("a", JsonElement::makeNumber(std::int64_t{1}));
  object.set("b", JsonElement::makeArray());
  // Pretty layout writes ": " after a key, one member per line, and no newline after the closing
  // brace.
  EXPECT_EQ(JsonWriter::write(object, JsonLayout::Pretty), "{\n"
                                                           "    \"a\": 1,\n"
                                                           "    \"b\": []\n"
                                                           "}");
}

TEST(JsonWriter, layouts) {
  struct Row {
    const char *input;
    const char *compact;
    const char *pretty;
  };
  // Scalars print the same in both layouts: surrounding spaces are dropped and 1.50 keeps its
  // text. Nested containers indent four more spaces per level, and an empty container inside a
  // pretty array, as in [[]], gets its own line.
  const Row rows[] = {
      {"{}", "{}", "{}"},
      {"[]", "[]", "[]"},
      {" 1.50 ", "1.50", "1.50"},
      {"\"x\"", "\"x\"", "\"x\""},
      {"null", "null", "null"},
      {R"([1, "two", null, true])", R"([1,"two",null,true])", "[\n    1,\n    \"two\",\n    null,\n    true\n]"},
      {R"({ "a" : [ 1 , { "b" : null } ], "c": {}, "d": [[]] })", R"({"a":[1,{"b":null}],"c":{},"d":[[]]})",
       "{\n"
       "    \"a\": [\n"
       "        1,\n"
       "        {\n"
       "            \"b\": null\n"
       "        }\n"
       "    ],\n"
       "    \"c\": {},\n"
       "    \"d\": [\n"
       "        []\n"
       "    ]\n"
       "}"},
      {R"([{"k":{"l":[1e3]}}])", R"([{"k":{"l":[1e3]}}])",
       "[\n"
       "    {\n"
       "        \"k\": {\n"
       "            \"l\": [\n"
       "                1e3\n"
       "            ]\n"
       "        }\n"
       "    }\n"
       "]"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    JsonElement element = parseStrict(row.input);
    EXPECT_EQ(JsonWriter::write(element), row.compact);
    EXPECT_EQ(JsonWriter::write(element, JsonLayout::Compact), row.compact);
    EXPECT_EQ(JsonWriter::write(element, JsonLayout::Pretty), row.pretty);
  }
}

TEST(JsonWriter, escapesStrings) {
  struct Row {
    std::string text;
    std::string quoted;
  };
  const Row rows[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x0b", R"("\u000b")"},
      {"a/b", R"("a/b")"},
      {"\x7f", "\"\x7f\""},
      {"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80", "\"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"\xE2\x80\xA8", "\"\xE2\x80\xA8\""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.quoted);
    EXPECT_EQ(JsonWriter::quote(row.text), row.quoted);
    EXPECT_EQ(JsonWriter::write(JsonElement::makeString(row.text)), row.quoted);
    EXPECT_EQ(parseStrict(row.quoted).content(), row.text);
  }
  // Keys are escaped the same way as string values, in both layouts.
  JsonElement object = JsonElement::makeObject();
  object.set("a\"\n", JsonElement::makeString("v"));
  EXPECT_EQ(JsonWriter::write(object), R"({"a\"\n":"v"})");
  EXPECT_EQ(JsonWriter::write(object, JsonLayout::Pretty), "{\n    \"a\\\"\\n\": \"v\"\n}");

  std::string appended = "prefix:";
  JsonWriter::appendQuoted(appended, "x\ty");
  EXPECT_EQ(appended, R"(prefix:"x\ty")");
}

} // namespace json_writer_test
} // namespace cli::tools::json
