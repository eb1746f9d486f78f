// The worker's side: the intro, the library, the batches.
#include "tools/vrifax-run/Worker.h"

#include <windows.h>

#include <string>
#include <vector>

#include "checklib/CheckLibrary.h"
#include "checklib/GuardedCall.h"
#include "checklib/LibraryFile.h"
#include "platform/Errors.h"
#include "platform/WideText.h"
#include "tools/vrifax-run/LibraryChecker.h"
#include "tools/vrifax-run/WorkerProtocol.h"

namespace vrifax_run {
namespace {

WorkerBlock* g_block = nullptr;

// Reads exactly `size` bytes; false at the end of the input or on an error.
bool ReadExactly(HANDLE in, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    const DWORD want = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
    if (!ReadFile(in, bytes, want, &got, nullptr) || got == 0) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

// Leaves why the worker ends in the block, for the parent to report.
void SayEnding(const std::string& text) {
  if (!g_block) return;
  CopyText(text, g_block->endText);
  g_block->endTextSet.store(1, std::memory_order_release);
}

// An exception no guard took ends the worker here, described as the guard
// describes a fault, with the exception code as exit code (and no debugger
// of the system's own started).
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  LibraryFault fault;
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  fault.code = record.ExceptionCode;
  fault.address = record.ExceptionAddress;
  fault.parameterCount = record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS ? record.NumberParameters
                                                                                  : EXCEPTION_MAXIMUM_PARAMETERS;
  for (DWORD i = 0; i < fault.parameterCount; ++i) fault.parameters[i] = record.ExceptionInformation[i];
  SayEnding("unhandled exception: " + WideToUtf8(DescribeFault(fault)));
  TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Returns the library checker, or null after leaving the reason in the block.
std::unique_ptr<LibraryChecker> LoadLibraryChecker(const std::wstring& path) {
  if (!LibraryFileExists(path.c_str())) {
    SayEnding("no check library at \"" + WideToUtf8(path) + "\"");
    return nullptr;
  }
  try {
    return std::make_unique<LibraryChecker>(LoadCheckLibrary(path), path);
  } catch (const EError& e) {
    SayEnding(ToUtf8(e.Message()));
    return nullptr;
  }
}

// --profile: the clock of one call, in nanoseconds.
std::uint32_t NanosSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency) {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);  // never fails on Windows XP and later
  const double nanos = static_cast<double>(now.QuadPart - start.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
  return nanos >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(nanos);
}

// Returns the bytes of private memory committed in this process, from a
// walk of its address space. (GetProcessMemoryInfo's PrivateUsage stayed
// the same under Wine while a library leaked 1.2 MB.)
std::uint64_t PrivateCommitted() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);  // cannot fail
  std::uint64_t total = 0;
  auto* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
  MEMORY_BASIC_INFORMATION region{};
  while (at < static_cast<const char*>(system.lpMaximumApplicationAddress) &&
         VirtualQuery(at, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    at = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
  }
  return total;
}

// --profile: leaves the process's private memory and handle count in the
// block, with the number of checks they were taken after.
void Measure(WorkerBlock& block) {
  DWORD handles = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &handles)) return;  // the run then says it was not measured
  block.privateBytes.store(PrivateCommitted(), std::memory_order_relaxed);
  block.handles.store(handles, std::memory_order_relaxed);
  block.measuredChecks.store(block.checksStarted.load(std::memory_order_relaxed), std::memory_order_release);
}

// Checks one batch, each verdict published as soon as it is made.
void CheckBatch(LibraryChecker& library, const std::vector<InputView>& inputs, WorkerBlock& block, bool profile) {
  block.completed.store(0, std::memory_order_release);
  LARGE_INTEGER frequency{}, start{};
  if (profile) QueryPerformanceFrequency(&frequency);  // never fails on Windows XP and later
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    block.running.store(static_cast<std::uint32_t>(i + 1), std::memory_order_release);
    block.checksStarted.fetch_add(1, std::memory_order_acq_rel);
    if (profile) QueryPerformanceCounter(&start);
    const Verdict verdict = library.Check(inputs[i].kind, inputs[i].first, inputs[i].second);
    if (profile) block.callNanos[i] = NanosSince(start, frequency);
    StoreVerdict(block, i, verdict);
    block.running.store(0, std::memory_order_release);
    block.completed.store(static_cast<std::uint32_t>(i + 1), std::memory_order_release);
  }
}

}  // namespace

int RunWorker() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  WorkerIntro intro{};
  if (!ReadExactly(in, &intro, sizeof intro) || intro.magic != kWorkerIntroMagic || intro.pathUnits > 32767) {
    return 2;  // not started by vrifax-run
  }
  std::wstring path(intro.pathUnits, L'\0');
  if (!ReadExactly(in, path.data(), path.size() * sizeof(wchar_t))) return 2;
  const auto mapping = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(intro.mapping));
  const auto done = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(intro.done));
  g_block = static_cast<WorkerBlock*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(WorkerBlock)));
  if (!g_block) return 2;
  SetUnhandledExceptionFilter(&OnUnhandledException);

  std::unique_ptr<LibraryChecker> library = LoadLibraryChecker(path);
  g_block->state.store(static_cast<std::uint32_t>(library ? WorkerState::Ready : WorkerState::LoadFailed),
                       std::memory_order_release);
  SetEvent(done);  // failing, the parent sees the deadline pass
  if (!library) return 2;

  std::vector<InputView> inputs;
  std::u16string payload;
  unsigned char header[kBatchHeaderBytes];
  while (ReadExactly(in, header, sizeof header)) {
    std::uint32_t count = 0, units = 0;
    if (!DecodeBatchHeader(header, &count, &units)) return 2;
    payload.resize(units);
    if (!ReadExactly(in, payload.data(), payload.size() * sizeof(char16_t)) || !DecodeBatch(payload, count, inputs)) {
      return 2;
    }
    CheckBatch(*library, inputs, *g_block, intro.profile != 0);
    if (intro.profile) Measure(*g_block);
    SetEvent(done);
  }
  return 0;  // the parent closed the pipe: the run is over
}

}  // namespace vrifax_run
