// Valid identifiers for the tests of the check library, each with where it
// is published. "constructed" marks a sample made by the published algorithm
// for a case no published sample covers; docs/CHECKS.md lists the sources.
#pragma once

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

#include "checklib/VrifaxApi.h"

namespace vrifax_test {

// One identifier that the check library must answer valid for. The source text is what a failing
// test prints beside the input, and a source starting with "constructed:" marks a sample built for
// an edge case.
struct Sample {
  const char16_t* first;
  // The Ukrainian rows show that one check can take both forms: national accounts come with a bank
  // code, and most IBANs come without one.
  const char16_t* second;  // nullptr for one-argument checks
  const char* source;
};

// ---- INN -----------------------------------------------------------------
inline constexpr Sample kInnSamples[] = {
    {u"7707083893", nullptr, "Sberbank's INN, in its published bank details"},
    {u"7736050003", nullptr, "Gazprom's INN, in its published company details"},
    {u"1234567894", nullptr, "python-stdnum / stdnum-js test data (ru.inn)"},
    {u"123456789047", nullptr, "python-stdnum / stdnum-js test data (ru.inn)"},
    {u"366220664163", nullptr, "python-stdnum / stdnum-js test data (ru.inn)"},
    {u"500100732259", nullptr, "recon-cli documentation on docs.rs (checkdigit/vat/ru)"},
    {u"9729285657", nullptr, "company invoice details in public source code (with OKPO 40213332)"},
};

// ---- Pension certificate number --------------------------------------------
inline constexpr Sample kPensionSamples[] = {
    {u"112-233-445 95", nullptr, "Pension Fund's description of the check number (consultant.ru)"},
    {u"642-709-548 07", nullptr, "ru-validation-codes README (npm)"},
    {u"002-118-785 99", nullptr, "constructed: sum 99 is its own check number"},
    {u"002-506-816 00", nullptr, "constructed: sum 100 gives 00"},
    {u"002-229-651 00", nullptr, "constructed: sum 101 gives 00"},
    {u"002-158-380 01", nullptr, "constructed: sum 102 gives 102 mod 101 = 01"},
    {u"007-994-683 00", nullptr, "constructed: sum 201 gives remainder 100, so 00"},
    {u"007-875-898 00", nullptr, "constructed: sum 202 gives remainder 0"},
};

// ---- Correspondent account with BIK ----------------------------------------
inline constexpr Sample kCorrSamples[] = {
    {u"30101810400000000225", u"044525225", "Sberbank's published bank details"},
    {u"30101810700000000187", u"044525187", "VTB Bank's published bank details"},
    {u"30101810200000000593", u"044525593", "Alfa-Bank's published bank details"},
    {u"30101810800000000746", u"049805000", "Bank of Russia letter 515 of 08.09.1997, appendix example 1"},
};

// ---- Settlement account with BIK -------------------------------------------
inline constexpr Sample kSettlementSamples[] = {
    {u"40602810700000000025", u"049805746", "Bank of Russia letter 515 of 08.09.1997, appendix example 3"},
    {u"40102810100000010001", u"040305000",
     "Bank of Russia letter 515 of 08.09.1997, appendix example 2 (cash settlement centre)"},
    {u"40702810900000000025", u"044514512", "worked example of the key on 3-net.ru (key 9)"},
    {u"40702810238000139300", u"044525225",
     "company invoice details in public source code (with INN 9729285657)"},
    {u"40101810800000010041", u"044583001", "tax payment details for Moscow (UFK), cash settlement centre"},
    {u"40101810045250010041", u"044525000",
     "tax payment details for Moscow (UFK) at the Bank of Russia's main branch"},
};

// ---- OKPO ----------------------------------------------------------------
inline constexpr Sample kOkpoSamples[] = {
    {u"00032537", nullptr, "Sberbank's published company details"},
    {u"00040778", nullptr, "Gazprom's published company details"},
    {u"40213332", nullptr, "company invoice details in public source code (with INN 9729285657)"},
    {u"10000356", nullptr, "constructed: first pass gives 10, second pass 6"},
    {u"10010360", nullptr, "constructed: both passes give 10, check 0"},
    {u"1000123456", nullptr, "constructed: 10 digits, first pass 6"},
    {u"1000000630", nullptr, "constructed: 10 digits, first pass 10, second pass 0 (weight 11 wraps to 1)"},
    {u"1000001750", nullptr, "constructed: 10 digits, both passes give 10"},
};

// ---- OGRN / OGRNIP -------------------------------------------------------
inline constexpr Sample kOgrnSamples[] = {
    {u"1027700132195", nullptr, "Sberbank's published company details"},
    {u"1027700220624", nullptr, "the Pension Fund's OGRN in an article on dksecurity.ru"},
    {u"1117746358608", nullptr, "worked example on elmin.ru"},
    {u"1037739010891", nullptr, "the example of kontragent.info's OGRN calculator"},
    {u"1127746509780", nullptr, "ybelenko/ogrn README (packagist)"},
    {u"1027812400868", nullptr, "rin-nas/postgresql-patterns-library tests (is_ogrn)"},
    {u"304500116000157", nullptr, "ybelenko/ogrn README (packagist), OGRNIP"},
    {u"5077700000043", nullptr, "constructed: 13 digits starting with 5"},
    {u"5077700000000", nullptr, "constructed: remainder 10 gives 0"},
    {u"304500116000050", nullptr, "constructed: OGRNIP remainder 10 gives 0"},
    {u"304500116000061", nullptr, "constructed: OGRNIP remainder 11 gives 1"},
};

// ---- Ukrainian account with bank code --------------------------------------
inline constexpr Sample kUkrSamples[] = {
    {u"26009202326400", u"300528",
     "invoice of a Ukrainian company in public source code, national form beside its IBAN"},
    {u"26005001352431", u"300528", "payment details of a Ukrainian company in public source code"},
    {u"26004455048529", u"300528", "invoice of a Ukrainian company in public source code (its IBAN below)"},
    {u"26005455018547", u"300528", "contract details of a Ukrainian company in public source code"},
    {u"26008364029900", u"351005", "contract details of a Ukrainian company in public source code"},
    {u"UA053005280000026009202326400", u"300528",
     "the same company's IBAN, published beside its national account"},
    {u"UA483005280000026004455048529", nullptr, "invoice of a Ukrainian company in public source code"},
    {u"UA213223130000026007233566001", nullptr, "SWIFT IBAN registry example for Ukraine"},
    {u"UA023223130000026007233566052", nullptr, "constructed: check digits 02, the lowest issued"},
    {u"UA973223130000026007233566088", nullptr, "constructed: check digits 97 (00 would be its alias)"},
    {u"UA983223130000026007233566070", nullptr, "constructed: check digits 98, the highest issued"},
};

// ---- EGN -----------------------------------------------------------------
inline constexpr Sample kEgnSamples[] = {
    {u"7523169263", nullptr, "python-stdnum documentation (bg.egn), 16 March 1875"},
    {u"6808070004", nullptr, "bg-egn-helper README (npm), 7 August 1968"},
    {u"0442291233", nullptr, "constructed: 29 February 2004"},
    {u"0042291239", nullptr, "constructed: 29 February 2000"},
    {u"1623311236", nullptr, "constructed: 31 March 1816"},
    {u"1603311231", nullptr, "constructed: 31 March 1916, the last Julian day"},
    {u"1604141232", nullptr, "constructed: 14 April 1916, the first Gregorian day"},
    {u"0402291234", nullptr, "constructed: 29 February 1904"},
};

// The samples of one rule.
struct SampleList {
  // Points into one of the static sample arrays above, which live for the whole program, so the
  // list never owns or copies its samples.
  const Sample* first;
  // Must not be zero: EveryCheckHasSamples fails the build for a row whose list is empty.
  std::size_t count;
  // begin and end make a SampleList usable in a range-for, so tests can loop over a row's samples
  // directly.
  constexpr const Sample* begin() const { return first; }
  constexpr const Sample* end() const { return first + count; }
};

// The array is taken by reference, so N is the array's real length. For example,
// ListOf(kCorrSamples) gives a count of 4, and adding a sample updates the count with no separate
// number to keep in step.
template <std::size_t N>
constexpr SampleList ListOf(const Sample (&samples)[N]) {
  return {samples, N};
}

// The samples of each check, one row per entry point of the list of entry
// points (checklib/CheckEntryPoints.h), in its order: the rule tests, the
// property tests and the entry point tests all read them from here.
struct CheckSamples {
  // Matched by position against kCheckEntryPoints in EveryCheckHasSamples, and by value in
  // SamplesOf.
  CheckOrdinal ordinal;
  const char* name;  // for messages
  // Every sample here is expected to be answered valid; none of these lists holds invalid inputs.
  SampleList valid;
};

// The row order must mirror kCheckEntryPoints, which is why the settlement account comes before
// the correspondent account here. Swapping two rows, or adding an entry point without a row,
// breaks the static_assert below.
inline constexpr CheckSamples kCheckSamples[] = {
    {CheckOrdinal::INN, "INN", ListOf(kInnSamples)},
    {CheckOrdinal::PensionNumber, "pension number", ListOf(kPensionSamples)},
    {CheckOrdinal::SettlementAccount, "settlement account", ListOf(kSettlementSamples)},
    {CheckOrdinal::CorrAccount, "correspondent account", ListOf(kCorrSamples)},
    {CheckOrdinal::OKPO, "OKPO", ListOf(kOkpoSamples)},
    {CheckOrdinal::OGRN, "OGRN", ListOf(kOgrnSamples)},
    {CheckOrdinal::UkrAccount, "Ukrainian account", ListOf(kUkrSamples)},
    {CheckOrdinal::EGN, "EGN", ListOf(kEgnSamples)},
};

// Returns whether row i of kCheckSamples belongs to entry point i and has
// samples, so that a check without samples does not build.
constexpr bool EveryCheckHasSamples() {
  // The size is compared first, so a missing or extra row fails before the loop indexes
  // kCheckSamples up to kCheckCount.
  if (std::size(kCheckSamples) != kCheckCount) return false;
  for (std::size_t i = 0; i < kCheckCount; ++i) {
    // The comparison is by position, so a complete set of rows in the wrong order fails as well.
    if (kCheckSamples[i].ordinal != kCheckEntryPoints[i].ordinal) return false;
    // An empty SampleList can only come from a hand-written {pointer, 0}, since ListOf cannot take
    // a zero-length array. This rejects that case.
    if (kCheckSamples[i].valid.count == 0) return false;
  }
  return true;
}
// The check runs at compile time, so any mismatch is a build error in every test that includes
// this header.
static_assert(EveryCheckHasSamples(), "one row of samples per entry point, in the list's order");

// Returns the samples of the rule of this entry point.
inline const CheckSamples& SamplesOf(CheckOrdinal ordinal) {
  // Linear search over the rows, returning the first row whose ordinal matches.
  for (const CheckSamples& row : kCheckSamples) {
    if (row.ordinal == ordinal) return row;
  }
  // Because the function returns a reference, there is no "not found" value to give back. An
  // ordinal that no row holds, such as one cast from an out-of-range integer, throws instead.
  throw std::invalid_argument("no entry point has this ordinal");
}

}  // namespace vrifax_test
