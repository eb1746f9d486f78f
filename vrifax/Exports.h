// The entry points of Vrifax.dll, exported by ordinal only (the build makes
// the library's .def from the same list).
//
//   unsigned char ok = IsValidINN(countedText);   // non-zero: valid
//
// Each takes counted UTF-16 strings (checklib/VrifaxApi.h), one per field,
// and returns a one-byte Boolean. Nothing is thrown out of them, whatever
// the input. Declared from the list of entry points
// (checklib/CheckEntryPoints.h).
#pragma once

#include "checklib/VrifaxApi.h"

#define VRIFAX_EXPORT_PARAMETERS_1 const char16_t* first
#define VRIFAX_EXPORT_PARAMETERS_2 const char16_t* first, const char16_t* second

extern "C" {
#define VRIFAX_DECLARE_EXPORT(id, ordinal, entry, kind, fields, rule) \
  unsigned char VRIFAX_CALL entry(VRIFAX_EXPORT_PARAMETERS_##fields) noexcept;
VRIFAX_CHECKS(VRIFAX_DECLARE_EXPORT)
#undef VRIFAX_DECLARE_EXPORT
}
