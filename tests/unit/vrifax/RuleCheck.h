// One shape for every rule in the tests: two text fields in, verdict out
// (the second field is ignored by the one-field rules); the rule of a check
// is vrifax::RuleOf(its ordinal), from the list of entry points.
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

}  // namespace vrifax_test
