// vrifax-run as a worker process: started by WorkerPool with kWorkerSwitch
// as its only argument, it reads a WorkerIntro from standard input (the
// library's full path, the shared block and the done event, handles the
// parent placed in this process), loads the library as the window does
// (existence test, full path, ordinals), then checks batch after batch
// through counted strings under the guard, leaving each verdict in the
// block, until its standard input ends. An exception that no guard took is
// written into the block before the process ends.
//
//   if (argc == 2 && argv[1] == std::wstring(kWorkerSwitch)) return RunWorker();
//
// Windows only.
#pragma once

#include <cstdint>

namespace vrifax_run {

constexpr wchar_t kWorkerSwitch[] = L"--worker";
constexpr std::uint32_t kWorkerIntroMagic = 0x31575256;  // "VRW1"

// The first bytes on a worker's standard input; the path's UTF-16 code
// units follow.
struct WorkerIntro {
  std::uint32_t magic;
  std::uint32_t pathUnits;
  std::uint64_t mapping;  // handle values in the worker
  std::uint64_t done;
  std::uint32_t profile;  // 1: time each call, measure the process after each batch
  std::uint32_t unused;
};

// Runs the worker; returns its exit code (0 at the end of its input).
int RunWorker();

}  // namespace vrifax_run
