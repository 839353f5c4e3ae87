/*
 * Checks the conversion section's defaults, its text form, and the shorthands it accepts for
 * excluded languages and actions.
 */
#include "cli/config/Conversion.hpp"

#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>

namespace conversion_test {

namespace records = cli::tools::records;
using cli::config::Conversion;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

Conversion decode(const char *text) { return records::fromJson<Conversion>(text, preparedJson()); }

TEST(Conversion, defaultsAndTextForm) {
  EXPECT_EQ(records::toString(decode("{}")), "Conversion(folder=., excludedLangs=[], actions=[])");
  EXPECT_EQ(records::toJson(decode("{}"), defaultJson()), "{}");
}

TEST(Conversion, acceptedShapes) {
  // A comma-separated string is split and trimmed, while array entries are kept as written, so "
  // de" keeps its space.
  EXPECT_EQ(decode(R"({"excludedLangs": "de, fr"})").excludedLangs, (std::vector<std::string>{"de", "fr"}));
  EXPECT_EQ(decode(R"({"excludedLangs": [" de"]})").excludedLangs, std::vector<std::string>{" de"});
  // A single action object is read as a one-element list, and encoding always writes the list
  // form.
  const Conversion single = decode(R"({"actions": {"type": "json", "output": "o"}})");
  ASSERT_EQ(single.actions.size(), 1U);
  EXPECT_EQ(single.actions.front().type, "json");
  EXPECT_EQ(decode(R"({"actions": [{"type": "a"}, {"type": "b"}]})").actions.size(), 2U);
  EXPECT_EQ(records::toJson(decode(R"({"folder": "c", "actions": {"type": "x"}})"), defaultJson()),
            R"({"folder":"c","actions":[{"type":"x"}]})");
}

} // namespace conversion_test
