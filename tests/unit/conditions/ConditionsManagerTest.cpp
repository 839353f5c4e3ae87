/*
 * Tests the evaluator of condition expressions of the form `[!~]name:arg,arg`. Arguments are
 * expanded by a `Transformer` before the named test runs on them. A registry holds the six tests.
 * Single expressions are checked for their results, argument-count errors and unknown names, and
 * prefix parsing is checked on its own. Groups of expressions are combined as an OR of ANDs, and
 * every expression is evaluated even after the result is known. A fuzz pass requires every failure
 * to be one of the program's own exceptions.
 */
#include "cli/conditions/ConditionsManager.hpp"

#include "cli/conditions/ConditionExceptions.hpp"
#include "cli/transforms/TransformExceptions.hpp"
#include "cli/transforms/Transformer.hpp"
#include "transforms/FuzzInputs.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace conditions_manager_test {

using cli::conditions::ConditionOperationFailedException;
using cli::conditions::ConditionsManager;
using cli::conditions::ConditionUnknownOperationException;
using cli::config::TransformationRule;
using cli::transforms::Transformer;

using Groups = std::vector<std::vector<std::string>>;

Transformer makeTransformer() {
  return Transformer({TransformationRule{"counted", "v", {"set:seen > counter"}}},
                     {{"lang", "de"}, {"flavors", "free debug"}, {"comma", "a,b"}, {"blank", " "}}, "download");
}

// A new transformer per expression keeps cache entries from one row out of the next.
bool evaluate(const std::string &expression) {
  Transformer transformer = makeTransformer();
  return ConditionsManager::evaluteExpression(transformer, expression);
}

TEST(ConditionsManager, registryHoldsSixTestsInOrder) {
  std::vector<std::string> names;
  for (const auto &operation : ConditionsManager::instance().operations()) {
    names.push_back(operation->exName());
  }
  // The order is that of the registry itself, not alphabetical.
  EXPECT_EQ(names, (std::vector<std::string>{"equals", "contains", "containsWord", "endsWith", "empty", "startsWith"}));
}

TEST(ConditionsManager, expressions) {
  struct Row {
    std::string expression;
    bool expected;
  };
  // The name ends at the first ":". Arguments split on "," and are trimmed, and `%comma%` and
  // commas coming from expanded values stay inside one argument. `equals` is true when every
  // argument is equal. `contains`, `startsWith` and `endsWith` test the second argument against
  // the first, so an empty first argument always matches. `containsWord` splits on single spaces,
  // so a double space holds an empty word. `!` negates, and `~` compares case-insensitively one
  // character at a time. Repeating a prefix does not toggle it, and names are case-insensitive.
  const Row rows[] = {
      {"equals:a,b,a", true},
      {"equals:a,b", false},
      {"equals:${lang},en,de", true},
      {"equals:a:b,a:b", true}, // later ":" belong to the arguments
      {"equals:a,b%comma%c", false},
      {"equals:b%comma%c,b%comma%c", true},
      {"equals:${comma},a%comma%b", true}, // a "," from a value stays inside its argument
      {"equals: a ,a", true},              // arguments are trimmed
      {"contains:ell,hello", true},
      {"contains:hello,ell", false},
      {"~contains:ELL,hello", true},
      {"contains:,abc", true},
      {"containsWord:debug,free debug", true},
      {"containsWord:deb,free debug", false},
      {"containsWord:,a  b", true},
      {"~containsWord:DEBUG,${flavors}", true},
      {"startsWith:values,values-de", true},
      {"endsWith:json,strings.json", true},
      {"startsWith:,abc", true},
      {"endsWith:abcd,bcd", false},
      {"empty:", true},
      {"empty:%space%", true},
      {"empty:${blank}", true},
      {"!empty:", false},
      {"~empty:", true},
      {"empty:x", false},
      {"!~equals:A,a", false},
      {"~!equals:A,a", false},
      {"!!~~equals:A,a", false},
      {"~equals:A,a", true},
      {"equals:A,a", false},
      {"!equals:A,a", true},
      {"Equals:x,x", true},
      {"STARTSWITH:x,xy", true},
      {"containsword:a,a", true},
      {"~equals:ÜBER,über", true},
      {"~equals:straße,STRASSE", false}, // character by character: lengths differ
      {"~startsWith:\u212A,k", true},    // Kelvin sign and k share their lower case
      {"~endsWith:Ö,xö", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expression);
    EXPECT_EQ(evaluate(row.expression), row.expected);
  }
}

// `equals` needs at least two arguments, `empty` exactly one and the other four exactly two. A
// name without ":" has no arguments, while "empty:" has one empty argument and a trailing comma
// adds another. The error names the test without prefixes but keeps the expression as written.
TEST(ConditionsManager, wrongArgumentCountsFailWithTheirReasons) {
  struct Row {
    std::string expression;
    std::string name;
    std::string reason;
  };
  const Row rows[] = {
      {"equals:a", "equals", "The expression expects at least 2 parameters."},
      {"equals", "equals", "The expression expects at least 2 parameters."},
      {"contains:a", "contains", "The expression expects 2 parameters."},
      {"~containsWord:a,b,c", "containsWord", "The expression expects 2 parameters."},
      {"endsWith", "endsWith", "The expression expects 2 parameters."},
      {"!startsWith:a,b,", "startsWith", "The expression expects 2 parameters."},
      {"empty:a,b", "empty", "The expression expects one parameter."},
      {"empty", "empty", "The expression expects one parameter."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expression);
    try {
      (void)evaluate(row.expression);
      ADD_FAILURE() << "expected a failure";
    } catch (const ConditionOperationFailedException &error) {
      EXPECT_EQ(error.name, row.name);
      EXPECT_EQ(error.expression, row.expression);
      EXPECT_EQ(error.reason, row.reason);
    }
  }
}

// Unknown names are trimmed and lower-cased but keep their prefixes. A space after `!` makes the
// whole "! equals" unknown, and `${...}` in the name is not expanded.
TEST(ConditionsManager, unknownNamesKeepTheirPrefixes) {
  struct Row {
    std::string expression;
    std::string name;
  };
  const Row rows[] = {{"! equals:a,b", "! equals"}, {"foo:a", "foo"}, {"!Foo:a", "!foo"}, {"", ""},
                      {"${op}:a,b", "${op}"},       {" ~X ", "~x"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expression);
    try {
      (void)evaluate(row.expression);
      ADD_FAILURE() << "expected a failure";
    } catch (const ConditionUnknownOperationException &error) {
      EXPECT_EQ(error.name, row.name);
    }
  }
}

// Arguments are expanded before the name is looked up, so an undefined variable fails first even
// though `foo` is unknown too.
TEST(ConditionsManager, argumentFailuresComeFirstAndPassThrough) {
  Transformer transformer = makeTransformer();
  try {
    (void)ConditionsManager::evaluteExpression(transformer, "foo:${missing}");
    ADD_FAILURE() << "expected a failure";
  } catch (const cli::transforms::TransformUnknownVariableException &error) {
    EXPECT_EQ(error.variable, "missing");
  }
}

// An empty list and an empty group are both true. One true group is enough, and within a group
// every expression must be true.
TEST(ConditionsManager, groupsAreAnOrOfAnds) {
  struct Row {
    Groups groups;
    bool expected;
  };
  const Row rows[] = {
      {{}, true},
      {{{}}, true},
      {{{}, {"equals:a,b"}}, true},
      {{{"equals:a,a", "equals:a,b"}, {"equals:x,x"}}, true},
      {{{"equals:a,a", "equals:a,b"}, {"equals:x,y"}}, false},
      {{{"equals:a,b"}}, false},
      {{{"equals:a,a", "~equals:A,a"}}, true},
  };
  for (std::size_t index = 0; index < std::size(rows); ++index) {
    SCOPED_TRACE("row " + std::to_string(index));
    Transformer transformer = makeTransformer();
    EXPECT_EQ(ConditionsManager::evalute(transformer, rows[index].groups), rows[index].expected);
  }
}

// Each row puts the unknown `foo` where a short-circuit would skip it, after a false expression in
// the same group and after a true group.
TEST(ConditionsManager, everyExpressionIsEvaluatedWithoutShortCut) {
  // A false expression inside a group and a true group before: the unknown name still fails the evaluation.
  for (const Groups &groups : {Groups{{"equals:a,b", "foo:x"}}, Groups{{"equals:a,a"}, {"foo:x"}}}) {
    Transformer transformer = makeTransformer();
    EXPECT_THROW((void)ConditionsManager::evalute(transformer, groups), ConditionUnknownOperationException);
  }
  // A later expression's arguments are expanded even when the outcome is decided, which leaves the rule's
  // targets behind in the transformer.
  Transformer transformer = makeTransformer();
  // The outcome is already true after the first group, yet `${counted}` in the second is still
  // expanded.
  EXPECT_TRUE(ConditionsManager::evalute(transformer, {{"equals:a,a"}, {"equals:${counted},x"}}));
  EXPECT_EQ(transformer.cache().at("counter"), "seen");
}

TEST(ConditionsManager, processPrependings) {
  using Prependings = ConditionsManager::Prependings;
  // The first flag is set by `!` and the second by `~`. Both prefixes are stripped in any order
  // and number, stopping at the first other character: a space ends them and stays in the name,
  // and a trailing `!` is part of the name.
  EXPECT_EQ(ConditionsManager::processPrependings("equals"), (Prependings{"equals", false, false}));
  EXPECT_EQ(ConditionsManager::processPrependings("!~equals"), (Prependings{"equals", true, true}));
  EXPECT_EQ(ConditionsManager::processPrependings("~~!!x"), (Prependings{"x", true, true}));
  EXPECT_EQ(ConditionsManager::processPrependings("! x"), (Prependings{" x", true, false}));
  EXPECT_EQ(ConditionsManager::processPrependings("a!"), (Prependings{"a!", false, false}));
  EXPECT_EQ(ConditionsManager::processPrependings(""), (Prependings{"", false, false}));
}

TEST(ConditionsManager, randomAndAdversarialInputsReturnOrFailWithTheProgramsExceptions) {
  // Each fuzz input is used at once as an expression, as a rule value, as a variable value and
  // inside argument lists.
  for (const std::string &input : fuzz::inputs(3000)) {
    SCOPED_TRACE(input.substr(0, 80));
    try {
      Transformer transformer({TransformationRule{"r", input, {}}}, {{"v", input}}, "download");
      (void)ConditionsManager::evalute(transformer, {{input}, {"~equals:" + input + ",${v}", "!~contains:" + input}});
    } catch (const cli::exceptions::ParlentoException &) {
      // An unknown expression, a wrong argument count or a failed reference: acceptable for arbitrary input.
    } catch (...) {
      // Any exception not derived from `ParlentoException`, including standard library ones, fails
      // the test.
      ADD_FAILURE() << "an exception that is not the program's own";
    }
  }
}

} // namespace conditions_manager_test
