// The calling interface of the check library Vrifax.dll, shared by the
// library (vrifax/) and by the program that calls it (checklib/).
//
//   auto check = reinterpret_cast<TCheckOne>(GetProcAddress(lib, MAKEINTRESOURCEA(1)));
//   bool valid = check(text) != 0;
//
// Every entry point takes counted UTF-16 strings (layout below; an empty
// text is a null pointer) and returns a one-byte Boolean: non-zero valid.
// Entry points are exported by ordinal only; the list of them, with what
// the program and the tools need to know of each, is kCheckEntryPoints
// (made from checklib/CheckEntryPoints.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "checklib/CheckEntryPoints.h"

#if defined(_WIN32)
#define VRIFAX_CALL __stdcall
#else
#define VRIFAX_CALL
#endif

extern "C" {
using TCheckOne = unsigned char(VRIFAX_CALL*)(const char16_t* text);
using TCheckTwo = unsigned char(VRIFAX_CALL*)(const char16_t* first, const char16_t* second);
}

// Ordinals of the entry points (2 and 3 are never called).
enum class CheckOrdinal : std::uint16_t {
#define VRIFAX_ORDINAL(id, ordinal, entry, kind, fields, rule) id = ordinal,
  VRIFAX_CHECKS(VRIFAX_ORDINAL)
#undef VRIFAX_ORDINAL
};

// One entry point of the check library.
struct CheckEntryPoint {
  CheckOrdinal ordinal;
  std::string_view name;      // "IsValidINN"; exported by ordinal only
  std::string_view kindName;  // "inn", as a vrifax-run corpus names the kind
  int fields;                 // text arguments: 1, or 2 (the second the bank code)
};

// The entry points, in the order of the main window's check commands.
inline constexpr CheckEntryPoint kCheckEntryPoints[] = {
#define VRIFAX_ROW(id, ordinal, entry, kind, fields, rule) \
  {CheckOrdinal::id, #entry, kind, fields},
    VRIFAX_CHECKS(VRIFAX_ROW)
#undef VRIFAX_ROW
};
inline constexpr std::size_t kCheckCount = std::size(kCheckEntryPoints);

// Returns whether no two rows share an ordinal or a name.
constexpr bool CheckEntryPointsDistinct() {
  for (std::size_t i = 0; i < kCheckCount; ++i) {
    for (std::size_t j = i + 1; j < kCheckCount; ++j) {
      if (kCheckEntryPoints[i].ordinal == kCheckEntryPoints[j].ordinal) return false;
      if (kCheckEntryPoints[i].name == kCheckEntryPoints[j].name) return false;
      if (kCheckEntryPoints[i].kindName == kCheckEntryPoints[j].kindName) return false;
    }
  }
  return true;
}
static_assert(CheckEntryPointsDistinct(), "each entry point has an ordinal, a name and a kind of its own");

// Returns the row of the entry point with this ordinal; every named
// CheckOrdinal has one, any other value is a programmer's error.
constexpr const CheckEntryPoint& CheckEntryPointOf(CheckOrdinal ordinal) {
  for (const CheckEntryPoint& row : kCheckEntryPoints) {
    if (row.ordinal == ordinal) return row;
  }
  throw std::invalid_argument("no entry point has this ordinal");
}

// Returns the row of the entry point with this name, or null.
constexpr const CheckEntryPoint* CheckEntryPointNamed(std::string_view name) {
  for (const CheckEntryPoint& row : kCheckEntryPoints) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The 12 bytes that stand before the first code unit of a counted string.
// A 16-bit zero follows the last code unit.
struct CountedStringHeader {
  std::uint16_t codePage;     // always 1200 (UTF-16LE)
  std::uint16_t elementSize;  // always 2
  std::int32_t refCount;      // 1: the caller's own reference
  std::int32_t length;        // code units, the terminator not counted
};
static_assert(sizeof(CountedStringHeader) == 12, "the header is 12 bytes");

constexpr std::uint16_t kCountedStringCodePage = 1200;
constexpr std::uint16_t kCountedStringElementSize = 2;

// Returns the header of a non-null counted string.
inline const CountedStringHeader* CountedHeader(const char16_t* text) {
  return reinterpret_cast<const CountedStringHeader*>(
      reinterpret_cast<const unsigned char*>(text) - sizeof(CountedStringHeader));
}

// Returns the length of a counted string in code units; 0 for null.
inline std::int32_t CountedLength(const char16_t* text) {
  return text ? CountedHeader(text)->length : 0;
}
