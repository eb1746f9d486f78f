// The reference rule behind each entry point of the check library, joined
// to the list of entry points (checklib/CheckEntryPoints.h), under one
// two-field shape: a one-field rule ignores the second field.
//
//   bool ok = vrifax::RuleOf(CheckOrdinal::INN)(u"7707083893", u"");   // true
//
// Portable.
#pragma once

#include <stdexcept>
#include <string_view>

#include "checklib/VrifaxApi.h"
#include "vrifax/Rules.h"

namespace vrifax {

using AnyRule = bool (*)(std::u16string_view first, std::u16string_view second);

template <bool (*Rule)(std::u16string_view) noexcept>
bool OneFieldRule(std::u16string_view first, std::u16string_view) {
  return Rule(first);
}

template <bool (*Rule)(std::u16string_view, std::u16string_view) noexcept>
bool TwoFieldRule(std::u16string_view first, std::u16string_view second) {
  return Rule(first, second);
}

// Returns the rule of the entry point with this ordinal.
constexpr AnyRule RuleOf(CheckOrdinal wanted) {
#define VRIFAX_FIELDS_1 OneFieldRule
#define VRIFAX_FIELDS_2 TwoFieldRule
#define VRIFAX_RULE(id, ordinal, entry, kind, fields, rule) \
  if (wanted == CheckOrdinal::id) return &VRIFAX_FIELDS_##fields<&rule>;
  VRIFAX_CHECKS(VRIFAX_RULE)
#undef VRIFAX_RULE
#undef VRIFAX_FIELDS_2
#undef VRIFAX_FIELDS_1
  throw std::invalid_argument("no rule for this ordinal");
}

}  // namespace vrifax
