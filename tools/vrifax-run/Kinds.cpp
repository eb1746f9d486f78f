// The kind table.
#include "tools/vrifax-run/Kinds.h"

#include "vrifax/RuleOf.h"

namespace vrifax_run {
namespace {

// Returns the row of a kind, from its entry point's row.
KindRow RowFor(Kind kind) {
  const CheckEntryPoint& entry = kCheckEntryPoints[static_cast<std::size_t>(kind)];
  return {kind, entry.kindName.data(), entry.ordinal, entry.fields == 2, vrifax::RuleOf(entry.ordinal)};
}

}  // namespace

const KindRow kKinds[kKindCount] = {
#define VRIFAX_RUN_KIND_ROW(id, ...) RowFor(Kind::id),
    VRIFAX_CHECKS(VRIFAX_RUN_KIND_ROW)
#undef VRIFAX_RUN_KIND_ROW
};

const KindRow* FindKind(std::string_view name) {
  for (const KindRow& row : kKinds) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace vrifax_run
