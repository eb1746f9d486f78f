// The stack guard page and the stack guarantee of the calling thread.
#include "checklib/StackGuard.h"

#include <windows.h>

#include <cstddef>

#include "checklib/GuardedCall.h"

namespace {

// Room for the guard frame's handler and the unwind it runs.
constexpr ULONG kStackGuarantee = 64 * 1024;

ULONG_PTR PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

ULONG_PTR RoundUp(ULONG_PTR value, ULONG_PTR page) { return (value + page - 1) & ~(page - 1); }

// What the stack below the frame in use looks like.
struct StackBelow {
  char* base = nullptr;          // the end of the stack's reservation
  char* highestGuard = nullptr;  // highest guard page below the frame in use
  char* lowestUsable = nullptr;  // lowest committed page that can be read and written
};

// Walks the stack's regions from its base up to `here`; false when they
// cannot be read.
bool ReadStackBelow(char* here, StackBelow* below) {
  MEMORY_BASIC_INFORMATION region{};
  if (!VirtualQuery(here, &region, sizeof region)) return false;
  below->base = static_cast<char*>(region.AllocationBase);
  for (char* at = below->base; at < here;) {
    if (!VirtualQuery(at, &region, sizeof region)) return false;
    if (region.State == MEM_COMMIT) {
      if (region.Protect & PAGE_GUARD) below->highestGuard = at;
      const bool usable = (region.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) != 0;
      if (usable && !below->lowestUsable) below->lowestUsable = at;
    }
    at = static_cast<char*>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

// Returns the lowest place for a guard page: above the stack's last page,
// the guaranteed pages and a page for the overflow itself.
char* LowestGuard(char* base, ULONG_PTR page) {
  ULONG guarantee = 0;
  if (!SetThreadStackGuarantee(&guarantee)) guarantee = 0;  // size 0 only reads it
  if (guarantee < kStackGuarantee) guarantee = kStackGuarantee;
  return base + page + RoundUp(guarantee, page) + page;
}

// Returns a pointer field of the thread's information block, read through
// the segment register that holds it (NtCurrentTeb trips GCC's array
// bounds warning).
void* TibField(std::size_t offset) {
  void* value = nullptr;
#if defined(__x86_64__)
  __asm__ __volatile__("movq %%gs:(%1), %0" : "=r"(value) : "r"(offset));
#else
  __asm__ __volatile__("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
#endif
  return value;
}

// What this thread's stack was last seen to have.
struct ThreadStack {
  // The guard page at the right place, seen with the stack limit above it.
  char* knownGuard = nullptr;
  bool guaranteeKept = false;
};
thread_local ThreadStack t_stack;

// Returns the thread's stack limit as the system keeps it (the thread's
// information block). When the stack touches one of its guard pages, the
// system takes the guard off, puts one on the page below and moves the
// limit down to the page touched; a stack overflow moves it to the
// stack's end. So while the limit is above the known guard page, nothing
// of this thread has touched that page since it was seen: no system call.
char* StackLimit() {
  return static_cast<char*>(TibField(offsetof(NT_TIB, StackLimit)));
}

char* StackBase() { return static_cast<char*>(TibField(offsetof(NT_TIB, StackBase))); }

bool IsGuardPage(char* at) {
  MEMORY_BASIC_INFORMATION region{};
  return VirtualQuery(at, &region, sizeof region) && region.State == MEM_COMMIT &&
         (region.Protect & PAGE_GUARD) != 0;
}

// Makes the system see the stack grown down to just above `guard`, so that
// the limit stands above it: a guard page one page higher, touched here
// (the system takes it off, keeps `guard` a guard page and moves the limit
// to the page touched). Wine's main thread starts with its limit near the
// stack's end, below any guard page placed higher. Only on the stack the
// thread's information block names, the one the system grows; should the
// touch still be raised as an exception, it ends under the guard frame
// and the limit stays where it was (the page is then queried every call).
void RaiseLimitAbove(char* guard, ULONG_PTR page) {
  if (guard + page >= StackBase()) return;
  DWORD previous = 0;
  if (!VirtualProtect(guard + page, page, PAGE_READWRITE | PAGE_GUARD, &previous)) return;
  (void)ReadGuarded([](void* touched) { (void)*static_cast<volatile char*>(touched); }, guard + page);
}

// Remembers `guard` for the quick test when the limit stands above it.
void Remember(char* guard, ULONG_PTR page) {
  if (StackLimit() <= guard) RaiseLimitAbove(guard, page);
  t_stack.knownGuard = StackLimit() > guard && IsGuardPage(guard) ? guard : nullptr;
}

// Asks the system for the guarantee unless it is as large already.
bool AskStackGuarantee() {
  ULONG size = 0;
  if (!SetThreadStackGuarantee(&size)) return false;  // size 0 only reads the guarantee
  if (size >= kStackGuarantee) return true;
  size = kStackGuarantee;
  return SetThreadStackGuarantee(&size) != FALSE;
}

}  // namespace

bool KeepStackGuarantee() {
  // A thread's guarantee can only grow: once it is ours it stays.
  ThreadStack& stack = t_stack;
  if (stack.guaranteeKept) return true;
  stack.guaranteeKept = AskStackGuarantee();
  return stack.guaranteeKept;
}

bool EnsureStackGuardPage() {
  ThreadStack& stack = t_stack;
  if (stack.knownGuard != nullptr && StackLimit() > stack.knownGuard) return true;
  stack.knownGuard = nullptr;
  const ULONG_PTR page = PageSize();
  char* here = static_cast<char*>(__builtin_frame_address(0));
  StackBelow below;
  if (!ReadStackBelow(here, &below)) return false;
  char* lowest = LowestGuard(below.base, page);
  if (below.highestGuard >= lowest) {
    if (below.highestGuard + 3 * page <= here) Remember(below.highestGuard, page);
    return true;
  }
  // Reserved pages below the committed ones grow on demand from the guard
  // at the boundary; committed ones get the guard at the lowest place.
  char* guard = below.lowestUsable > lowest ? below.lowestUsable : lowest;
  if (guard + 2 * page > here) return false;
  DWORD previous = 0;
  if (!VirtualProtect(guard, page, PAGE_READWRITE | PAGE_GUARD, &previous)) return false;
  if (guard + 3 * page <= here) Remember(guard, page);
  return true;
}
