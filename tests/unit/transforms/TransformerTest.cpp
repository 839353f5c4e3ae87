/*
 * Unit tests pin down how Transformer expands ${name} references in a text from supplied variables
 * and named rules, where each rule runs a source template through a list of operations and keeps
 * its result in a cache. The cases cover what counts as a reference, the order in which operations
 * and their parameters are evaluated, targets that store an operation's result under another name,
 * and eager rules run during construction for one direction. They also cover the exceptions for
 * unknown names, failed operations, autodetect markers and cycles, the nesting bound, the size
 * bounds on single values and on the cache, and very long or random input.
 */
#include "cli/transforms/Transformer.hpp"

#include "cli/Printer.hpp"
#include "cli/transforms/TransformExceptions.hpp"
#include "transforms/FuzzInputs.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace transformer_test {

using cli::config::TransformationRule;
using cli::transforms::TransformAutodetectFailureException;
using cli::transforms::TransformCyclicReferenceException;
using cli::transforms::Transformer;
using cli::transforms::TransformOperationFailedException;
using cli::transforms::TransformUnknownOperationException;
using cli::transforms::TransformUnknownVariableException;

using Rules = std::vector<TransformationRule>;
using Variables = std::map<std::string, std::string>;

// Runs the action and requires that it throws Exception, then compares the member selected by the
// member pointer with the expected name; Field is deduced from that pointer. If nothing is thrown
// the test fails, and any other exception type is not caught here, so it escapes and gtest reports
// it.
template <class Exception, class Field>
void expectThrowsNaming(const std::function<void()> &action, Field Exception::*field, const std::string &expected) {
  try {
    action();
    ADD_FAILURE() << "expected an exception naming " << expected;
  } catch (const Exception &error) {
    EXPECT_EQ(error.*field, expected);
  }
}

TEST(Transformer, expandsReferencesAndLeavesOtherTextAlone) {
  // No rules, only variables; the direction string plays no part in these rows. The rows show that
  // an empty name or one holding '.', a space or ':' is left as written, while "x-y_1" shows that
  // letters, digits, '-' and '_' may form a name.
  Transformer transformer({}, {{"lang", "de"}, {"raw", "${lang}$1\\"}, {"x-y_1", "ok"}}, "download");
  struct Row {
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"values-${lang}/strings.xml", "values-de/strings.xml"},
      {"${lang}${lang}", "dede"},
      {"$${lang}", "$de"},
      {"${}", "${}"},
      {"${a.b}", "${a.b}"},
      {"${ lang}", "${ lang}"},
      {"${:x}", "${:x}"},
      {"$lang", "$lang"},
      {"${lang", "${lang"},
      {"${${lang}}", "${de}"},   // the inner reference is the match; the outer text stays
      {"${raw}", "${lang}$1\\"}, // a value is inserted literally and not expanded again
      {"${x-y_1}", "ok"},
      {"ü${lang}ö", "üdeö"},
      {"", ""},
  };
  // SCOPED_TRACE labels any failure with the row's input, so one failing row does not hide the
  // others.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(transformer.process(row.text), row.expected);
  }
}

TEST(Transformer, unknownVariableNamesTheMissingOneHoweverDeep) {
  // Rule a expands to ${b}, and b's source refers to the missing nope, so the exception names the
  // innermost missing variable rather than the rule that was asked for.
  Transformer transformer({{"a", "${b}", {}}, {"b", "x${nope}", {}}}, {}, "upload");
  expectThrowsNaming<TransformUnknownVariableException>([&] { transformer.process("${nope}"); },
                                                        &TransformUnknownVariableException::variable, "nope");
  expectThrowsNaming<TransformUnknownVariableException>([&] { transformer.process("${a}"); },
                                                        &TransformUnknownVariableException::variable, "nope");
}

TEST(Transformer, rulesApplyOperationsInOrderAndAreCached) {
  // Each rule is {name, source, operations}. Operation names match regardless of case (upperCase
  // and UPPERCASE), and of the two rules named base only the first is used. Trace: "strings.xml"
  // after substringBeforeLast:. gives "strings", after upperCase "STRINGS", and that value stays
  // in the cache under "base".
  Transformer transformer({{"base", "${file}", {"substringBeforeLast:.", "upperCase"}},
                           {"loud", "${file}", {"substringBeforeLast:.", "UPPERCASE"}},
                           {"plain", "${file}-${base}", {}},
                           {"base", "ignored", {}}},
                          {{"file", "strings.xml"}}, "upload");
  EXPECT_EQ(transformer.process("${base}"), "STRINGS");
  EXPECT_EQ(transformer.process("${loud}"), "STRINGS");
  EXPECT_EQ(transformer.process("${plain}"), "strings.xml-STRINGS");
  EXPECT_EQ(transformer.cache().at("base"), "STRINGS");
}

TEST(Transformer, ruleIsEvaluatedOnceAndPrintsOnce) {
  // %space% in the parameter decodes to a space, which gives the "Value: v" label checked below.
  Transformer transformer({{"shown", "v", {"print:Value:%space%"}}}, {}, "upload");
  // With wasBlank reset the printer puts one empty line before its text; the newline count of two
  // depends on that.
  cli::wasBlank = false;
  testing::internal::CaptureStdout();
  // The rule is referenced twice but printed once: the second reference takes the cached value
  // instead of running the operations again.
  EXPECT_EQ(transformer.process("${shown}/${shown}"), "v/v");
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2); // one empty line and one text line
  EXPECT_NE(output.find("Value: v"), std::string::npos);
}

TEST(Transformer, targetsStoreResultsWithoutChangingTheValue) {
  // An operation followed by "> name" stores its result under that name and leaves the rule's
  // value as it was. Trace: substringAfterLast:/ on "src/main/res" stores "res" as leaf, "set:en
  // >lang " stores "en" as lang (the target is trimmed), and only append:! changes the value, to
  // "src/main/res!".
  Transformer transformer({{"path", "${full}", {"substringAfterLast:/ > leaf", "set:en >lang ", "append:!"}},
                           {"usesLeaf", "${path}:${leaf}:${lang}", {}}},
                          {{"full", "src/main/res"}}, "upload");
  EXPECT_EQ(transformer.process("${usesLeaf}"), "src/main/res!:res:en");
  EXPECT_EQ(transformer.cache().at("leaf"), "res");

  // A supplied variable hides a stored target of the same name.
  Transformer hidden({{"path", "${full}", {"substringAfterLast:/ > leaf"}}}, {{"full", "a/b"}, {"leaf", "mine"}},
                     "upload");
  // The supplied leaf="mine" wins over the "b" that the operation stored under leaf.
  EXPECT_EQ(hidden.process("${path}-${leaf}"), "a/b-mine");
}

TEST(Transformer, targetSplitsAtFirstAndLastBracket) {
  // The target is after the first ">", the operation text before the last one: "set:a>b>c" stores "c" (the
  // operation text "set:a>b" carries the parameter "a>b") under the target "b>c".
  Transformer transformer({{"r", "v", {"set:a>b>c"}}}, {}, "upload");
  EXPECT_EQ(transformer.process("${r}"), "v");
  EXPECT_EQ(transformer.cache().at("b>c"), "a>b");
  // %bracket% decodes to '>' after the split, so it is appended literally and names no target.
  Transformer bracket({{"r", "v", {"append:%bracket%"}}}, {}, "upload");
  EXPECT_EQ(bracket.process("${r}"), "v>");
  // A '>' with nothing after it still splits off a target: the result "vx" is stored under the
  // empty name and the rule keeps "v".
  Transformer empty({{"r", "v", {"append:x >"}}}, {}, "upload");
  EXPECT_EQ(empty.process("${r}"), "v");
  EXPECT_EQ(empty.cache().at(""), "vx");
}

TEST(Transformer, parametersAreExpandedTrimmedAndDecoded) {
  // The three appends give "x,y" from the trimmed and decoded ${sfx}, the literal "${sfx}" from
  // %dollar%{sfx}, and "a,b" from ${comma}. The comma inside an inserted value is not a parameter
  // separator, while the literal "append:a,b" of the bad rule below is read as two parameters and
  // fails.
  Transformer transformer({{"r", "v", {"append:${sfx}", "append:%dollar%{sfx}", "append:${comma}"}}},
                          {{"sfx", "  x%comma%y "}, {"comma", "a,b"}}, "upload");
  // A value brought into a parameter is trimmed and decoded, and "%dollar%{x}" is not expanded.
  EXPECT_EQ(transformer.process("${r}"), "vx,y${sfx}a,b");
}

TEST(Transformer, operationFailuresAndUnknownOperations) {
  // bad passes two parameters to append; empty has an empty operation text; unknown and
  // unknownOnly use a name with no operation behind it.
  Transformer transformer({{"bad", "v", {"append:a,b"}},
                           {"empty", "v", {""}},
                           {"unknown", "v", {" Foo:${nope}"}},
                           {"unknownOnly", "v", {" Foo:x > t"}}},
                          {}, "upload");
  try {
    transformer.process("${bad}");
    ADD_FAILURE() << "expected a failure";
  } catch (const TransformOperationFailedException &error) {
    EXPECT_EQ(error.name, "append");
    EXPECT_EQ(error.operation, "append:a,b");
    EXPECT_EQ(error.reason, "The operation expects one parameter that cannot be empty.");
  }
  // An empty operation text is reported as an unknown operation with an empty name.
  expectThrowsNaming<TransformUnknownOperationException>([&] { transformer.process("${empty}"); },
                                                         &TransformUnknownOperationException::name, "");
  // Parameters are evaluated before the name is looked up.
  expectThrowsNaming<TransformUnknownVariableException>([&] { transformer.process("${unknown}"); },
                                                        &TransformUnknownVariableException::variable, "nope");
  // The reported name is trimmed and lower-cased, and the "> t" target does not take part in the
  // lookup.
  expectThrowsNaming<TransformUnknownOperationException>([&] { transformer.process("${unknownOnly}"); },
                                                         &TransformUnknownOperationException::name, "foo");
}

TEST(Transformer, autodetectMarkerFailsReferencesButNotRuleSources) {
  // lang holds the autodetect marker. A direct reference fails naming lang; fromSource reads the
  // marker but set:x replaces it, so the rule succeeds with "x"; keepsMarker keeps the marker as
  // its value and so fails under its own name; inParam fails on the marker inside its parameter,
  // naming lang.
  Transformer transformer(
      {{"fromSource", "${lang}", {"set:x"}}, {"keepsMarker", "${lang}", {}}, {"inParam", "v", {"append:${lang}"}}},
      {{"lang", ":autodetect-failed"}}, "upload");
  expectThrowsNaming<TransformAutodetectFailureException>([&] { transformer.process("a/${lang}"); },
                                                          &TransformAutodetectFailureException::variable, "lang");
  EXPECT_EQ(transformer.process("${fromSource}"), "x");
  expectThrowsNaming<TransformAutodetectFailureException>(
      [&] { transformer.process("${keepsMarker}"); }, &TransformAutodetectFailureException::variable, "keepsMarker");
  expectThrowsNaming<TransformAutodetectFailureException>([&] { transformer.process("${inParam}"); },
                                                          &TransformAutodetectFailureException::variable, "lang");
}

TEST(Transformer, cyclesNameTheRootVariable) {
  // Rules a and b refer to each other, c leads into that loop, and self refers to itself. The
  // exception names the variable the text asked for: "${c}" runs c, a, b, a and reports c, not a.
  const Rules rules{{"a", "${b}", {}}, {"b", "${a}", {}}, {"c", "${a}", {}}, {"self", "${self}", {}}};
  struct Row {
    std::string text;
    std::string root;
  };
  const Row rows[] = {{"${a}", "a"}, {"${b}", "b"}, {"${c}", "c"}, {"${self}", "self"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // A fresh transformer for each row, so no row sees values cached by an earlier one.
    Transformer transformer(rules, {}, "upload");
    expectThrowsNaming<TransformCyclicReferenceException>([&] { transformer.process(row.text); },
                                                          &TransformCyclicReferenceException::variable, row.root);
    // The chain is empty again afterwards: an unrelated expansion still works.
    EXPECT_EQ(transformer.process("ok"), "ok");
  }
}

TEST(Transformer, cycleThroughAnOperationParameterEnds) {
  // Each of these would restart an evaluation that is still in progress, for ever.
  struct Row {
    Rules rules;
    std::string text;
    std::string root;
  };
  // Row three runs c, then a, whose replace parameter reads b, whose prepend parameter reads c
  // again, so c is reported. Row four shows that a parameter reading its own rule is a cycle even
  // when the operation's result goes to a target.
  const Row rows[] = {
      {{{"a", "x", {"append:${a}"}}}, "${a}", "a"},
      {{{"a", "x", {"append:${b}"}}, {"b", "${a}", {}}}, "${a}", "a"},
      {{{"c", "${a}", {}}, {"a", "x", {"replace:x,${b}"}}, {"b", "y", {"prepend:${c}"}}}, "${c}", "c"},
      {{{"a", "x", {"set:${a} > t"}}}, "${a}", "a"},
  };
  for (std::size_t index = 0; index < std::size(rows); ++index) {
    const Row &row = rows[index];
    SCOPED_TRACE("row " + std::to_string(index));
    Transformer transformer(row.rules, {}, "upload");
    expectThrowsNaming<TransformCyclicReferenceException>([&] { transformer.process(row.text); },
                                                          &TransformCyclicReferenceException::variable, row.root);
  }
  // A parameter may still read what an operation of the same rule stored before it.
  Transformer stored({{"a", "x", {"set:v > a", "append:${a}"}}}, {}, "upload");
  // set:v > a stores "v" under a and leaves the value "x"; append:${a} then reads the stored "v",
  // so the result is "xv" and no cycle is reported.
  EXPECT_EQ(stored.process("${a}"), "xv");
  // Inside a parameter a cycle of its own is reported from the parameter's reference, as at the top level.
  Transformer inner({{"a", "x", {"append:${b}"}}, {"b", "${d}", {}}, {"d", "${b}", {}}}, {}, "upload");
  expectThrowsNaming<TransformCyclicReferenceException>([&] { inner.process("${a}"); },
                                                        &TransformCyclicReferenceException::variable, "b");
}

TEST(Transformer, eagerRulesRunAtConstructionForTheirDirection) {
  // A leading ':' marks an eager rule run at construction; ":upload:" and ":download:" limit it to
  // that direction, while ":both" runs for any direction, including "sideways".
  const Rules rules{{":upload:up", "u", {"set:u > seenUp"}},
                    {":download:down", "d", {"set:d > seenDown"}},
                    {":both", "b", {"set:b > seenBoth"}},
                    {"uses", "${seenBoth}", {}}};
  Transformer download(rules, {}, "download");
  EXPECT_EQ(download.cache().count("seenUp"), 0U);
  EXPECT_EQ(download.cache().at("seenDown"), "d");
  // seenBoth was stored by the eager rule during construction, so uses reads it without running
  // anything else.
  EXPECT_EQ(download.process("${uses}"), "b");
  // An eager rule's own value is cached under its full name, colon included.
  EXPECT_EQ(download.cache().at(":both"), "b");

  Transformer upload(rules, {}, "upload");
  EXPECT_EQ(upload.cache().at("seenUp"), "u");
  EXPECT_EQ(upload.cache().count("seenDown"), 0U);

  Transformer other(rules, {}, "sideways");
  EXPECT_EQ(other.cache().count("seenUp") + other.cache().count("seenDown"), 0U);
  EXPECT_EQ(other.cache().at("seenBoth"), "b");
}

TEST(Transformer, eagerRulesRunInOrderAndAFailureStopsConstruction) {
  cli::wasBlank = false;
  testing::internal::CaptureStdout();
  // Eager rules run in the order they are listed, not sorted by name, so SECOND is printed before
  // FIRST.
  Transformer ordered({{":second", "SECOND", {"print"}}, {":first", "FIRST", {"print"}}}, {}, "upload");
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_NE(output.find("FIRST"), std::string::npos);
  // If SECOND were missing, find would return npos, the largest value, and the comparison would
  // fail as well.
  EXPECT_LT(output.find("SECOND"), output.find("FIRST"));

  // A failure in an eager rule escapes from the constructor, so no transformer is built.
  expectThrowsNaming<TransformUnknownVariableException>(
      [] {
        Transformer failing({{":bad", "${missing}", {}}}, {}, "upload");
      },
      &TransformUnknownVariableException::variable, "missing");
}

TEST(Transformer, ruleWithoutOperationsYieldsItsSourceAndFirstRuleWins) {
  // Without operations the rule's value is its expanded source; the second rule named r is never
  // used.
  Transformer transformer({{"r", "a-${v}", {}}, {"r", "other", {}}}, {{"v", "1"}}, "upload");
  EXPECT_EQ(transformer.process("${r}"), "a-1");
  // get returns the value cached by the process call above.
  EXPECT_EQ(transformer.get("r"), "a-1");
}

TEST(Transformer, longInputIsScannedWithoutDeepRecursion) {
  Transformer transformer({}, {{"x", "y"}}, "upload");
  // Two million '$' with no '{' after them contain no reference and come back unchanged.
  const std::string open(2'000'000, '$');
  EXPECT_EQ(transformer.process(open), open);
  std::string runs;
  for (int i = 0; i < 200'000; ++i) {
    runs += "${";
  }
  // Only the final "${x}" is a reference; the 200,000 "${" before it stay as text. Trace: for two
  // runs the input "${${x}" becomes "${y".
  EXPECT_EQ(transformer.process(runs + "x}"), runs.substr(0, runs.size() - 2) + "y");
  const std::string longName = "${" + std::string(1'000'000, 'a');
  // An opening "${" with no closing brace after a million letters is kept as written.
  EXPECT_EQ(transformer.process(longName), longName);
  std::string many;
  for (int i = 0; i < 100'000; ++i) {
    many += "${x}";
  }
  // A hundred thousand references in a row each give one 'y'.
  EXPECT_EQ(transformer.process(many), std::string(100'000, 'y'));
}

TEST(Transformer, randomAndAdversarialInputsReturnOrFailWithTheProgramsExceptions) {
  // Each input is used as a rule name, source, operation text and parameter, and as the value of
  // v, in both an eager and a lazy rule.
  for (const std::string &input : fuzz::inputs(3000)) {
    SCOPED_TRACE(input.substr(0, 80));
    try {
      Transformer transformer({{input, "${v}" + input, {input, "append:" + input}},
                               {"r", input, {"replace:" + input + ",x", "detectLang:android", "formatLang:" + input}},
                               {":eager", input, {input}}},
                              {{"v", input}}, "upload");
      (void)transformer.process(input);
      (void)transformer.process("${r}");
    } catch (const cli::exceptions::ParlentoException &) {
      // One of the transformation failures: an acceptable outcome for arbitrary input.
    } catch (...) {
      ADD_FAILURE() << "an exception that is not the program's own";
    }
  }
}

// numbered("r", 3) gives "r3".
std::string numbered(const std::string &prefix, std::size_t index) { return prefix + std::to_string(index); }

// count rules r0, r1, ...; rule i refers to rule i + 1 through `link` ("${r<i+1>}" or an "append:" of it), the
// last one to r0 (a cycle) or to nothing (a chain).
Rules referenceRing(std::size_t count, bool throughParameter, bool closed) {
  Rules rules;
  rules.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    const bool last = index + 1 == count;
    // Example: with count 3 and closed, r0 holds ${r1}, r1 holds ${r2} and r2 holds ${r0}; when
    // not closed, r2 holds "end" and the chain stops there.
    const std::string next = "${" + numbered("r", last ? 0 : index + 1) + "}";
    if (last && !closed) {
      rules.push_back({numbered("r", index), "end", {}});
    } else if (throughParameter) {
      rules.push_back({numbered("r", index), "x", {"append:" + next}});
    } else {
      rules.push_back({numbered("r", index), next, {}});
    }
  }
  return rules;
}

TEST(Transformer, referencesNestedBeyondTheBoundEndAsACycleNamingTheOutermostVariable) {
  // Each of these once overflowed the stack; they must end like any other cycle.
  struct Row {
    std::string label;
    Rules rules;
  };
  const Row rows[] = {
      {"cycle of 30000 sources", referenceRing(30'000, false, true)},
      {"cycle of 10000 parameters", referenceRing(10'000, true, true)},
      {"chain of 30000 sources", referenceRing(30'000, false, false)},
      {"chain of 10000 parameters", referenceRing(10'000, true, false)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    Transformer transformer(row.rules, {}, "download");
    expectThrowsNaming<TransformCyclicReferenceException>([&] { transformer.process("out/${r0}"); },
                                                          &TransformCyclicReferenceException::variable, "r0");
    // After the failure the transformer still expands new text.
    EXPECT_EQ(transformer.process("ok"), "ok");
  }
  // An eager rule at the head of a long cycle fails the construction the same way.
  Rules eager = referenceRing(5'000, false, true);
  // The eager rule is appended after the ring, so the error names ":start" rather than r0.
  eager.push_back({":start", "${r0}", {}});
  expectThrowsNaming<TransformCyclicReferenceException>([&] { Transformer failing(eager, {}, "download"); },
                                                        &TransformCyclicReferenceException::variable, ":start");
}

TEST(Transformer, chainsWithinTheNestingBoundStillResolve) {
  // kMaxNesting is taken from the class, so these cases follow whatever bound it sets.
  const std::size_t bound = Transformer::kMaxNesting;
  Transformer sources(referenceRing(bound, false, false), {}, "upload");
  EXPECT_EQ(sources.process("${r0}"), "end");
  Transformer parameters(referenceRing(bound, true, false), {}, "upload");
  // r0 to r(bound-2) each append the next rule's value to "x" and the last holds "end". With bound
  // 3: r2 is "end", r1 is "xend", r0 is "xxend", that is bound - 1 x's before "end".
  EXPECT_EQ(parameters.process("${r0}"), std::string(bound - 1, 'x') + "end");
  Transformer tooDeep(referenceRing(bound + 1, false, false), {}, "upload");
  // One rule more than the bound is reported as a cycle even though it is a chain.
  EXPECT_THROW(tooDeep.process("${r0}"), TransformCyclicReferenceException);
}

TEST(Transformer, aValueLongerThanOneMebibyteFailsNamingTheRule) {
  // a0 has 2 bytes and every further rule doubles it: a19 holds exactly 1 MiB, a20 would hold 2 MiB. Forty such
  // rules once grew without end.
  Rules doubling{{"a0", "ab", {}}};
  Rules appending{{"a0", "ab", {}}};
  for (std::size_t index = 1; index < 40; ++index) {
    const std::string previous = "${" + numbered("a", index - 1) + "}";
    // a(i) is a(i-1) written twice, either in its source or by an append, so its length is 2^(i+1)
    // bytes.
    doubling.push_back({numbered("a", index), previous + previous, {}});
    appending.push_back({numbered("a", index), previous, {"append:" + previous}});
  }
  // half has 2^19 bytes, 512 KiB, so two copies fit in 1 MiB and three do not.
  const std::string half(std::size_t{1} << 19, 'v');
  const Variables variables{{"v", half}};
  struct Row {
    std::string label;
    Rules rules;
    std::string text;
    std::string operation;
    std::string reason;
  };
  const Row rows[] = {
      {"doubling sources", doubling, "${a39}", "${a19}${a19}", "The value of `a20` would be longer than 1 MiB."},
      {"appending operations", appending, "${a39}", "append:${a19}", "The value of `a20` would be longer than 1 MiB."},
      {"replacement",
       {{"r", "${v}", {"replace:v,${v}"}}},
       "${r}",
       "replace:v,${v}",
       "The result would be longer than 1 MiB."},
      {"parameter",
       {{"r", "x", {"append:${v}${v}${v}"}}},
       "${r}",
       "${v}${v}${v}",
       "A parameter of `r` would be longer than 1 MiB."},
      {"template", {}, "${v}${v}${v}", "${v}${v}${v}", "The expanded text would be longer than 1 MiB."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    Transformer transformer(row.rules, variables, "download");
    try {
      (void)transformer.process(row.text);
      ADD_FAILURE() << "no exception";
    } catch (const TransformOperationFailedException &error) {
      EXPECT_EQ(error.operation, row.operation);
      EXPECT_EQ(error.reason, row.reason);
    }
  }
  // Up to the bound every value is kept whole.
  Transformer transformer(doubling, variables, "download");
  // a19 has exactly 2^20 bytes and passes, so a value of exactly 1 MiB is within the bound.
  EXPECT_EQ(transformer.process("${a19}").size(), std::size_t{1} << 20);
  EXPECT_EQ(transformer.process("${v}${v}"), half + half);
  Transformer replacing({{"r", "${v}", {"replace:v,ww"}}}, variables, "download");
  // Replacing each 'v' with "ww" turns 2^19 bytes into exactly 2^20, the largest result still
  // allowed.
  EXPECT_EQ(replacing.process("${r}"), std::string(std::size_t{1} << 20, 'w'));
}

TEST(Transformer, theCachedValuesTogetherStayWithinTheirBound) {
  // Every value alone is within 1 MiB, but dozens of them kept at once would not be: eager rules and stored
  // targets each stay in the cache.
  const Variables variables{{"v", std::string(std::size_t{1} << 20, 'v')}};
  // fitting is the number of whole 1 MiB values that kMaxCachedBytes can hold; the loops below add
  // one more than that.
  const std::size_t fitting = Transformer::kMaxCachedBytes >> 20;
  Rules eager;
  Rules targets{{"t", "${v}", {}}};
  for (std::size_t index = 0; index <= fitting; ++index) {
    eager.push_back({numbered(":e", index), "${v}", {}});
    // Removing the prefix "x" from a value of 'v's leaves it as it is, and "> t<i>" stores a 1 MiB
    // copy under each target t<i>.
    targets.front().operations.push_back("removePrefix:x>" + numbered("t", index));
  }
  try {
    // The construction fails at the first eager rule that no longer fits, and the reported
    // operation is that rule's source, "${v}".
    Transformer failing(eager, variables, "upload");
    ADD_FAILURE() << "no exception";
  } catch (const TransformOperationFailedException &error) {
    EXPECT_EQ(error.operation, "${v}");
    EXPECT_EQ(error.reason,
              "The values of the rules would take more than 16 MiB together with `" + numbered(":e", fitting) + "`.");
  }
  Transformer transformer(targets, variables, "upload");
  try {
    (void)transformer.process("${t}");
    ADD_FAILURE() << "no exception";
  } catch (const TransformOperationFailedException &error) {
    // The reported operation is the text before '>', without the target part.
    EXPECT_EQ(error.operation, "removePrefix:x");
    EXPECT_EQ(error.reason,
              "The values of the rules would take more than 16 MiB together with `" + numbered("t", fitting) + "`.");
  }
}

} // namespace transformer_test
