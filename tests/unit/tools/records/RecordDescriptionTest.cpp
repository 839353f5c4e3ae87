/*
 * Tests the layer that maps plain structs to JSON through field descriptions. Each struct builds
 * its description once, as a function-local static, and fromJson, toJson, toString and hashCode
 * then walk those fields in declaration order. The tests cover defaults for missing keys and
 * leaving default values out on encode unless encodeDefaults is set. They also cover round trips
 * under both settings, error messages with paths, lenient literal reading, normalisers run before
 * decoding, how missing required fields are reported, and a hash built field by field.
 */
#include "cli/tools/records/RecordDescription.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace record_description_test {

namespace records = cli::tools::records;
using cli::tools::JsonSettings;
using cli::tools::json::JsonElement;
using cli::tools::json::JsonException;

// Normaliser for the shaped fields: a primitive such as "s" becomes the one-element array ["s!"],
// and any other element is returned as it is, so an array decodes unchanged.
JsonElement upperCaseToArray(const JsonElement &element) {
  if (element.isPrimitive()) {
    return JsonElement::makeArray({JsonElement::makeString(element.content() + "!")});
  }
  return element;
}

// Nested record with one required key. count defaults to 3, and as a default value it is left out
// of encodings unless encodeDefaults is set.
struct Inner {
  std::string id;
  int count = 3;

  friend bool operator==(const Inner &, const Inner &) = default;
  // Built on first call and reused afterwards. The order of the field calls is the order of
  // encoding and of the text form.
  static const records::RecordDescription<Inner> &description() {
    static const auto description = records::RecordDescription<Inner>("Inner", "test.Inner")
                                        .field("id", &Inner::id, records::kRequired)
                                        .field("count", &Inner::count);
    return description;
  }
};

// Holds one field of each kind the codec handles, each with a default, so that "{}" decodes to
// Sample{}.
struct Sample {
  std::string name = "n";
  bool flag = true;
  std::int16_t small = 0;
  long long big = 0;
  double ratio = 0.5;
  std::optional<std::string> note;
  std::vector<std::string> tags;
  // Keeps the JSON object's key order, so {"z":..,"a":..} prints z first, while sorted prints a
  // first because std::map orders its keys.
  records::OrderedMap<std::vector<std::string>> groups;
  std::map<std::string, int> sorted;
  std::vector<Inner> inners;
  std::optional<Inner> extra;
  std::vector<std::string> shaped;
  // Optional, so null can stay nullopt, and an engaged empty vector stays distinct from nullopt
  // through a round trip.
  std::optional<std::vector<std::string>> maybeShaped;

  friend bool operator==(const Sample &, const Sample &) = default;
  static const records::RecordDescription<Sample> &description() {
    static const auto description =
        records::RecordDescription<Sample>("Sample", "test.Sample")
            .field("name", &Sample::name)
            .field("flag", &Sample::flag)
            .field("small", &Sample::small)
            .field("big", &Sample::big)
            .field("ratio", &Sample::ratio)
            .field("note", &Sample::note)
            .field("tags", &Sample::tags)
            .field("groups", &Sample::groups)
            .field("sorted", &Sample::sorted)
            .field("inners", &Sample::inners)
            .field("extra", &Sample::extra)
            .field("shaped", &Sample::shaped, records::normalisedBy(&upperCaseToArray))
            .field("maybeShaped", &Sample::maybeShaped, records::normalisedBy(&upperCaseToArray));
    return description;
  }
};

// Two required fields around an optional one, so a decode that misses both shows how several
// missing keys are reported together.
struct Pair {
  std::string first;
  std::string second;
  std::string third;
  [[maybe_unused]] friend bool operator==(const Pair &, const Pair &) = default;
  static const records::RecordDescription<Pair> &description() {
    static const auto description = records::RecordDescription<Pair>("Pair", "test.Pair")
                                        .field("first", &Pair::first, records::kRequired)
                                        .field("second", &Pair::second)
                                        .field("third", &Pair::third, records::kRequired);
    return description;
  }
};

// strict rejects unknown keys and literals of the wrong type. prepared accepts them where the
// table and lenient tests below show it.
JsonSettings strict() { return cli::tools::defaultJson(); }
JsonSettings prepared() { return cli::tools::preparedJson(); }

// Returns the exception's message, or the marker "<no error>" when decoding succeeds, so a row
// that decodes unexpectedly fails as a readable string mismatch.
std::string decodeError(std::string_view text, const JsonSettings &settings) {
  try {
    records::fromJson<Sample>(text, settings);
  } catch (const JsonException &error) {
    return error.what();
  }
  return "<no error>";
}

TEST(RecordDescription, emptyObjectGivesDefaultsAndTextForm) {
  const Sample sample = records::fromJson<Sample>("{}", prepared());
  EXPECT_EQ(sample, Sample{});
  // Every field appears in declaration order: empty optionals as null, and empty containers as []
  // or {}.
  EXPECT_EQ(records::toString(sample), "Sample(name=n, flag=true, small=0, big=0, ratio=0.5, note=null, tags=[], "
                                       "groups={}, sorted={}, inners=[], extra=null, shaped=[], maybeShaped=null)");
}

TEST(RecordDescription, decodesEveryValueTypeAndTextFormShowsThem) {
  const Sample sample = records::fromJson<Sample>(
      R"({"name":"x","flag":false,"small":-7,"big":9000000000,"ratio":2,"note":"hi","tags":["a","b"],
          "groups":{"z":["1"],"a":[]},"sorted":{"z":1,"a":2},"inners":[{"id":"i"}],"extra":{"id":"e","count":0},
          "shaped":"s","maybeShaped":"m"})",
      prepared());
  // The integer literal 2 for ratio prints as 2.0, big needs more than 32 bits, and the inner
  // element without count takes 3.
  EXPECT_EQ(records::toString(sample),
            "Sample(name=x, flag=false, small=-7, big=9000000000, ratio=2.0, note=hi, tags=[a, b], "
            "groups={z=[1], a=[]}, sorted={a=2, z=1}, inners=[Inner(id=i, count=3)], extra=Inner(id=e, count=0), "
            "shaped=[s!], maybeShaped=[m!])");
}

TEST(RecordDescription, encodeOmitsDefaultsUnlessAskedAndKeepsDeclarationOrder) {
  Sample sample;
  sample.tags = {"t"};
  sample.name = "n"; // still the default
  sample.inners = {Inner{"i", 3}};
  sample.groups.set("b", {"x"});
  sample.groups.set("a", {});
  // name equals its default "n" and flag is still true, so both are left out. groups keeps the
  // insertion order b then a and writes the empty list a:[]. The inner element writes only id,
  // because 3 is count's default.
  EXPECT_EQ(records::toJson(sample, strict()), R"({"tags":["t"],"groups":{"b":["x"],"a":[]},"inners":[{"id":"i"}]})");

  JsonSettings withDefaults = strict();
  withDefaults.encodeDefaults = true;
  // With encodeDefaults, even the default count is written.
  EXPECT_EQ(records::toJson(Inner{}, withDefaults), R"({"id":"","count":3})");
  EXPECT_EQ(records::toJson(Inner{}, strict()), R"({"id":""})") << "a required field is always written";

  JsonSettings noNulls = withDefaults;
  noNulls.explicitNulls = false;
  // With explicitNulls on, empty optionals appear as null. With it off they are left out, so no
  // null appears anywhere.
  const std::string all = records::toJson(Sample{}, withDefaults);
  EXPECT_NE(all.find(R"("note":null)"), std::string::npos) << all;
  EXPECT_EQ(records::toJson(Sample{}, noNulls).find("null"), std::string::npos);
}

TEST(RecordDescription, roundTripsThroughItsEncoding) {
  Sample sample;
  sample.name = "";
  sample.flag = false;
  // The int16 minimum, empty strings and 1e300 check that extreme values survive text encoding
  // exactly.
  sample.small = -32768;
  sample.big = -1;
  sample.ratio = 1e300;
  sample.note = "";
  sample.tags = {"", "a b"};
  sample.groups.set("k", {"v", "w"});
  sample.sorted = {{"q", -4}};
  sample.inners = {Inner{"a", 0}, Inner{"b", 5}};
  sample.extra = Inner{"x", 3};
  sample.shaped = {"one", "two"};
  sample.maybeShaped = std::vector<std::string>{};
  // Each settings value must read back exactly what it wrote.
  for (const JsonSettings &settings : {strict(), prepared()}) {
    const std::string text = records::toJson(sample, settings);
    SCOPED_TRACE(text);
    EXPECT_EQ(records::fromJson<Sample>(text, settings), sample);
  }
}

TEST(RecordDescription, decodingErrorsNameThePathAndTheProblem) {
  struct Row {
    const char *text;
    JsonSettings settings;
    const char *expected;
  };
  // Paths join field names with dots and array indexes in brackets, so groups.k[1] is the second
  // element of list k under groups. Numbers that are out of range or fractional fail for int16.
  // Missing and unknown keys are reported with the serial name, not the struct name.
  const Row rows[] = {
      {R"([])", prepared(), "Unexpected JSON element: expected JSON object, found JSON array."},
      {R"({"name":null})", prepared(), "Unexpected JSON element at `name`: expected string, found null."},
      {R"({"name":12})", strict(), "Unexpected JSON element at `name`: expected string, found number 12."},
      {R"({"flag":"yes"})", prepared(), "Unexpected JSON element at `flag`: expected boolean, found string \"yes\"."},
      {R"({"flag":"TRUE"})", strict(), "Unexpected JSON element at `flag`: expected boolean, found string \"TRUE\"."},
      {R"({"small":40000})", prepared(),
       "Unexpected JSON element at `small`: expected 16-bit integer, found number 40000."},
      {R"({"small":1.5})", prepared(),
       "Unexpected JSON element at `small`: expected 16-bit integer, found number 1.5."},
      {R"({"tags":"a"})", prepared(), "Unexpected JSON element at `tags`: expected JSON array, found string \"a\"."},
      {R"({"tags":["a",{}]})", prepared(), "Unexpected JSON element at `tags[1]`: expected string, found JSON object."},
      {R"({"groups":{"k":[1,null]}})", prepared(),
       "Unexpected JSON element at `groups.k[1]`: expected string, found null."},
      {R"({"inners":[{"id":"a"},{"count":1}]})", prepared(),
       "Field 'id' is required for type with serial name 'test.Inner', but it was missing at `inners[1]`."},
      {R"({"other":1})", strict(), "Unknown key 'other' for type with serial name 'test.Sample' at `other`."},
      {R"({"shaped":null})", prepared(), "Unexpected JSON element at `shaped`: expected JSON array, found null."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(decodeError(row.text, row.settings), row.expected);
  }
}

TEST(RecordDescription, lenientSettingsAcceptLiteralsWhereTheyReadUnambiguously) {
  const Sample sample = records::fromJson<Sample>(
      R"({"name":12,"flag":"False","small":"-3","big":"12","ratio":"1.5","note":true,"other":{"x":[]}})", prepared());
  EXPECT_EQ(sample.name, "12");
  EXPECT_FALSE(sample.flag);
  EXPECT_EQ(sample.small, -3);
  EXPECT_EQ(sample.big, 12);
  EXPECT_DOUBLE_EQ(sample.ratio, 1.5);
  EXPECT_EQ(sample.note, "true");
}

TEST(RecordDescription, normaliserIsSkippedForNullIntoNullableField) {
  const Sample sample = records::fromJson<Sample>(R"({"maybeShaped":null})", prepared());
  EXPECT_EQ(sample.maybeShaped, std::nullopt);
  // An array is not primitive, so the normaliser returns it unchanged and no "!" is added.
  EXPECT_EQ(records::fromJson<Sample>(R"({"shaped":["a"]})", prepared()).shaped, std::vector<std::string>{"a"});
}

TEST(RecordDescription, missingRequiredFieldsAreAllNamedWithTheSerialName) {
  try {
    records::fromJson<Pair>(R"({"second":"x"})", prepared());
    FAIL() << "expected a missing-field error";
  } catch (const JsonException &error) {
    // Both missing keys appear in one plural message, in declaration order and without a path,
    // unlike the single-field message in the error table.
    EXPECT_STREQ(error.what(),
                 "Fields [first, third] are required for type with serial name 'test.Pair', but they were missing.");
  }
  // fields() exposes each field's key and required flag in declaration order.
  const std::vector<records::FieldInfo> fields = Pair::description().fields();
  ASSERT_EQ(fields.size(), 3U);
  EXPECT_TRUE(fields[0].required);
  EXPECT_FALSE(fields[1].required);
  EXPECT_EQ(fields[2].key, "third");
}

TEST(RecordDescription, hashFollowsFieldsInOrderWithMultiplier31) {
  // "a" hashes to 97, 3 to itself: 31 * 97 + 3.
  EXPECT_EQ(records::hashCode(Inner{"a", 3}), 31 * 97 + 3);
  EXPECT_EQ(records::hashCode(std::string("\xF0\x9F\x98\x80")), 31 * 0xD83D + 0xDE00); // one surrogate pair
  // A list starts from 1, so a single true gives 31 * 1 + 1231. A record starts from 0, so
  // Inner{"a", 3} gives (0 * 31 + 97) * 31 + 3.
  EXPECT_EQ(records::hashCode(std::vector<bool>{true}), 31 + 1231);
  EXPECT_EQ(records::hashCode(std::optional<int>{}), 0);
  // Defaults built in code and defaults decoded from "{}" must hash the same.
  EXPECT_EQ(records::hashCode(Sample{}), records::hashCode(records::fromJson<Sample>("{}", prepared())));
}

} // namespace record_description_test
