// The entry points linked straight in: the same checks that the built
// Vrifax.dll must pass, here under the sanitizers on the host (an exact-size
// block per argument, so any read past the header's length is caught).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/unit/vrifax/EntryCases.h"
#include "tests/unit/vrifax/RandomTexts.h"
#include "tests/unit/vrifax/RuleCheck.h"
#include "vrifax/Exports.h"

namespace vrifax_test {
namespace {

// Each entry point of the list, by its name.
const EntryPoints kLinked = {
#define VRIFAX_TEST_LINKED(id, ordinal, entry, kind, fields, rule) entry,
    VRIFAX_CHECKS(VRIFAX_TEST_LINKED)
#undef VRIFAX_TEST_LINKED
};

TEST(LinkedEntryPoints, Verdicts) { ExpectEntryVerdicts(kLinked); }
TEST(LinkedEntryPoints, NullArguments) { ExpectNullArgumentsNotValid(kLinked); }
TEST(LinkedEntryPoints, ReadOnlyTheHeaderLength) { ExpectOnlyLengthRead(kLinked); }
TEST(LinkedEntryPoints, MalformedHeaders) { ExpectMalformedHeadersNotValid(kLinked); }
TEST(LinkedEntryPoints, ArgumentsUntouched) { ExpectArgumentsUntouched(kLinked); }
TEST(LinkedEntryPoints, AllSamples) { ExpectAllSamplesValid(kLinked); }

// Random texts with junk after the header's length: the entry point gives
// the verdict of the text alone (under the sanitizers on the host, any read
// past the exact-size block would also be caught).
TEST(LinkedEntryPoints, RandomTextsAreReadUpToTheirLength) {
  RandomTexts random(4242);
  int valid = 0;
  for (const CheckSamples& check : kCheckSamples) {
    const RuleCheck rule = vrifax::RuleOf(check.ordinal);
    for (int round = 0; round < 300; ++round) {
      const Sample& s = random.Pick(check.valid);
      const std::u16string first = random.Edit(s.first);
      const std::u16string second = random.Edit(s.second ? s.second : u"");
      const std::u16string junk = random.Edit(u"7");
      using Layout = CountedString::Layout;
      const CountedString a(first + junk, Layout{static_cast<std::int32_t>(first.size())});
      const CountedString b(second + junk, Layout{static_cast<std::int32_t>(second.size())});
      const bool verdict = Verdict(kLinked, check.ordinal, a.get(), b.get());
      EXPECT_EQ(verdict, rule(first, second)) << "'" << Narrow(first) << "' / '" << Narrow(second) << "'";
      valid += verdict ? 1 : 0;
    }
  }
  EXPECT_GT(valid, 100) << "the edits must leave valid texts in the mix";
}

}  // namespace
}  // namespace vrifax_test
