#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace cli::config::validation {

class VObject;
class VArray;

/// The path of an element as messages show it: the parts joined with ".", except that a part starting with "["
/// attaches directly; blank parts and "*" are left out; the result is trimmed.
std::string createPath(std::initializer_list<std::string_view> parts);

/// A model root: an object node with key "", configured by `configure`.
std::shared_ptr<VObject> root(const std::function<void(VObject &)> &configure);

/// A holder of subtype nodes that a model copies into several places; an array node with key "", never
/// validated by itself.
std::shared_ptr<VArray> container(const std::function<void(VArray &)> &configure);

} // namespace cli::config::validation
