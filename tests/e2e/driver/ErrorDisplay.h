// What the program's default exception display looks like to a test: a
// message box titled with the application title, the error icon, one OK
// button, and a text that holds every part given and no unfilled insert.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Driver.h"

namespace e2e {

inline void ExpectErrorDisplay(const Dialog& d, const std::vector<std::wstring>& parts) {
  EXPECT_EQ(d.title, L"Tessarin");
  EXPECT_EQ(d.iconKind, L"error");
  EXPECT_EQ(d.buttons, std::vector<std::wstring>{L"OK"});
  for (const std::wstring& part : parts) {
    EXPECT_NE(d.text.find(part), std::wstring::npos)
        << "\"" << Utf8(part) << "\" not in \"" << Utf8(d.text) << "\"";
  }
  EXPECT_EQ(d.text.find(L"%1"), std::wstring::npos) << "an unfilled insert: " << Utf8(d.text);
}

}  // namespace e2e
