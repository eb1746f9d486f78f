// The worker's side: the intro, the library, the batches.
#include "tools/vrifax-run/Worker.h"

#include <windows.h>
#include <x86intrin.h>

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

// --profile: the time of each call of a batch, read from the processor's
// time-stamp counter (a few cycles, where QueryPerformanceCounter is a
// call into the system under Wine, twice per check) and put into
// nanoseconds by the system clock's reading of the whole batch.
class CallClock {
 public:
  void BatchStarts() {
    QueryPerformanceCounter(&batchStart_);  // neither fails on Windows XP and later
    QueryPerformanceFrequency(&frequency_);
    tscStart_ = __rdtsc();
  }
  std::uint64_t Now() const { return __rdtsc(); }
  // Writes the batch's call times, given in counter ticks, into the block.
  void BatchEnds(const std::vector<std::uint64_t>& ticks, WorkerBlock& block) const {
    LARGE_INTEGER end{};
    QueryPerformanceCounter(&end);
    const std::uint64_t tscTicks = __rdtsc() - tscStart_;
    const double nanos = static_cast<double>(end.QuadPart - batchStart_.QuadPart) * 1e9 /
                         static_cast<double>(frequency_.QuadPart);
    const double perTick = tscTicks != 0 ? nanos / static_cast<double>(tscTicks) : 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const double call = static_cast<double>(ticks[i]) * perTick;
      block.callNanos[i] = call >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(call);
    }
  }

 private:
  LARGE_INTEGER batchStart_{};
  LARGE_INTEGER frequency_{};
  std::uint64_t tscStart_ = 0;
};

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
  CallClock clock;
  std::vector<std::uint64_t> ticks;
  if (profile) {
    ticks.resize(inputs.size());
    clock.BatchStarts();
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    block.running.store(static_cast<std::uint32_t>(i + 1), std::memory_order_release);
    block.checksStarted.fetch_add(1, std::memory_order_acq_rel);
    const std::uint64_t start = profile ? clock.Now() : 0;
    const Verdict verdict = library.Check(inputs[i].kind, inputs[i].first, inputs[i].second);
    if (profile) ticks[i] = clock.Now() - start;
    StoreVerdict(block, i, verdict);
    block.running.store(0, std::memory_order_release);
    block.completed.store(static_cast<std::uint32_t>(i + 1), std::memory_order_release);
  }
  if (profile) clock.BatchEnds(ticks, block);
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
  std::uint64_t batches = 0;
  unsigned char header[kBatchHeaderBytes];
  while (ReadExactly(in, header, sizeof header)) {
    std::uint32_t count = 0, units = 0;
    if (!DecodeBatchHeader(header, &count, &units)) return 2;
    payload.resize(units);
    if (!ReadExactly(in, payload.data(), payload.size() * sizeof(char16_t)) || !DecodeBatch(payload, count, inputs)) {
      return 2;
    }
    CheckBatch(*library, inputs, *g_block, intro.profile != 0);
    // The growth needs a first measure and a late one; a walk of the
    // address space per batch cost a tenth of a run's time under Wine, so
    // after the 1st, 2nd, 4th, 8th batch and then every 16th.
    ++batches;
    if (intro.profile && (batches <= 8 ? (batches & (batches - 1)) == 0 : batches % 16 == 0)) Measure(*g_block);
    SetEvent(done);
  }
  return 0;  // the parent closed the pipe: the run is over
}

}  // namespace vrifax_run
