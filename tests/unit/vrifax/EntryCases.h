// Checks of the check library's entry points that hold whether they are
// linked in (host and Windows unit tests) or looked up by ordinal in the
// built Vrifax.dll: verdicts through real counted strings, null arguments,
// the header's length as the only extent of the text, malformed headers and
// arguments left untouched.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "checklib/VrifaxApi.h"
#include "tests/unit/vrifax/CountedString.h"
#include "tests/unit/vrifax/Samples.h"

namespace vrifax_test {

// The signature of an entry point that takes this many text arguments.
template <int Fields>
using EntryFunction = std::conditional_t<Fields == 2, TCheckTwo, TCheckOne>;

// The entry points under test, one member per row of the list of entry
// points (checklib/CheckEntryPoints.h), in its order and named as in
// CheckOrdinal: e.INN(text), e.CorrAccount(account, bik).
struct EntryPoints {
#define VRIFAX_TEST_MEMBER(id, ordinal, entry, kind, fields, rule) EntryFunction<fields> id;
  VRIFAX_CHECKS(VRIFAX_TEST_MEMBER)
#undef VRIFAX_TEST_MEMBER
};

inline bool Call(TCheckOne one, const char16_t* first, const char16_t*) { return one(first) != 0; }
inline bool Call(TCheckTwo two, const char16_t* first, const char16_t* second) {
  return two(first, second) != 0;
}

// Returns the verdict of the entry point with this ordinal on the texts (the
// second is not passed to a one-field check).
inline bool Verdict(const EntryPoints& e, CheckOrdinal check, const char16_t* first,
                    const char16_t* second) {
#define VRIFAX_TEST_CALL(id, ordinal, entry, kind, fields, rule) \
  if (check == CheckOrdinal::id) return Call(e.id, first, second);
  VRIFAX_CHECKS(VRIFAX_TEST_CALL)
#undef VRIFAX_TEST_CALL
  ADD_FAILURE() << "no entry point has ordinal " << static_cast<int>(check);
  return false;
}

struct EntryCase {
  CheckOrdinal check;
  const char16_t* first;
  const char16_t* second;
  bool expected;
  const char* reason;
};

inline void ExpectEntryVerdicts(const EntryPoints& e) {
  const EntryCase cases[] = {
      {CheckOrdinal::INN, u"7707083893", nullptr, true, "INN, Sberbank"},
      {CheckOrdinal::INN, u"7707083894", nullptr, false, "INN, check digit changed"},
      {CheckOrdinal::PensionNumber, u"112-233-445 95", nullptr, true, "SNILS, the Pension Fund's example"},
      {CheckOrdinal::PensionNumber, u"112-233-445 96", nullptr, false, "SNILS, check changed"},
      {CheckOrdinal::CorrAccount, u"30101810400000000225", u"044525225", true, "corr. account, Sberbank"},
      {CheckOrdinal::CorrAccount, u"30101810400000000225", u"044535225", false, "corr. account, other BIK"},
      {CheckOrdinal::SettlementAccount, u"40602810700000000025", u"049805746", true, "settlement, letter 515"},
      {CheckOrdinal::SettlementAccount, u"30101810400000000225", u"044525225", false, "settlement, a corr. account"},
      {CheckOrdinal::OKPO, u"00032537", nullptr, true, "OKPO, Sberbank"},
      {CheckOrdinal::OKPO, u"00032538", nullptr, false, "OKPO, check changed"},
      {CheckOrdinal::OGRN, u"1027700132195", nullptr, true, "OGRN, Sberbank"},
      {CheckOrdinal::OGRN, u"304500116000157", nullptr, true, "OGRNIP"},
      {CheckOrdinal::OGRN, u"1027700132196", nullptr, false, "OGRN, check changed"},
      {CheckOrdinal::UkrAccount, u"26009202326400", u"300528", true, "Ukrainian national account"},
      {CheckOrdinal::UkrAccount, u"UA05 3005 2800 0002 6009 2023 2640 0", nullptr, true, "Ukrainian IBAN, no MFO"},
      {CheckOrdinal::UkrAccount, u"26009202326400", u"300538", false, "Ukrainian account, other MFO"},
      {CheckOrdinal::EGN, u"7523169263", nullptr, true, "EGN"},
      {CheckOrdinal::EGN, u"1604011239", nullptr, false, "EGN, a skipped day of 1916"},
  };
  for (const EntryCase& c : cases) {
    const CountedArg first(c.first);
    const CountedArg second(c.second);
    EXPECT_EQ(Verdict(e, c.check, first.get(), second.get()), c.expected) << c.reason;
  }
}

// A missing text is never valid: one-field checks without their text,
// two-field checks without their first text, with or without the second.
inline void ExpectNullNotValid(TCheckOne one, const char* name) {
  EXPECT_EQ(one(nullptr), 0) << name;
}
inline void ExpectNullNotValid(TCheckTwo two, const char* name) {
  const CountedString bik(u"044525225");
  EXPECT_EQ(two(nullptr, nullptr), 0) << name;
  EXPECT_EQ(two(nullptr, bik.get()), 0) << name;
}

inline void ExpectNullArgumentsNotValid(const EntryPoints& e) {
#define VRIFAX_TEST_NULLS(id, ordinal, entry, kind, fields, rule) ExpectNullNotValid(e.id, #entry);
  VRIFAX_CHECKS(VRIFAX_TEST_NULLS)
#undef VRIFAX_TEST_NULLS
  const CountedString account(u"30101810400000000225");
  EXPECT_EQ(e.CorrAccount(account.get(), nullptr), 0) << "correspondent account without BIK";
  EXPECT_EQ(e.SettlementAccount(account.get(), nullptr), 0) << "settlement account without BIK";
  const CountedString national(u"26009202326400");
  EXPECT_EQ(e.UkrAccount(national.get(), nullptr), 0) << "national account without MFO";
  const CountedString iban(u"UA053005280000026009202326400");
  EXPECT_NE(e.UkrAccount(iban.get(), nullptr), 0) << "an IBAN needs no MFO";
}

// The header's length, not the terminator, bounds the text.
inline void ExpectOnlyLengthRead(const EntryPoints& e) {
  using Layout = CountedString::Layout;
  EXPECT_NE(e.INN(CountedString(u"7707083893999", Layout{10}).get()), 0) << "text longer than its length";
  EXPECT_EQ(e.INN(CountedString(u"7707083893", Layout{9}).get()), 0) << "length one short of the text";
  EXPECT_EQ(e.INN(CountedString(u"7707083893", Layout{0}).get()), 0) << "length 0";
  EXPECT_NE(e.INN(CountedString(u"7707083893", Layout{10, 1200, 2, false}).get()), 0)
      << "no terminator after the text";
  EXPECT_NE(e.OGRN(CountedString(u"1027700132195 junk", Layout{13}).get()), 0) << "OGRN, junk after length";
  const CountedString bik(u"044525225", Layout{9, 1200, 2, false});
  EXPECT_NE(e.CorrAccount(CountedString(u"30101810400000000225000", Layout{20}).get(), bik.get()), 0)
      << "account longer than its length";
}

inline void ExpectMalformedHeadersNotValid(const EntryPoints& e) {
  using Layout = CountedString::Layout;
  const Layout layouts[] = {
      {-1, 1200, 2, true},
      {10, 1251, 2, true},
      {10, 1200, 1, true},
      {static_cast<std::int32_t>(0x80000000u), 1200, 2, true},
  };
  for (const Layout& layout : layouts) {
    EXPECT_EQ(e.INN(CountedString(u"7707083893", layout).get()), 0)
        << "length " << layout.length << ", code page " << layout.codePage << ", element size "
        << layout.elementSize;
  }
  const CountedString account(u"26009202326400");
  EXPECT_EQ(e.UkrAccount(account.get(), CountedString(u"300528", Layout{-6}).get()), 0) << "malformed MFO";
  const CountedString iban(u"UA053005280000026009202326400");
  EXPECT_EQ(e.UkrAccount(iban.get(), CountedString(u"", Layout{-1}).get()), 0) << "malformed empty MFO";
}

inline void ExpectArgumentsUntouched(const EntryPoints& e) {
  const CountedString account(u"40702810238000139300");
  const CountedString bik(u"044525225");
  const std::size_t accountBytes = 12 + 21 * 2;
  const std::size_t bikBytes = 12 + 10 * 2;
  std::vector<unsigned char> accountBefore(accountBytes);
  std::vector<unsigned char> bikBefore(bikBytes);
  const auto* accountBlock = reinterpret_cast<const unsigned char*>(account.get()) - 12;
  const auto* bikBlock = reinterpret_cast<const unsigned char*>(bik.get()) - 12;
  std::memcpy(accountBefore.data(), accountBlock, accountBytes);
  std::memcpy(bikBefore.data(), bikBlock, bikBytes);
  EXPECT_NE(e.SettlementAccount(account.get(), bik.get()), 0);
  EXPECT_EQ(std::memcmp(accountBefore.data(), accountBlock, accountBytes), 0) << "account changed";
  EXPECT_EQ(std::memcmp(bikBefore.data(), bikBlock, bikBytes), 0) << "BIK changed (reference count?)";
}

// Every valid sample of every rule through its entry point.
inline void ExpectAllSamplesValid(const EntryPoints& e) {
  for (const CheckSamples& check : kCheckSamples) {
    for (const Sample& s : check.valid) {
      const CountedArg first(s.first);
      const CountedArg second(s.second);
      EXPECT_TRUE(Verdict(e, check.ordinal, first.get(), second.get())) << check.name << ": " << s.source;
    }
  }
}

}  // namespace vrifax_test
