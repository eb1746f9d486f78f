// The entry points of Vrifax.dll: read the counted string arguments, run the
// rule, and turn any failure into "not valid" so that nothing leaves the
// library but a one-byte verdict.
#include "vrifax/Exports.h"

#include <string_view>
#include <type_traits>

#include "vrifax/CountedArgument.h"
#include "vrifax/Rules.h"

// Every entry point of the list is declared (Exports.h) and defined here
// with the signature its number of fields asks for.
template <int Fields>
using SignatureFor = std::conditional_t<Fields == 1, TCheckOne, TCheckTwo>;
#define VRIFAX_EXPORT_MATCHES(id, ordinal, entry, kind, fields, rule)           \
  static_assert(std::is_convertible_v<decltype(&entry), SignatureFor<fields>>, \
                #entry " takes the arguments of a " #fields "-field check");
VRIFAX_CHECKS(VRIFAX_EXPORT_MATCHES)
#undef VRIFAX_EXPORT_MATCHES

namespace {

using OneRule = bool (*)(std::u16string_view) noexcept;
using TwoRule = bool (*)(std::u16string_view, std::u16string_view) noexcept;

constexpr unsigned char kValid = 1;
constexpr unsigned char kNotValid = 0;

unsigned char Verdict(bool valid) { return valid ? kValid : kNotValid; }

unsigned char RunOne(OneRule rule, const char16_t* text) noexcept {
  try {
    const vrifax::CountedArgument arg = vrifax::ReadCountedArgument(text);
    return Verdict(arg.wellFormed && rule(arg.text));
  } catch (...) {
    return kNotValid;
  }
}

unsigned char RunTwo(TwoRule rule, const char16_t* first, const char16_t* second) noexcept {
  try {
    const vrifax::CountedArgument a = vrifax::ReadCountedArgument(first);
    const vrifax::CountedArgument b = vrifax::ReadCountedArgument(second);
    return Verdict(a.wellFormed && b.wellFormed && rule(a.text, b.text));
  } catch (...) {
    return kNotValid;
  }
}

}  // namespace

// One line per entry point of the list: its rule, run on its fields.
#define VRIFAX_RUN_1(rule) RunOne(&vrifax::rule, first)
#define VRIFAX_RUN_2(rule) RunTwo(&vrifax::rule, first, second)
#define VRIFAX_DEFINE_EXPORT(id, ordinal, entry, kind, fields, rule)                      \
  extern "C" unsigned char VRIFAX_CALL entry(VRIFAX_EXPORT_PARAMETERS_##fields) noexcept { \
    return VRIFAX_RUN_##fields(rule);                                                      \
  }
VRIFAX_CHECKS(VRIFAX_DEFINE_EXPORT)
#undef VRIFAX_DEFINE_EXPORT
#undef VRIFAX_RUN_2
#undef VRIFAX_RUN_1
