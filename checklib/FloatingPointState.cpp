// Saving and restoring the floating-point control state around the check
// library.
#include "checklib/FloatingPointState.h"

#include <windows.h>

namespace {

bool HasSse() {
#if defined(__x86_64__)
  return true;
#else
  static const bool sse = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != FALSE;
  return sse;
#endif
}

}  // namespace

FloatingPointState ReadFloatingPointState() {
  FloatingPointState state;
  __asm__ __volatile__("fnstcw %0" : "=m"(state.x87Control) : : "memory");
  if (HasSse()) __asm__ __volatile__("stmxcsr %0" : "=m"(state.mxcsr) : : "memory");
  return state;
}

void RestoreFloatingPointState(const FloatingPointState& state, bool afterFault) {
  if (afterFault) __asm__ __volatile__("fninit" : : : "memory");
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(state.x87Control) : "memory");
  if (HasSse()) __asm__ __volatile__("ldmxcsr %0" : : "m"(state.mxcsr) : "memory");
  __asm__ __volatile__("cld" : : : "memory");
}

bool X87StackEmpty() {
  // fnstenv: control, status, tag words, each in a 32-bit slot; it masks
  // the exceptions as a side effect, so the control word is put back.
  unsigned int environment[7] = {};
  __asm__ __volatile__("fnstenv %0\n\tfldcw %0" : "=m"(environment) : : "memory");
  return (environment[2] & 0xFFFF) == 0xFFFF;
}
