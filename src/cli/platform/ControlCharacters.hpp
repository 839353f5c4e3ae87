#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli::platform {

/// `text` as it may reach a terminal: every control character (C0 but tab and line feed, DEL, and C1, that is
/// U+0080 to U+009F or a byte 0x80 to 0x9F that is no part of well-formed UTF-8) is written as "\u" and four
/// lowercase hex digits of its value; everything else, malformed bytes outside that range too, stays as it is.
/// A sequence of `kept` (each non-empty and starting with a control character) that begins where a control
/// character stands passes unchanged, so the program's own colour codes keep working.
/// With GraphicRendition::Kept, every colour and style sequence (ESC "[", digits and semicolons, "m") passes too:
/// for text that was asked to come coloured; such a sequence can only colour text, never move, clear or retitle.
enum class GraphicRendition { Escaped, Kept };
std::string escapeControlCharacters(std::string_view text, std::span<const std::string_view> kept = {},
                                    GraphicRendition rendition = GraphicRendition::Escaped);

/// `name` (a path or another name from outside the program) as it stands inside a message: its tabs and line
/// feeds, which the console lets through as the program's own layout, written as "\u0009" and "\u000a", so that
/// the name stays on its line and cannot add one. Every other byte is kept; the console escapes the rest.
std::string inlineName(std::string_view name);

} // namespace cli::platform
