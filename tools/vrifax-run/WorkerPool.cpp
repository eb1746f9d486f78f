// Starting, feeding, watching and replacing the workers.
#include "tools/vrifax-run/WorkerPool.h"

#include <cstdio>

#include "tools/vrifax-run/Worker.h"

namespace vrifax_run {
namespace {

// How often a wait looks at the workers' progress, at most.
constexpr DWORD kLookEveryMs = 250;
// The least time a new worker is given to start and load the library: a
// process start is no check, and takes seconds on a slow or busy machine.
constexpr DWORD kLeastLoadMs = 60000;
// The exit code a worker ended for a hang is given.
constexpr UINT kHungExitCode = 0xDEAD;

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw RunError("the path of vrifax-run.exe is unknown");
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

std::string SystemText(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
  return text;
}

// Returns a copy of `handle` placed in `process`, as its value there.
std::uint64_t PlaceIn(HANDLE process, HANDLE handle) {
  HANDLE there = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, process, &there, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    throw RunError(SystemText("DuplicateHandle"));
  }
  return static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(there));
}

bool WriteAll(HANDLE out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
    if (!WriteFile(out, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// Returns a job that ends its processes when this process ends, or null
// where jobs are not to be had (the workers then end when their input does).
HANDLE KillOnCloseJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

WorkerPool::WorkerPool(std::wstring libraryPath, const LibraryRun& how)
    : libraryPath_(std::move(libraryPath)),
      selfPath_(OwnPath()),
      timeoutMs_(how.timeoutSeconds * 1000u),
      profile_(how.profile),
      job_(KillOnCloseJob()),
      slots_(how.workers < 1 ? 1 : how.workers) {
  // The workers do not inherit the report's pipe or file: a reader of it
  // sees its end when this process ends. Nothing to do if it fails.
  SetHandleInformation(GetStdHandle(STD_OUTPUT_HANDLE), HANDLE_FLAG_INHERIT, 0);
  Launch(slots_[0]);
  AwaitReady(slots_[0]);
}

WorkerPool::~WorkerPool() {
  for (Slot& slot : slots_) Stop(slot);
}

void WorkerPool::Launch(Slot& slot) {
  Worker& worker = slot.worker;
  worker.mapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(sizeof(WorkerBlock)), nullptr));
  if (!worker.mapping.get()) throw RunError(SystemText("CreateFileMapping"));
  worker.block = BlockView(MapViewOfFile(worker.mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
  if (!worker.block.get()) throw RunError(SystemText("MapViewOfFile"));
  worker.done.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!worker.done.get()) throw RunError(SystemText("CreateEvent"));

  // The worker's standard input is the pipe; its output and errors are
  // ours, so that what the library prints is seen and never mixes with
  // the report.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20)) throw RunError(SystemText("CreatePipe"));
  KernelHandle childInput(readEnd);
  worker.input.reset(writeEnd);
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);  // failing, the worker only holds its own pipe open
  HANDLE errors = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &errors, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);  // failing, the worker writes nowhere
  KernelHandle childErrors(errors);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = childErrors.get();
  startup.hStdError = childErrors.get();
  std::wstring command = L"\"" + selfPath_ + L"\" " + kWorkerSwitch;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(selfPath_.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    throw RunError(SystemText("starting a worker process"));
  }
  worker.process.reset(process.hProcess);
  CloseHandle(process.hThread);
  if (job_.get()) AssignProcessToJobObject(job_.get(), worker.process.get());  // failing, see KillOnCloseJob
  childInput.reset();
  childErrors.reset();

  WorkerIntro intro{kWorkerIntroMagic, static_cast<std::uint32_t>(libraryPath_.size()),
                    PlaceIn(worker.process.get(), worker.mapping.get()),
                    PlaceIn(worker.process.get(), worker.done.get()), profile_ ? 1u : 0u, 0};
  slot.measures = {};
  // A write that fails means the worker is gone; the wait below says how.
  if (WriteAll(worker.input.get(), &intro, sizeof intro)) {
    WriteAll(worker.input.get(), libraryPath_.data(), libraryPath_.size() * sizeof(wchar_t));
  }
  slot.phase = Phase::Launched;
}

void WorkerPool::AwaitReady(Slot& slot) {
  Worker& worker = slot.worker;
  const HANDLE waits[] = {worker.done.get(), worker.process.get()};
  const DWORD loadMs = timeoutMs_ > kLeastLoadMs ? timeoutMs_ : kLeastLoadMs;
  const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, loadMs);
  const auto state = static_cast<WorkerState>(worker.block->state.load(std::memory_order_acquire));
  if (waited == WAIT_OBJECT_0 && state == WorkerState::Ready) {
    slot.phase = Phase::Ready;
    return;
  }
  std::string why;
  if (waited == WAIT_TIMEOUT) {
    why = "the check library did not load within " + std::to_string(loadMs / 1000) + " s";
    TerminateProcess(worker.process.get(), kHungExitCode);
  } else if (state == WorkerState::LoadFailed) {
    why = ReadEndText(*worker.block.get());
    if (why.empty()) why = "the worker process could not load the check library";
  } else {
    why = "the worker process ended while loading the check library: " + EndedText(worker);
  }
  throw RunError(why);
}

void WorkerPool::Stop(Slot& slot) {
  if (slot.phase == Phase::Stopped) return;
  Worker& worker = slot.worker;
  worker.input.reset();  // the worker ends at the end of its input
  if (WaitForSingleObject(worker.process.get(), 2000) != WAIT_OBJECT_0) {
    TerminateProcess(worker.process.get(), kHungExitCode);
    WaitForSingleObject(worker.process.get(), INFINITE);
  }
  slot.worker = Worker();
  slot.phase = Phase::Stopped;
}

void WorkerPool::Send(Slot& slot, const Batch& inputs, std::size_t from) {
  if (slot.phase == Phase::Stopped) Launch(slot);
  if (slot.phase == Phase::Launched) AwaitReady(slot);
  Worker& worker = slot.worker;
  worker.block->completed.store(0, std::memory_order_release);
  worker.seenChecks = worker.block->checksStarted.load(std::memory_order_acquire);
  worker.seenAt = GetTickCount64();
  // A write that fails means the worker is gone; Await says how.
  const std::string header = inputs.Header(from);
  if (WriteAll(worker.input.get(), header.data(), header.size())) {
    WriteAll(worker.input.get(), inputs.Payload(from), inputs.PayloadUnits(from) * sizeof(char16_t));
  }
}

void WorkerPool::Observe(Worker& worker, ULONGLONG now) {
  const std::uint32_t checks = worker.block->checksStarted.load(std::memory_order_acquire);
  if (checks != worker.seenChecks) {
    worker.seenChecks = checks;
    worker.seenAt = now;
  }
}

WorkerPool::Wait WorkerPool::Await(Slot& slot, std::uint32_t* hungIndex) {
  Worker& worker = slot.worker;
  const HANDLE waits[] = {worker.done.get(), worker.process.get()};
  const DWORD look = timeoutMs_ < kLookEveryMs ? timeoutMs_ : kLookEveryMs;
  for (;;) {
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, look);
    if (waited == WAIT_OBJECT_0) return Wait::Done;
    if (waited == WAIT_OBJECT_0 + 1) return Wait::Died;
    if (waited != WAIT_TIMEOUT) throw RunError(SystemText("WaitForMultipleObjects"));
    const ULONGLONG now = GetTickCount64();
    for (Slot& other : slots_) {
      if (other.phase == Phase::Ready) Observe(other.worker, now);
    }
    const std::uint32_t running = worker.block->running.load(std::memory_order_acquire);
    if (running != 0 && now - worker.seenAt >= timeoutMs_) {
      *hungIndex = running - 1;
      return Wait::Hung;
    }
  }
}

std::string WorkerPool::EndedText(const Worker& worker) const {
  const std::string said = ReadEndText(*worker.block.get());
  if (!said.empty()) return said;
  DWORD code = 0;
  if (!GetExitCodeProcess(worker.process.get(), &code)) return SystemText("GetExitCodeProcess");
  // Exception codes (severity error) name themselves in hex.
  if (code >= 0xC0000000u) return "exception " + Hex(code);
  return "exit code " + std::to_string(code);
}

void WorkerPool::Submit(const Batch& inputs) {
  Slot& slot = slots_[nextSubmit_];
  nextSubmit_ = (nextSubmit_ + 1) % slots_.size();
  // A worker starts when a batch is there for it (Send), not before: a
  // corpus of one batch would otherwise wait for a second worker to start
  // and to end, for nothing.
  Send(slot, inputs, 0);
}

std::vector<Verdict> WorkerPool::Collect(const Batch& inputs) {
  Slot& slot = slots_[nextCollect_];
  nextCollect_ = (nextCollect_ + 1) % slots_.size();
  std::vector<Verdict> verdicts;
  verdicts.reserve(inputs.Size());
  callSeconds_.clear();
  while (verdicts.size() < inputs.Size()) {
    std::uint32_t hungIndex = 0;
    const Wait wait = Await(slot, &hungIndex);
    if (wait == Wait::Hung) {
      // Ended first, so that what it left in the block stays as it is read.
      TerminateProcess(slot.worker.process.get(), kHungExitCode);
      WaitForSingleObject(slot.worker.process.get(), INFINITE);
    }
    const BlockReading reading = ReadBlock(*slot.worker.block.get(), inputs.Size() - verdicts.size());
    if (!reading.damage.empty()) {
      // The library wrote into the block: nothing in it is taken for this
      // batch, and the next batch gets a new worker.
      while (verdicts.size() < inputs.Size()) {
        verdicts.push_back(Verdict::Fault("the worker's shared block is damaged: " + reading.damage));
      }
      callSeconds_.resize(verdicts.size(), -1.0);
      Stop(slot);
      break;
    }
    const std::size_t completed = reading.verdicts.size();
    verdicts.insert(verdicts.end(), reading.verdicts.begin(), reading.verdicts.end());
    if (profile_ && wait == Wait::Done) {
      // The worker writes the times at the end of a batch: a worker that
      // died or hung left none for this one.
      const std::vector<double> calls = ReadCallSeconds(*slot.worker.block.get(), completed);
      callSeconds_.insert(callSeconds_.end(), calls.begin(), calls.end());
      TakeMeasures(slot);
    }
    if (profile_) callSeconds_.resize(verdicts.size(), -1.0);
    if (wait == Wait::Done || verdicts.size() == inputs.Size()) break;
    // The input the worker was at when it died or hung has no verdict of
    // the library's; a new worker takes the ones after it.
    if (wait == Wait::Hung) {
      // A check that ended just before the worker did was no hang, and the
      // one after it was cut short: a new worker takes it again.
      if (completed == hungIndex) {
        verdicts.push_back(Verdict::Hang("no verdict within " + std::to_string(timeoutMs_ / 1000) +
                                         " s: the worker process was ended"));
      }
    } else {
      verdicts.push_back(Verdict::Ended(std::string("the worker process ended ") +
                                        (reading.inCheck ? "during this check" : "before this check") + ": " +
                                        EndedText(slot.worker)));
    }
    callSeconds_.resize(verdicts.size(), -1.0);  // the input that hung or ended had no call that ended
    Stop(slot);
    if (verdicts.size() < inputs.Size()) Send(slot, inputs, verdicts.size());
  }
  while (verdicts.size() < inputs.Size()) verdicts.push_back(Verdict::Ended("the worker gave no verdict"));
  callSeconds_.resize(verdicts.size(), -1.0);  // no call ended for a hang or an end
  return verdicts;
}

void WorkerPool::TakeMeasures(Slot& slot) {
  const WorkerBlock& block = *slot.worker.block.get();
  const std::uint64_t checks = block.measuredChecks.load(std::memory_order_acquire);
  if (checks == 0) return;  // the worker could not measure itself
  Measures& m = slot.measures;
  const std::uint64_t privateBytes = block.privateBytes.load(std::memory_order_relaxed);
  const std::uint64_t handles = block.handles.load(std::memory_order_relaxed);
  if (!m.first) {
    m.first = true;
    m.firstChecks = checks;
    m.firstPrivate = privateBytes;
    m.firstHandles = handles;
  }
  m.lastChecks = checks;
  m.lastPrivate = privateBytes;
  m.lastHandles = handles;
}

std::vector<WorkerGrowth> WorkerPool::Growth() {
  std::vector<WorkerGrowth> growth;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Measures& m = slots_[i].measures;
    WorkerGrowth g;
    g.worker = static_cast<unsigned>(i + 1);
    if (m.first) {
      g.calls = m.lastChecks - m.firstChecks;
      g.privateBytes = static_cast<std::int64_t>(m.lastPrivate) - static_cast<std::int64_t>(m.firstPrivate);
      g.handles = static_cast<std::int64_t>(m.lastHandles) - static_cast<std::int64_t>(m.firstHandles);
    }
    growth.push_back(g);
  }
  return growth;
}

}  // namespace vrifax_run
