// The printed profile: per kind the calls, calls per second (calls over
// their summed time), the median and 99th percentile of one call; per
// worker its growth per call and whether that is a leak.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vrifax-run/Profile.h"

namespace vrifax_run {
namespace {

TEST(Profile, KindsAndPercentiles) {
  Profile profile;
  // 100 INN calls of 1..100 us: median 50 us (nearest rank), p99 99 us,
  // 100 calls in 5050 us.
  for (int us = 100; us >= 1; --us) profile.Add(Kind::INN, us * 1e-6);
  profile.Add(Kind::EGN, 2e-6);
  const std::string text = profile.Text({});
  EXPECT_EQ(text,
            "profile        calls     calls/s   median us      p99 us\n"
            "inn              100       19802      50.000      99.000\n"
            "snils              0           -           -           -\n"
            "rs                 0           -           -           -\n"
            "ks                 0           -           -           -\n"
            "okpo               0           -           -           -\n"
            "ogrn               0           -           -           -\n"
            "ua_account         0           -           -           -\n"
            "egn                1      500000       2.000       2.000\n");
}

TEST(Profile, WhatIsALeak) {
  struct Case {
    WorkerGrowth growth;
    bool memory;
    bool handles;
    const char* reason;
  };
  const Case cases[] = {
      {{1, 8192, 819200, 0}, true, false, "100 bytes a call"},
      {{1, 8192, 65536, 0}, false, false, "one 64 KB step of a heap: 8 bytes a call"},
      {{1, 1000, 60000, 0}, false, false, "60 bytes a call, but less than 64 KB in all"},
      {{1, 8192, 0, 8192}, false, true, "a handle a call"},
      {{1, 8192, 0, 3}, false, false, "a few handles once"},
      {{1, 0, 819200, 100}, false, false, "one batch: nothing to compare"},
      {{1, 8192, -4096, -2}, false, false, "shrinking"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeaksMemory(c.growth), c.memory) << c.reason;
    EXPECT_EQ(LeaksHandles(c.growth), c.handles) << c.reason;
  }
  Profile profile;
  const std::string text = profile.Text({{1, 8192, 819200, 0}, {2, 0, 0, 0}, {3, 8192, 4096, 0}});
  EXPECT_NE(text.find("worker 1: 8192 calls after its first batch: private memory +819200 bytes (100.0 a call), "
                      "handles +0 (0.0000 a call): leaks memory\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("worker 2: one batch or none: growth not measured\n"), std::string::npos) << text;
  EXPECT_NE(text.find("worker 3: 8192 calls after its first batch: private memory +4096 bytes (0.5 a call), "
                      "handles +0 (0.0000 a call): no leak\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace vrifax_run
