// Reads any bytes as JSON, strictly and leniently. Besides crashes and sanitizer reports it checks that
// lenient reading accepts everything strict reading does, with the same tree; that the text written from a
// tree reads back as that tree, compact and indented; and that the depth limit refuses exactly the trees
// nested deeper than it.
#include "FuzzCheck.hpp"
#include "cli/tools/json/JsonException.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace cli::tools::json;

namespace {

constexpr std::size_t kSmallDepth = 4;

std::optional<JsonElement> tryParse(std::string_view text, JsonSyntax syntax, std::size_t maxDepth) {
  try {
    return JsonReader::parse(text, {.syntax = syntax, .maxDepth = maxDepth});
  } catch (const JsonException &) {
    return std::nullopt;
  }
}

// Nesting of arrays and objects: 0 for a primitive or null.
std::size_t depthOf(const JsonElement &element) {
  std::size_t deepest = 0;
  if (element.isArray()) {
    for (const JsonElement &item : element.items()) {
      deepest = std::max(deepest, depthOf(item));
    }
    return deepest + 1;
  }
  if (element.isObject()) {
    for (const auto &member : element.members()) {
      deepest = std::max(deepest, depthOf(member.second));
    }
    return deepest + 1;
  }
  return 0;
}

// Every accessor of every primitive, for the number and boolean conversions.
void touchPrimitives(const JsonElement &element) {
  if (element.isArray()) {
    for (const JsonElement &item : element.items()) {
      touchPrimitives(item);
    }
  } else if (element.isObject()) {
    FUZZ_CHECK(element.object().size() == element.members().size());
    for (const auto &member : element.members()) {
      FUZZ_CHECK(element.get(member.first) == &member.second);
      touchPrimitives(member.second);
    }
  } else if (element.isPrimitive()) {
    (void)element.asBool();
    (void)element.asInt();
    (void)element.asLong();
    (void)element.asDouble();
    if (element.isNumber()) {
      FUZZ_CHECK(isJsonNumberLiteral(element.content()));
    }
  }
}

void checkRoundTrip(const JsonElement &tree) {
  for (const JsonLayout layout : {JsonLayout::Compact, JsonLayout::Pretty}) {
    const std::string text = JsonWriter::write(tree, layout);
    const std::optional<JsonElement> again = tryParse(text, JsonSyntax::Strict, kDefaultMaxDepth);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == tree);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);

  const std::optional<JsonElement> strict = tryParse(text, JsonSyntax::Strict, kDefaultMaxDepth);
  const std::optional<JsonElement> lenient = tryParse(text, JsonSyntax::Lenient, kDefaultMaxDepth);
  if (strict) {
    FUZZ_CHECK(lenient.has_value());
    FUZZ_CHECK(*lenient == *strict);
  }
  if (lenient) {
    touchPrimitives(*lenient);
    checkRoundTrip(*lenient);
    const std::optional<JsonElement> shallow = tryParse(text, JsonSyntax::Lenient, kSmallDepth);
    FUZZ_CHECK(shallow.has_value() == (depthOf(*lenient) <= kSmallDepth));
  }
  return 0;
}
