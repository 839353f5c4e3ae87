/*
 * Checks how validation containers borrow child nodes instead of copying them.
 * validation::container builds a holder whose children come from the callback, here one array
 * whose object subtype holds a single boolean "flag". VObject::addFrom takes the children of a
 * node only when that node is a VObject, so an array or a boolean adds nothing. VArray::addFrom
 * takes the holder's children. The last check shows the message of an array that was given no
 * element kinds.
 */
#include "cli/config/validation/VContainer.hpp"

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VBool.hpp"
#include "cli/config/validation/VObject.hpp"
#include "cli/config/validation/Validation.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace v_container_test {

namespace validation = cli::config::validation;

TEST(VContainer, addFromSharesNodesAndTakesOnlyObjectChildren) {
  const auto holder = validation::container([](validation::VArray &array) {
    array.objSubtype([](validation::VObject &rule) { rule.boolean("flag", std::nullopt, "", ""); });
  });
  validation::VObject target("t", "", "");
  // The holder's first child is the object subtype, so its one child "flag" is added.
  target.addFrom(holder->children().front());
  ASSERT_EQ(target.children().size(), 1U);
  // Pointer equality proves that the target holds the very same node, not a copy.
  EXPECT_EQ(target.children().front().get(),
            std::static_pointer_cast<validation::VObject>(holder->children().front())->children().front().get());
  target.addFrom(std::make_shared<validation::VArray>("a", "", ""));
  // The cast sends the boolean through the base-pointer overload; a non-object still adds no
  // children.
  target.addFrom(std::static_pointer_cast<validation::VBase>(std::make_shared<validation::VBool>("b", false, "", "")));
  EXPECT_EQ(target.children().size(), 1U);
  validation::VArray items("i", "", "");
  items.addFrom(*holder);
  EXPECT_EQ(items.children().front(), holder->children().front());
  // With no element kinds, the type list in the message is empty, so it ends in "be .".
  EXPECT_EQ(validation::VArray("e", "", "").validate("", cli::tools::JSON("[1]"), true),
            "The element `e[0]` is required to be .");
}

} // namespace v_container_test
