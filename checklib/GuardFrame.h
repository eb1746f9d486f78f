// The frame of ours that the system's exception dispatcher reaches when the
// check library leaves an exception unhandled. Internal to the guarded call
// (GuardedCall.cpp); one implementation per architecture:
//   GuardFrameI386.cpp   a registration record on the fs:[0] handler chain
//   GuardFrameX86_64.cpp a call thunk whose unwind information names the handler
#pragma once

#include <windows.h>

#include <cstddef>

struct LibraryFault;

// Returns true when fn(context) returned; false when an exception that the
// library left unhandled ended the call, after the library's own unwind
// handlers have run and *fault has been filled.
bool CallInGuardFrame(void (*fn)(void* context), void* context, LibraryFault* fault);

// Copies what a fault report needs out of the exception record: the code,
// flags, address and parameters, and for a C++ exception of GCC's run-time
// the name of its type where it lies readable in the library's image. Reads
// nothing that it has not checked readable.
void RecordFault(const EXCEPTION_RECORD& record, LibraryFault* fault);

// Returns whether every byte of [address, address + size) can be written now.
bool MemoryWritable(const void* address, std::size_t size);
