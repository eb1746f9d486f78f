// The shipped program with the shipped check library: every check command
// gives the valid verdict for a published identifier and the invalid verdict
// for the same identifier with its last digit changed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Driver.h"
#include "WindowTables.h"
#include "tests/unit/vrifax/Samples.h"

namespace {

using e2e::Dialog;
using e2e::Session;
using vrifax_test::Sample;

// A check command of the window (WindowTables.h) with the first published
// sample of its rule.
struct Command {
  const e2e::CheckButton& button;
  int page;  // 0 tsRus, 1 tsUkr, 2 tsBulg
  const Sample& sample;
};

std::vector<Command> Commands() {
  std::vector<Command> commands;
  for (std::size_t i = 0; i < kCheckCount; ++i) {
    const e2e::CheckButton& b = e2e::kCheckButtons[i];
    commands.push_back({b, e2e::PageOf(e2e::ControlNamed(b.button)),
                        vrifax_test::kCheckSamples[i].valid.first[0]});
  }
  return commands;
}

std::wstring Wide(const char16_t* text) {
  return text ? std::wstring(reinterpret_cast<const wchar_t*>(text)) : std::wstring();
}

// Returns text with its last digit replaced by the next digit.
std::wstring WithLastDigitChanged(std::wstring text) {
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (*it >= L'0' && *it <= L'9') {
      *it = static_cast<wchar_t>(L'0' + (*it - L'0' + 1) % 10);
      return text;
    }
  }
  ADD_FAILURE() << "no digit to change";
  return text;
}

void ExpectVerdict(const Dialog& d, const Command& c, bool valid) {
  EXPECT_EQ(d.buttons, std::vector<std::wstring>{L"OK"});
  if (c.button.reportBox) {
    EXPECT_EQ(d.title, L"Отчет о проверке ");
    EXPECT_EQ(d.text, valid ? L"Проверка пройдена  " : L"Проверка не пройдена  ");
    EXPECT_EQ(d.iconKind, valid ? L"information" : L"error");
  } else {
    EXPECT_EQ(d.title, L"Tessarin");
    EXPECT_EQ(d.text, valid ? L"   Проверка пройдена.   " : L"   Проверка не пройдена.    ");
  }
}

TEST(ShippedLibrary, EveryCommandAcceptsAPublishedSampleAndRejectsItChanged) {
  Session s = Session::Start(e2e::ProductDir() + L"\\Tessarin.exe", e2e::ProductDir());
  for (const Command& c : Commands()) {
    SCOPED_TRACE(e2e::Utf8(c.button.button));
    if (s.ActivePage() != c.page) s.SelectPage(c.page);
    const std::wstring first = Wide(c.sample.first);
    for (const bool valid : {true, false}) {
      s.SetText(c.button.first, valid ? first : WithLastDigitChanged(first));
      if (c.button.second) s.SetText(c.button.second, Wide(c.sample.second));
      s.Click(c.button.button);
      const Dialog d = s.WaitDialog();
      ExpectVerdict(d, c, valid);
      d.Close();
    }
  }
  EXPECT_EQ(s.Close(), 0u);
}

}  // namespace
