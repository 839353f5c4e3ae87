/*
 * Checks that OutputFile equality and hashing compare the shared MpFile by pointer identity and
 * the UploadFile entry by value. It also pins the text form, which nests the text forms of the
 * file and the entry.
 */
#include "cli/models/OutputFile.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace cli::models {
namespace output_file_test {

using platform::io::MpFile;

// Builds an entry that differs from the default only in appendId and the given language.
UploadFile entry(const char *lang) {
  UploadFile data;
  data.appendId = 1;
  data.lang = lang;
  return data;
}

TEST(OutputFile, comparesTheFileByIdentityAndTheEntryByValue) {
  const auto file = std::make_shared<const MpFile>("res/values/strings.xml");
  const auto samePath = std::make_shared<const MpFile>("res/values/strings.xml");
  const OutputFile first{file, entry("de")};

  EXPECT_EQ(first, (OutputFile{file, entry("de")}));
  EXPECT_EQ(first.hash(), (OutputFile{file, entry("de")}).hash());
  // The path is the same but the MpFile object is separate, so the outputs compare unequal.
  EXPECT_NE(first, (OutputFile{samePath, entry("de")}));
  EXPECT_NE(first, (OutputFile{file, entry("fr")}));
}

TEST(OutputFile, textFormShowsTheFileAndTheEntry) {
  const OutputFile output{std::make_shared<const MpFile>("missing-dir/x.json"), entry("de")};
  // The entry part lists every UploadFile field, with an empty text for unset strings and null for
  // unset optionals.
  EXPECT_EQ(output.toString(),
            "OutputFile(file=File(name='x.json', path='missing-dir/x.json', isFile=false, isDirectory=false), "
            "data=UploadFile(appendId=1, type=null, features=null, lang=de, group=, buildType=, productFlavors=, "
            "module=, library=, path=, file=, remap=null))");
}

} // namespace output_file_test
} // namespace cli::models
