// vrifax-run on POSIX systems: the reference rules only (no check library
// can be loaded here), for use in shell pipelines.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>

#include "tools/vrifax-run/Tool.h"

namespace {

// PosixSystem supplies the System hooks that RunTool calls for input, output, timing and seeds; it
// has no library loader, so only runs that use the reference rules can succeed with it.
class PosixSystem : public vrifax_run::System {
 public:
  std::unique_ptr<std::istream> OpenCorpus(const std::string& path, std::string* error) override {
    // A "-" path wraps the standard input's buffer in a new istream that does not own it, so
    // destroying the returned stream leaves std::cin usable.
    if (path == "-") return std::make_unique<std::istream>(std::cin.rdbuf());
    // errno is cleared first so that a failed open that sets no errno gets the generic message,
    // not one left over from an earlier call.
    errno = 0;
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (file->is_open()) return file;
    *error = errno ? std::strerror(errno) : "cannot be opened";
    return nullptr;
  }

  void Out(std::string_view text) override { Write(stdout, text); }
  void Err(std::string_view text) override { Write(stderr, text); }
  bool ErrIsTerminal() override { return isatty(STDERR_FILENO) == 1; }

  // Every library request fails here, with the reason in *error and a null checker.
  std::unique_ptr<vrifax_run::BatchChecker> OpenLibrary(const std::string&, const vrifax_run::LibraryRun&,
                                                        vrifax_run::LibraryIdentity*, std::string* error) override {
    *error = "this build loads no check library; --rules and check --rules use the reference rules";
    return nullptr;
  }

  std::unique_ptr<std::ostream> CreateReport(const std::string& path, std::string* error) override {
    errno = 0;
    auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (file->is_open()) return file;
    *error = errno ? std::strerror(errno) : "cannot be created";
    return nullptr;
  }

  // This build has no version record.
  std::string ToolVersion() override { return vrifax_run::kNoVersion; }

  // steady_clock's epoch is arbitrary, so only the difference between two calls means anything.
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  unsigned Processors() override {
    // sysconf returns -1 when the count is unknown or the call fails; any count below one is taken
    // as a single processor.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<unsigned>(count) : 1;
  }

  std::uint64_t FreshSeed() override {
    std::random_device device;
    // Two draws are combined, the first shifted up by 32 bits, so the seed spans 64 bits when each
    // draw is 32 bits wide.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }

 private:
  static void Write(std::FILE* stream, std::string_view text) {
    // A closed pipe leaves nothing to report to.
    (void)std::fwrite(text.data(), 1, text.size(), stream);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is dropped, because ParseOptions takes the arguments without the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  PosixSystem system;
  try {
    const int code = vrifax_run::RunTool(args, system);
    // If standard output cannot be flushed, the report did not fully reach its destination, so the
    // run's own code is replaced by kExitUsage.
    return std::fflush(stdout) == 0 ? code : vrifax_run::kExitUsage;
  } catch (const std::exception& e) {
    // Any standard exception that escapes RunTool is reported on standard error with the program's
    // name in front.
    system.Err(std::string("vrifax-run: ") + e.what() + "\n");
    return vrifax_run::kExitUsage;
  }
}
