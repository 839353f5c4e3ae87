/*
 * Checks UploadFile encoding, decoding, text form and hashing. Under the default setting, only
 * members that differ from their defaults are written, in declaration order, and each text decodes
 * back to an equal entry; with defaults, all twelve members appear. Decoding an empty object gives
 * the defaults. Undeclared keys are refused by the default setting and skipped by the prepared
 * one, and equal entries hash alike.
 */
#include "cli/models/UploadFile.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace upload_file_test {

using tools::records::fromJson;
using tools::records::toJson;
using tools::records::toString;

TEST(UploadFile, bareEntryIsAnEmptyObjectWithoutDefaultsAndTwelveMembersWithThem) {
  EXPECT_EQ(toJson(UploadFile{}, tools::defaultJson()), "{}");
  // lang defaults to "inherited" while the other texts default to empty, and type, features and
  // remap default to null.
  EXPECT_EQ(toJson(UploadFile{}, tools::jsonWithDefaults()),
            R"({"appendId":0,"type":null,"features":null,"lang":"inherited","group":"","buildType":"",)"
            R"("productFlavors":"","module":"","library":"","path":"","file":"","remap":null})");
}

// Builds a default entry and lets the given function change it, so table rows can be written
// inline. Only captureless lambdas convert to this function pointer.
UploadFile make(void (*fill)(UploadFile &)) {
  UploadFile file;
  fill(file);
  return file;
}

TEST(UploadFile, writesOnlyTheMembersThatDifferFromTheirDefaultsInDeclarationOrder) {
  struct Row {
    const char *name;
    UploadFile file;
    const char *json;
  };
  const Row rows[] = {
      {"inherited language is left out", make([](UploadFile &f) { f.appendId = 1; }), R"({"appendId":1})"},
      {"a language is written", make([](UploadFile &f) { f.lang = "en"; }), R"({"lang":"en"})"},
      {"an empty feature list is written", make([](UploadFile &f) {
         f.type = "json";
         // An empty feature list differs from the null default, so [] is written.
         f.features.emplace();
       }),
       R"({"type":"json","features":[]})"},
      {"every field in order", make([](UploadFile &f) {
         f.appendId = 2;
         f.type = "android";
         f.features = std::vector<std::string>{"a"};
         f.lang = "de";
         f.group = "g";
         f.buildType = "debug";
         f.productFlavors = "free arm";
         f.module = "m";
         f.library = "l";
         f.path = "res";
         f.file = "strings.xml";
         // Inside the remap, members at their own defaults are left out too, so only type and
         // flatten appear.
         f.remap = UploadFile::Remap{"json", ".", {}, {}, {}};
       }),
       R"({"appendId":2,"type":"android","features":["a"],"lang":"de","group":"g","buildType":"debug",)"
       R"("productFlavors":"free arm","module":"m","library":"l","path":"res","file":"strings.xml",)"
       R"("remap":{"type":"json","flatten":"."}})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(toJson(row.file, tools::defaultJson()), row.json);
    EXPECT_EQ(fromJson<UploadFile>(row.json, tools::defaultJson()), row.file);
  }
}

TEST(UploadFile, decodesAnEmptyObjectToTheDefaultsAndRefusesUndeclaredKeysStrictly) {
  EXPECT_EQ(fromJson<UploadFile>("{}", tools::defaultJson()), UploadFile{});
  // The strict default setting refuses the undeclared key, while the prepared setting below skips
  // it and still reads lang.
  EXPECT_THROW(fromJson<UploadFile>(R"({"extra":1})", tools::defaultJson()), tools::json::JsonException);
  EXPECT_EQ(fromJson<UploadFile>(R"({"extra":1,"lang":"fr"})", tools::preparedJson()),
            make([](UploadFile &f) { f.lang = "fr"; }));
}

TEST(UploadFile, textFormListsEveryFieldWithTheRemapInItsOwnForm) {
  const UploadFile file = make([](UploadFile &f) {
    f.appendId = 3;
    f.type = "json";
    f.remap = UploadFile::Remap{"yaml", {}, {}, {}, {}};
  });
  // Every member is listed even at its default, and the remap is printed in its own Remap form.
  EXPECT_EQ(toString(file), "UploadFile(appendId=3, type=json, features=null, lang=inherited, group=, buildType=, "
                            "productFlavors=, module=, library=, path=, file=, remap=Remap(type=yaml, flatten=null, "
                            "nest=null, array=null, plural=null))");
}

TEST(UploadFile, equalEntriesHashAlike) {
  const UploadFile left = make([](UploadFile &f) {
    f.appendId = 1;
    f.type = "json";
    f.lang = "de";
  });
  UploadFile right = left;
  EXPECT_EQ(tools::records::hashCode(left), tools::records::hashCode(right));
  right.lang = "fr";
  EXPECT_NE(left, right);
}

} // namespace upload_file_test
} // namespace cli::models
