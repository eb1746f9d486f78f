// The kinds of identifier a corpus names: one per entry point of the check
// library, in the list's order (checklib/CheckEntryPoints.h), each with its
// corpus name, ordinal, whether the check takes a bank code, and the
// reference rule of vrifax/.
//
//   const KindRow* row = FindKind("inn");   // row->ordinal == CheckOrdinal::INN
//
// Portable.
#pragma once

#include <cstddef>
#include <string_view>

#include "checklib/VrifaxApi.h"

namespace vrifax_run {

// A kind, named as its ordinal; its value is its row's index.
enum class Kind : unsigned char {
#define VRIFAX_RUN_KIND(id, ...) id,
  VRIFAX_CHECKS(VRIFAX_RUN_KIND)
#undef VRIFAX_RUN_KIND
};
constexpr std::size_t kKindCount = kCheckCount;

struct KindRow {
  Kind kind;
  const char* name;  // as the corpus writes it
  CheckOrdinal ordinal;
  bool twoFields;    // the second field is the bank code
  bool (*rule)(std::u16string_view first, std::u16string_view second);
};

// One row per kind, in the order of Kind.
extern const KindRow kKinds[kKindCount];

// Returns the row of a kind.
inline const KindRow& RowOf(Kind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// Returns the row whose corpus name is exactly `name`, or null.
const KindRow* FindKind(std::string_view name);

// Returns the reference rules' verdict.
inline bool RulesSay(Kind kind, std::u16string_view first, std::u16string_view second) {
  return RowOf(kind).rule(first, second);
}

}  // namespace vrifax_run
