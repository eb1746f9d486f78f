// One shape for every rule in the tests: two text fields in, verdict out
// (the second field is ignored by the one-field rules); the rules come from
// the list of entry points (vrifax/RuleOf.h).
#pragma once

#include <string>
#include <string_view>

#include "vrifax/RuleOf.h"

namespace vrifax_test {

using RuleCheck = vrifax::AnyRule;

// Returns the text with anything outside ASCII shown as '?', for messages.
inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

inline std::u16string_view View(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// The rule of each entry point, as the list of entry points joins them.
inline constexpr RuleCheck CheckInn = vrifax::RuleOf(CheckOrdinal::INN);
inline constexpr RuleCheck CheckPension = vrifax::RuleOf(CheckOrdinal::PensionNumber);
inline constexpr RuleCheck CheckCorr = vrifax::RuleOf(CheckOrdinal::CorrAccount);
inline constexpr RuleCheck CheckSettlement = vrifax::RuleOf(CheckOrdinal::SettlementAccount);
inline constexpr RuleCheck CheckOkpo = vrifax::RuleOf(CheckOrdinal::OKPO);
inline constexpr RuleCheck CheckOgrn = vrifax::RuleOf(CheckOrdinal::OGRN);
inline constexpr RuleCheck CheckUkr = vrifax::RuleOf(CheckOrdinal::UkrAccount);
inline constexpr RuleCheck CheckEgn = vrifax::RuleOf(CheckOrdinal::EGN);

}  // namespace vrifax_test
