/*
 * Tests decodeLang, which splits a language code into language, region and script, and
 * convertLang, which renders those parts through one of four templates. The decode rows pin case
 * normalisation, the accepted separators and the part lengths, and the failure rows pin the exact
 * message. The convert rows pin how blank parts pick a template and the order in which
 * placeholders are replaced.
 */
#include "cli/tools/Languages.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace languages_test {

using cli::tools::convertLang;
using cli::tools::DecodeLang;
using cli::tools::decodeLang;

TEST(DecodeLang, splitsCodesIntoParts) {
  struct Row {
    std::string code;
    DecodeLang expected;
  };
  // The language is lowercased, the region uppercased and the script title-cased; '_', '-' and '#'
  // all separate parts, and a part's kind follows its shape rather than its position, so in
  // "sr#LATN#rs" the second part is the script.
  const Row rows[] = {
      {"EN", {"en", "", ""}},
      {"pt_br", {"pt", "BR", ""}},
      {"zh-hant", {"zh", "", "Hant"}},
      {"sr#LATN#rs", {"sr", "RS", "Latn"}},
      {"sr-RS-Latn", {"sr", "RS", "Latn"}},
      {"es-419", {"es", "419", ""}},
      {"en-US-Latn-private", {"en", "US", "Latn"}}, // parts from the fourth on are ignored
      {"", {"", "", ""}},
      {"-US", {"", "US", ""}},
      {"english", {"english", "", ""}},
      {"de-ÄÖ", {"de", "ÄÖ", ""}}, // lengths count characters, not bytes
      {"xx-1abc", {"xx", "", "1abc"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(decodeLang(row.code), row.expected);
  }
}

// Each code breaks the part rules in its own way (a part too long or too short, an empty part, a
// second part of one kind), and the message quotes the code exactly as it was passed.
TEST(DecodeLang, rejectsBadPartsNamingTheCodeAsGiven) {
  // "en-US-x-private" fails at its third part "x"; parts from the fourth on are ignored only after that.
  for (const std::string code :
       {"en-USA-GB", "en-Latn-Cyrl", "en-u", "en--US", "en-US-", "en_abcde", "de-ÄÖÜÄÖ", "en-US-x-private"}) {
    SCOPED_TRACE(code);
    try {
      (void)decodeLang(code);
      FAIL() << "expected a failure";
    } catch (const std::invalid_argument &error) {
      EXPECT_EQ(std::string(error.what()), "Invalid language code `" + code + "`.");
    }
  }
}

TEST(DecodeLang, textFormEqualityAndHash) {
  const DecodeLang value{"zh", "TW", "Hant"};
  EXPECT_EQ(toString(value), "DecodeLang(language=zh, region=TW, script=Hant)");
  EXPECT_EQ(toString(DecodeLang{}), "DecodeLang(language=, region=, script=)");
  EXPECT_NE(value, (DecodeLang{"zh", "TW", ""}));
  // Three values are inserted but two are equal, so the hash and operator== must agree for the set
  // to end up with 2 elements.
  const std::unordered_set<DecodeLang> set{value, DecodeLang{"zh", "TW", "Hant"}, DecodeLang{"zh", "", "Hant"}};
  EXPECT_EQ(set.size(), 2U);
}

TEST(ConvertLang, picksTemplateByBlankParts) {
  struct Row {
    std::string region;
    std::string script;
    std::string expected;
  };
  // A region or script made only of whitespace, a no-break space included, counts as blank and
  // picks the shorter template; "EN", "us" and "LATN" come out as "en", "US" and "Latn".
  const Row rows[] = {
      {"us", "LATN", "en-Latn-US"}, {"us", "", "en-US"}, {"", "LATN", "en-Latn"}, {"", "", "en"}, {" \t", "", "en"},
      {"us", "\u00A0", "en-US"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.region + "/" + row.script);
    EXPECT_EQ(convertLang("EN", row.region, row.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR"), row.expected);
  }
}

TEST(ConvertLang, fillsOtherTemplateShapes) {
  EXPECT_EQ(convertLang("en", "us", "", "b+LL", "b+LL+RR", "b+LL+SCRP", "b+LL+SCRP+RR"), "b+en+US");
  EXPECT_EQ(convertLang("en", "us", "", "LL", "LL-rRR", "LL-SCRP", "LL-SCRP-RR"), "en-rUS");
  EXPECT_EQ(convertLang("sr", "rs", "latn", "LL", "LL_RR", "LL-SCRP", "LL-SCRP_RR"), "sr-Latn_RS");
  EXPECT_EQ(convertLang("", "", "", "LL-x", "", "", ""), "-x"); // a blank language is still used
  EXPECT_EQ(convertLang("de", "", "", "fixed", "", "", ""), "fixed");
  // Each replacement works on the text the previous one produced.
  EXPECT_EQ(convertLang("de", "scrp", "", "", "RR", "", ""), ""); // "RR" -> "SCRP" -> the empty script
  // Placeholders are replaced language first, then region, then script: "RR.SCRP" has no LL,
  // becomes "LL.SCRP" once the region "ll" is put in uppercase, and the script step then gives
  // "LL.Abcd".
  EXPECT_EQ(convertLang("de", "ll", "abcd", "", "", "", "RR.SCRP"), "LL.Abcd");
}

} // namespace languages_test
