#include "cli/tools/json/JsonElement.hpp"

#include "cli/tools/json/JsonException.hpp"
#include "cli/tools/json/JsonReader.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace cli::tools::json {
namespace json_element_test {

TEST(JsonElement, kindsAndTextOfBuiltElements) {
  struct Row {
    const char *name;
    JsonElement element;
    JsonKind kind;
    bool isString;
    bool isBoolean;
    bool isNumber;
  };
  const Row rows[] = {
      {"null", JsonElement::makeNull(), JsonKind::Null, false, false, false},
      {"default", JsonElement(), JsonKind::Null, false, false, false},
      {"string", JsonElement::makeString("true"), JsonKind::Primitive, true, false, false},
      {"boolean", JsonElement::makeBool(false), JsonKind::Primitive, false, true, false},
      {"number", JsonElement::makeNumberLiteral("1e3"), JsonKind::Primitive, false, false, true},
      {"array", JsonElement::makeArray(), JsonKind::Array, false, false, false},
      {"object", JsonElement::makeObject(), JsonKind::Object, false, false, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.element.kind(), row.kind);
    EXPECT_EQ(row.element.isNull(), row.kind == JsonKind::Null);
    EXPECT_EQ(row.element.isPrimitive(), row.kind == JsonKind::Primitive);
    EXPECT_EQ(row.element.isArray(), row.kind == JsonKind::Array);
    EXPECT_EQ(row.element.isObject(), row.kind == JsonKind::Object);
    EXPECT_EQ(row.element.isString(), row.isString);
    EXPECT_EQ(row.element.isBoolean(), row.isBoolean);
    EXPECT_EQ(row.element.isNumber(), row.isNumber);
  }
  EXPECT_EQ(JsonElement::makeNull().content(), "null");
  EXPECT_EQ(JsonElement::makeString("a\"b").content(), "a\"b");
  EXPECT_EQ(JsonElement::makeBool(true).content(), "true");
  EXPECT_EQ(JsonElement::makeNumberLiteral("-0").content(), "-0");
  EXPECT_THROW((void)JsonElement::makeArray().content(), JsonException);
  EXPECT_THROW((void)JsonElement::makeObject().content(), JsonException);
}

TEST(JsonElement, numberBuilders) {
  struct LiteralRow {
    const char *literal;
    bool valid;
  };
  const LiteralRow literals[] = {
      {"0", true},       {"-0", true},  {"12", true},   {"1.5", true}, {"1e3", true}, {"1E-3", true},
      {"2.5e+10", true}, {"01", false}, {"+1", false},  {"1.", false}, {".5", false}, {"1e", false},
      {"-", false},      {"", false},   {"NaN", false}, {" 1", false}, {"1 ", false}, {"0x10", false},
  };
  for (const LiteralRow &row : literals) {
    SCOPED_TRACE(row.literal);
    EXPECT_EQ(isJsonNumberLiteral(row.literal), row.valid);
    if (row.valid) {
      EXPECT_EQ(JsonElement::makeNumberLiteral(row.literal).content(), row.literal);
    } else {
      EXPECT_THROW(JsonElement::makeNumberLiteral(row.literal), JsonException);
    }
  }

  EXPECT_EQ(JsonElement::makeNumber(std::int64_t{-42}).content(), "-42");
  EXPECT_EQ(JsonElement::makeNumber(std::numeric_limits<std::int64_t>::min()).content(), "-9223372036854775808");
  struct DoubleRow {
    double value;
    const char *text;
  };
  const DoubleRow doubles[] = {{1.0, "1.0"},
                               {1.5, "1.5"},
                               {1.50, "1.5"},
                               {-0.0, "-0.0"},
                               {1e300, "1e+300"},
                               {0.1 + 0.2, "0.30000000000000004"},
                               {123456789.0, "123456789.0"}};
  for (const DoubleRow &row : doubles) {
    SCOPED_TRACE(row.text);
    JsonElement number = JsonElement::makeNumber(row.value);
    EXPECT_EQ(number.content(), row.text);
    EXPECT_TRUE(isJsonNumberLiteral(number.content()));
    EXPECT_EQ(number.asDouble(), row.value);
  }
  EXPECT_THROW(JsonElement::makeNumber(std::numeric_limits<double>::quiet_NaN()), JsonException);
  EXPECT_THROW(JsonElement::makeNumber(std::numeric_limits<double>::infinity()), JsonException);
  EXPECT_THROW(JsonElement::makeNumber(-std::numeric_limits<double>::infinity()), JsonException);
}

TEST(JsonElement, typedReadsOfPrimitiveText) {
  struct Row {
    JsonElement element;
    std::optional<bool> asBool;
    std::optional<std::int32_t> asInt;
    std::optional<std::int64_t> asLong;
    std::optional<double> asDouble;
  };
  auto number = [](const char *literal) { return JsonElement::makeNumberLiteral(literal); };
  auto text = [](const char *value) { return JsonElement::makeString(value); };
  const Row rows[] = {
      {number("12"), std::nullopt, 12, 12, 12.0},
      {number("-0"), std::nullopt, 0, 0, -0.0},
      {number("1.5"), std::nullopt, std::nullopt, std::nullopt, 1.5},
      {number("1e3"), std::nullopt, std::nullopt, std::nullopt, 1000.0},
      {number("2147483647"), std::nullopt, 2147483647, 2147483647, 2147483647.0},
      {number("2147483648"), std::nullopt, std::nullopt, 2147483648LL, 2147483648.0},
      {number("-2147483648"), std::nullopt, std::numeric_limits<std::int32_t>::min(), -2147483648LL, -2147483648.0},
      {number("9223372036854775808"), std::nullopt, std::nullopt, std::nullopt, 9223372036854775808.0},
      {number("1e999"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {number("1e-999"), std::nullopt, std::nullopt, std::nullopt, 0.0},
      {number("0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000000000000000000000000000001"),
       std::nullopt, std::nullopt, std::nullopt, 0.0},
      {number("123456789e999999999999999999999"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {JsonElement::makeBool(true), true, std::nullopt, std::nullopt, std::nullopt},
      {JsonElement::makeBool(false), false, std::nullopt, std::nullopt, std::nullopt},
      // The text counts, quoted or not; the caller checks isString() where quoting matters.
      {text("true"), true, std::nullopt, std::nullopt, std::nullopt},
      {text("12"), std::nullopt, 12, 12, 12.0},
      {text("007"), std::nullopt, 7, 7, std::nullopt},
      {text("True"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {text("+12"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {text(" 12"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {text("12abc"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {text("NaN"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {text(""), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {JsonElement::makeNull(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {JsonElement::makeArray(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.element.isPrimitive() ? row.element.content() : "container or null");
    EXPECT_EQ(row.element.asBool(), row.asBool);
    EXPECT_EQ(row.element.asInt(), row.asInt);
    EXPECT_EQ(row.element.asLong(), row.asLong);
    EXPECT_EQ(row.element.asDouble(), row.asDouble);
  }
  EXPECT_TRUE(std::signbit(*number("-0").asDouble()));
  EXPECT_TRUE(std::signbit(*number("-1e-999").asDouble()));
}

TEST(JsonElement, arraysAndObjectsAreBuiltAndReadInOrder) {
  JsonElement array = JsonElement::makeArray();
  array.push(JsonElement::makeString("a"));
  array.push(JsonElement::makeNumber(std::int64_t{1}));
  ASSERT_EQ(array.items().size(), 2u);
  EXPECT_EQ(array.items()[0].content(), "a");
  EXPECT_EQ(array.items()[1].content(), "1");

  JsonElement object = JsonElement::makeObject();
  object.set("z", JsonElement::makeBool(true));
  object.set("a", array);
  object.set("m", JsonElement());
  object.set("z", JsonElement::makeString("again"));
  ASSERT_EQ(object.members().size(), 3u);
  EXPECT_EQ(object.members()[0].first, "z");
  EXPECT_EQ(object.members()[0].second, JsonElement::makeString("again"));
  EXPECT_EQ(object.members()[1].first, "a");
  EXPECT_EQ(object.members()[2].first, "m");
  ASSERT_NE(object.get("m"), nullptr);
  EXPECT_TRUE(object.get("m")->isNull());
  EXPECT_EQ(object.get("missing"), nullptr);
  EXPECT_TRUE(object.object().contains("a"));
  EXPECT_FALSE(object.object().contains("A"));

  EXPECT_EQ(array.get("a"), nullptr);
  EXPECT_EQ(JsonElement::makeString("a").get("a"), nullptr);
  EXPECT_THROW(object.items(), JsonException);
  EXPECT_THROW(object.push(JsonElement()), JsonException);
  EXPECT_THROW(array.object(), JsonException);
  EXPECT_THROW(array.set("k", JsonElement()), JsonException);
  EXPECT_THROW((void)JsonElement().members(), JsonException);
}

TEST(JsonElement, largeObjectsKeepLookupsRightAcrossCopies) {
  JsonObject original;
  for (int i = 0; i < 100; ++i) {
    original.set("key" + std::to_string(i), JsonElement::makeNumber(std::int64_t{i}));
  }
  original.set("key7", JsonElement::makeString("seven"));
  ASSERT_EQ(original.size(), 100u);
  EXPECT_EQ(original.members()[7].first, "key7");
  EXPECT_EQ(*original.get("key7"), JsonElement::makeString("seven"));

  JsonObject copy = original;
  copy.set("key7", JsonElement::makeBool(true));
  copy.set("extra", JsonElement());
  *copy.get("key8") = JsonElement::makeString("eight");
  EXPECT_EQ(*original.get("key7"), JsonElement::makeString("seven"));
  EXPECT_EQ(original.get("extra"), nullptr);
  EXPECT_EQ(*original.get("key8"), JsonElement::makeNumber(std::int64_t{8}));
  EXPECT_EQ(*copy.get("key7"), JsonElement::makeBool(true));
  EXPECT_EQ(copy.members().back().first, "extra");
  EXPECT_EQ(copy.size(), 101u);

  JsonObject assigned;
  assigned.set("old", JsonElement());
  assigned = copy;
  EXPECT_EQ(assigned.get("old"), nullptr);
  EXPECT_EQ(*assigned.get("key99"), JsonElement::makeNumber(std::int64_t{99}));
  JsonObject moved = std::move(assigned);
  EXPECT_EQ(*moved.get("extra"), JsonElement());
}

TEST(JsonElement, structuralEquality) {
  auto strict = [](std::string_view text) { return JsonReader::parse(text); };
  struct Row {
    const char *left;
    const char *right;
    bool equal;
  };
  const Row rows[] = {
      {"null", "null", true},
      {"1", "1", true},
      {"1", "1.0", false},
      {"1", "\"1\"", false},
      {"true", "\"true\"", false},
      {"null", "\"null\"", false},
      {"[1,2]", "[1,2]", true},
      {"[1,2]", "[2,1]", false},
      {"[]", "{}", false},
      {R"({"a":1,"b":[true]})", R"({"b":[true],"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":2})", false},
      {R"({"a":1,"b":2})", R"({"a":1,"c":2})", false},
      {R"({"a":{"x":null}})", R"({"a":{"x":null}})", true},
      {R"({"a":{"x":null}})", R"({"a":{"x":0}})", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.left) + " vs " + row.right);
    EXPECT_EQ(strict(row.left) == strict(row.right), row.equal);
    EXPECT_EQ(strict(row.right) == strict(row.left), row.equal);
  }
}

} // namespace json_element_test
} // namespace cli::tools::json
