/*
 * Tests that changeExtension replaces or adds an extension only on the last path segment, with '/'
 * and '\' both separating segments. A dot in a folder name is ignored, an empty extension leaves a
 * trailing dot, and a name that starts with a dot, such as ".env", is replaced whole.
 */
#include "cli/validations/ChangeExtension.hpp"

#include <gtest/gtest.h>

namespace cli::validations {
namespace change_extension_test {

TEST(ChangeExtension, replacesOnlyTheExtensionOfTheLastSegment) {
  struct Row {
    const char *target;
    const char *extension;
    const char *expected;
  };
  const Row rows[] = {
      {"a/b.xml", "json", "a/b.json"},
      {"a/b", "json", "a/b.json"},
      {"rel.2/strings", "json", "rel.2/strings.json"},
      {"res.main/strings", "json", "res.main/strings.json"},
      {"values/strings.xml", "json", "values/strings.json"},
      {"locale/de", "json", "locale/de.json"},
      {"a/b.xml", "", "a/b."},
      {"app.en.json", "po", "app.en.po"},
      {"dir\\sub.d\\name", "txt", "dir\\sub.d\\name.txt"},
      {".env", "json", ".json"},
      {"", "json", ".json"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(changeExtension(row.target, row.extension), row.expected);
  }
}

} // namespace change_extension_test
} // namespace cli::validations
