// The keys of the real Tessarin.exe under Wine that act without a click:
// Enter in an entry field runs the check of its group, as its button does,
// from either field of a two-field group, and leaves the focus in the field;
// Help and F1 start the viewer at the current language's pages (F1 at the
// section of the page that is showing), and a language without pages of its
// own at the English ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Driver.h"
#include "ViewerStandIn.h"
#include "WindowTables.h"

namespace {

using e2e::Dialog;
using e2e::Session;

constexpr wchar_t kProductKey[] = L"Software\\Orventa\\Tessarin";

std::string Narrow(const std::wstring& s) { return e2e::Utf8(s); }

bool WaitGone(HWND dialog) {
  return e2e::Eventually([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000);
}

// ---- Enter ------------------------------------------------------------------------

// A valid identifier for each group (docs/CHECKS.md names their sources). Only
// the group under test holds text, so a check run for the wrong group finds
// empty fields and answers "not valid".
struct GroupInput {
  const wchar_t* button;
  const wchar_t* first;
  const wchar_t* second;
};
const GroupInput kGroupInputs[] = {
    {L"Button1", L"7707083893", nullptr},
    {L"Button2", L"112-233-445 95", nullptr},
    {L"Button3", L"40702810900000000025", L"044514512"},
    {L"Button4", L"30101810400000000225", L"044525225"},
    {L"Button5", L"00032537", nullptr},
    {L"Button7", L"1027700132195", nullptr},
    {L"Button8", L"26009202326400", L"300528"},
    {L"Button10", L"7523169263", nullptr},
};

const e2e::CheckButton& CheckButtonOf(const std::wstring& button) {
  for (const e2e::CheckButton& b : e2e::kCheckButtons) {
    if (button == b.button) return b;
  }
  e2e::Fail(L"no check command " + button);
}

void ClearEveryField(Session& s) {
  for (const e2e::CheckButton& b : e2e::kCheckButtons) {
    s.SetText(b.first, L"");
    if (b.second) s.SetText(b.second, L"");
  }
}

// Reads the dialog that the last command opened and closes it.
Dialog TakeVerdict(Session& s) {
  const Dialog d = s.WaitDialog();
  d.Close();
  EXPECT_TRUE(WaitGone(d.hwnd)) << "the verdict did not close";
  return d;
}

TEST(Keys, EnterInEachFieldShowsTheVerdictOfItsGroupsButton) {
  const std::wstring dir = e2e::FreshProductCopy(L"keys-enter");
  Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
  for (const GroupInput& in : kGroupInputs) {
    SCOPED_TRACE(Narrow(in.button));
    const e2e::CheckButton& b = CheckButtonOf(in.button);
    ASSERT_EQ(b.second != nullptr, in.second != nullptr) << "the test's table";
    const int page = e2e::PageOf(e2e::ControlNamed(b.button));
    if (s.ActivePage() != page) s.SelectPage(page);
    ClearEveryField(s);
    s.SetText(b.first, in.first);
    if (b.second) s.SetText(b.second, in.second);
    s.Click(b.button);
    const Dialog byButton = TakeVerdict(s);
    EXPECT_EQ(byButton.text, b.reportBox ? L"Проверка пройдена  " : L"   Проверка пройдена.   ")
        << "the samples are valid";
    std::vector<const wchar_t*> fields{b.first};
    if (b.second) fields.push_back(b.second);
    for (const wchar_t* field : fields) {
      SCOPED_TRACE(Narrow(field));
      const std::wstring before = s.Text(field);
      s.MouseClick(field);
      s.WaitFocus(field);
      s.PressKey(VK_RETURN);
      const Dialog byEnter = TakeVerdict(s);
      EXPECT_EQ(byEnter.title, byButton.title);
      EXPECT_EQ(byEnter.text, byButton.text);
      EXPECT_EQ(byEnter.iconKind, byButton.iconKind);
      s.WaitFocus(field);  // back in the field once the verdict is closed
      EXPECT_EQ(s.Text(field), before) << "Enter changed the field";
    }
  }
  EXPECT_EQ(s.Close(), 0u);
}

// ---- Help and F1 ------------------------------------------------------------------

constexpr wchar_t kChm[] = L"HelpTessarin.chm::/";

// Presses F1 (or clicks Help) and returns the arguments the viewer got.
std::wstring ViewerArgument(Session& s, e2e::ViewerStandIn& viewer, bool f1) {
  if (f1) {
    s.PressKey(VK_F1);
  } else {
    s.Click(L"Button9");
  }
  return viewer.NextArguments();
}

TEST(Keys, HelpAndF1OpenTheCurrentLanguagesPages) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);  // a first start; absent is fine
  const std::wstring dir = e2e::FreshProductCopy(L"keys-help");
  // A language the help has no pages for: a copy of the English file.
  ASSERT_TRUE(CopyFileW((dir + L"\\lang\\English.lng").c_str(),
                        (dir + L"\\lang\\German.lng").c_str(), FALSE));
  e2e::ViewerStandIn viewer(dir);
  Session s = Session::Start(dir + L"\\Tessarin.exe", dir);
  // No language chosen yet: F1 opens the English pages.
  EXPECT_EQ(ViewerArgument(s, viewer, true), std::wstring(kChm) + L"en/checks.html#russia");
  struct Case {
    const wchar_t* language;
    const wchar_t* folder;
  } const cases[] = {
      {L"English", L"en"}, {L"Russian", L"ru"},   {L"Ukrainian", L"uk"},
      {L"Bulgarian", L"bg"}, {L"French", L"fr"}, {L"German", L"en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.language));
    s.SelectPage(3);
    s.PickFromList(L"CmbBxLang", c.language);
    const std::wstring pages = std::wstring(kChm) + c.folder + L"/";
    EXPECT_EQ(ViewerArgument(s, viewer, false), pages + L"index.html");
    EXPECT_EQ(ViewerArgument(s, viewer, true), pages + L"language.html");
  }
  // F1 on the other pages opens their sections, here in Ukrainian.
  s.SelectPage(3);
  s.PickFromList(L"CmbBxLang", L"Ukrainian");
  const wchar_t* const sections[] = {L"checks.html#russia", L"checks.html#ukraine",
                                     L"checks.html#bulgaria"};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    s.SelectPage(page);
    EXPECT_EQ(ViewerArgument(s, viewer, true), std::wstring(kChm) + L"uk/" + sections[page]);
  }
  EXPECT_EQ(s.Close(), 0u);
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);  // the next test starts afresh
}

}  // namespace
