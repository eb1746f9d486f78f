// A stand-in for the help viewer: while it lives, the prefix's own
// C:\windows\hh.exe is moved aside and the recording program
// (fixtures/record_args.cpp) lies in the program's folder as hh.exe, where
// the shell's search for a bare "hh.exe" finds it. Each start appends a
// record that NextArguments reads, in the order of the starts.
//
//   ViewerStandIn viewer(dir);
//   s.Click(L"Button9");
//   EXPECT_EQ(viewer.NextArguments(), L"HelpTessarin.chm");
#pragma once

#include <string>

namespace e2e {

class ViewerStandIn {
 public:
  explicit ViewerStandIn(const std::wstring& programDir);
  ~ViewerStandIn();
  ViewerStandIn(const ViewerStandIn&) = delete;
  ViewerStandIn& operator=(const ViewerStandIn&) = delete;

  // Waits for the next start of the viewer and returns its arguments: what
  // follows the program's name on its command line. Fails the test when
  // none comes in time.
  std::wstring NextArguments(unsigned timeoutMs = 10000);

 private:
  std::wstring systemViewer_, aside_, log_;
  bool moved_ = false;
  std::size_t taken_ = 0;  // records read so far
};

// Returns what follows the program's name on a command line.
std::wstring ArgumentsOf(const std::wstring& commandLine);

}  // namespace e2e
