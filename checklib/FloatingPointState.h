// The floating-point control state of the calling thread, which a check
// library may change (libraries built with some Pascal compilers set the
// x87 control word to 0x1332 and MXCSR to 0x1900 when they load, unmasking
// division by zero and invalid operations) and which the program must get
// back as it was.
//
//   const FloatingPointState ours = ReadFloatingPointState();
//   ... the library runs ...
//   RestoreFloatingPointState(ours, faulted);
//
// x86 and x86_64 only.
#pragma once

#include <cstdint>

struct FloatingPointState {
  std::uint16_t x87Control = 0;
  std::uint32_t mxcsr = 0;  // 0 where the processor has no SSE
};

// Returns the thread's x87 control word and MXCSR.
FloatingPointState ReadFloatingPointState();

// Puts the control word and MXCSR back and clears the x87 exception flags
// and the direction flag; after a fault also empties the x87 register stack
// first, since the code that pushed onto it never got to pop.
void RestoreFloatingPointState(const FloatingPointState& state, bool afterFault);

// Returns whether the x87 register stack is empty (every tag says empty).
bool X87StackEmpty();
