/*
 * Checks FoundFile, which pairs a shared MpFile with the UploadInput rule that matched it.
 * Equality and hashCode compare the file pointer by identity and the rule by value, and toString
 * nests both text forms.
 */
#include "cli/models/FoundFile.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace found_file_test {

using cli::config::UploadInput;
using cli::models::FoundFile;
using cli::platform::io::MpFile;

TEST(FoundFile, comparesTheFileByIdentityAndTheRuleByValue) {
  UploadInput rule;
  rule.pattern = "values/*.xml";
  const auto file = std::make_shared<const MpFile>("missing/strings.xml");
  const auto samePath = std::make_shared<const MpFile>("missing/strings.xml");
  EXPECT_EQ((FoundFile{file, rule}), (FoundFile{file, rule}));
  EXPECT_EQ((FoundFile{file, rule}).hashCode(), (FoundFile{file, rule}).hashCode());
  // Two MpFile objects with the same path still count as different files.
  EXPECT_NE((FoundFile{file, rule}), (FoundFile{samePath, rule}));
  UploadInput other = rule;
  other.lang = "de";
  EXPECT_NE((FoundFile{file, rule}), (FoundFile{file, other}));
}

TEST(FoundFile, textFormShowsFileAndRule) {
  UploadInput rule;
  rule.pattern = "p";
  // Untouched UploadInput fields print their defaults, so changing any default changes this
  // expected text.
  EXPECT_EQ((FoundFile{std::make_shared<const MpFile>("missing/a.xml"), rule}).toString(),
            "FoundFile(file=File(name='a.xml', path='missing/a.xml', isFile=false, isDirectory=false), "
            "data=UploadInput(appendId=0, type=null, features=null, conditions=[], lang=inherited, group=, "
            "buildType=, productFlavors=, module=, library=, path=, file=${autodetectFileWithFallback}, pattern=p, "
            "excludes=[], remap=null))");
}

} // namespace found_file_test
