// The main window's expected tables (see WindowTables.h), checked against
// the program's lists of control names and text keys as they compile.
#include "WindowTables.h"

#include <iterator>

#include "Driver.h"

namespace e2e {
namespace {

using K = ControlKind;

constexpr WindowControl kControls[] = {
    // The frame.
    {K::PageControl, L"pc", L"", 0, 0, 553, 505, nullptr},
    {K::Page, L"tsRus", L"pc", 0, 24, 553, 481, L"Россия"},
    {K::Page, L"tsUkr", L"pc", 0, 24, 553, 481, L"Украина"},
    {K::Page, L"tsBulg", L"pc", 0, 24, 553, 481, L"Болгария"},
    {K::Page, L"tsOptions", L"pc", 0, 24, 553, 481, L"Настройки"},
    {K::Panel, L"Panel1", L"", 0, 511, 553, 66, nullptr},
    {K::Button, L"Button6", L"Panel1", 465, 25, 75, 25, L"Закрыть"},
    {K::Button, L"Button9", L"Panel1", 10, 25, 75, 25, L"Справка"},
    // tsRus
    {K::GroupBox, L"gbRasSchet", L"tsRus", 8, 158, 513, 75, L" Проверить номер расчетного счета "},
    {K::Label, L"Label1", L"gbRasSchet", 280, 14, 53, 13, L"БИК банка"},
    {K::Edit, L"Edit3", L"gbRasSchet", 16, 36, 233, 21, L""},
    {K::Button, L"Button3", L"gbRasSchet", 418, 33, 75, 25, L"Проверить"},
    {K::Edit, L"Edit6", L"gbRasSchet", 280, 35, 121, 21, L""},
    {K::GroupBox, L"gbCheckORGN", L"tsRus", 10, 390, 361, 75, L" Проверить номер ОРГН "},
    {K::Edit, L"Edit8", L"gbCheckORGN", 16, 32, 233, 21, L""},
    {K::Button, L"Button7", L"gbCheckORGN", 266, 30, 75, 25, L"Проверить"},
    {K::GroupBox, L"gbCheckOKPO", L"tsRus", 8, 311, 361, 73, L" Проверить номер ОКПО "},
    {K::Edit, L"Edit5", L"gbCheckOKPO", 16, 28, 233, 21, L""},
    {K::Button, L"Button5", L"gbCheckOKPO", 266, 26, 75, 25, L"Проверить"},
    {K::GroupBox, L"gbCorSchet", L"tsRus", 8, 239, 513, 66,
     L" Проверить номер корреспондентского счета "},
    {K::Label, L"Label2", L"gbCorSchet", 280, 9, 53, 13, L"БИК банка"},
    {K::Edit, L"Edit4", L"gbCorSchet", 16, 28, 233, 21, L""},
    {K::Button, L"Button4", L"gbCorSchet", 418, 26, 75, 25, L"Проверить"},
    {K::Edit, L"Edit7", L"gbCorSchet", 280, 28, 121, 21, L""},
    {K::GroupBox, L"gbCheckPU", L"tsRus", 8, 79, 361, 73,
     L" Проверить номер пенсионного удостоверения "},
    {K::Edit, L"Edit2", L"gbCheckPU", 16, 28, 233, 21, L""},
    {K::Button, L"Button2", L"gbCheckPU", 266, 26, 75, 25, L"Проверить"},
    {K::GroupBox, L"gbCheckINN", L"tsRus", 8, 8, 361, 65, L" Проверить ИНН "},
    {K::Edit, L"Edit1", L"gbCheckINN", 16, 30, 233, 21, L""},
    {K::Button, L"Button1", L"gbCheckINN", 266, 28, 71, 25, L"Проверить"},
    // tsUkr; the frame's caption has no trailing space.
    {K::GroupBox, L"gbRachSchetUkr", L"tsUkr", 8, 8, 513, 65, L" Проверить номер расчетного счета"},
    {K::Label, L"Label9", L"gbRachSchetUkr", 282, 13, 53, 13, L"БИК банка"},
    {K::Edit, L"Edit9", L"gbRachSchetUkr", 16, 32, 233, 21, L""},
    {K::Edit, L"Edit10", L"gbRachSchetUkr", 280, 32, 121, 21, L""},
    {K::Button, L"Button8", L"gbRachSchetUkr", 418, 30, 75, 25, L"Проверить"},
    // tsBulg
    {K::GroupBox, L"GroupBox1", L"tsBulg", 8, 8, 361, 65, L" Проверить ЕГН "},
    {K::Edit, L"Edit11", L"GroupBox1", 16, 30, 233, 21, L""},
    {K::Button, L"Button10", L"GroupBox1", 266, 28, 71, 25, L"Проверить"},
    // tsOptions
    {K::Image, L"Image1", L"tsOptions", 416, 21, 32, 32, nullptr},
    {K::Label, L"Label3", L"tsOptions", 454, 21, 73, 13, L"Проверка ИНН"},
    {K::Label, L"Label4", L"tsOptions", 454, 40, 67, 13, L"Проверка р/с"},
    {K::Label, L"Label5", L"tsOptions", 454, 59, 67, 13, L"Проверка к/с"},
    {K::Label, L"Label6", L"tsOptions", 454, 78, 82, 13, L"Проверка ОКПО"},
    {K::Label, L"Label7", L"tsOptions", 454, 97, 66, 13, L"Проверка ПУ"},
    {K::LinkLabel, L"Label8", L"tsOptions", 416, 116, 111, 13, L"http://example.com/"},
    {K::GroupBox, L"gbLang", L"tsOptions", 8, 3, 185, 50, L"Язык"},
    {K::ComboBox, L"CmbBxLang", L"gbLang", 16, 18, 153, 21, nullptr},
};

constexpr CaptionRow kCaptions[] = {
    {TextKey::MainFormCaption, L""},
    {TextKey::CheckInn, L"gbCheckINN"},
    {TextKey::CheckPension, L"gbCheckPU"},
    {TextKey::CheckSettlementAccount, L"gbRasSchet"},
    {TextKey::CheckCorrespondentAccount, L"gbCorSchet"},
    {TextKey::CheckOkpo, L"gbCheckOKPO"},
    {TextKey::CheckOgrn, L"gbCheckORGN"},
    {TextKey::CheckButton, L"Button1"},
    {TextKey::CheckButton, L"Button2"},
    {TextKey::CheckButton, L"Button3"},
    {TextKey::CheckButton, L"Button4"},
    {TextKey::CheckButton, L"Button5"},
    {TextKey::CheckButton, L"Button7"},
    {TextKey::CheckButton, L"Button8"},
    {TextKey::CheckSettlementAccount, L"gbRachSchetUkr"},
    {TextKey::Exit, L"Button6"},
    {TextKey::Help, L"Button9"},
    {TextKey::Russia, L"tsRus"},
    {TextKey::Ukraine, L"tsUkr"},
    {TextKey::Bulgaria, L"tsBulg"},
    {TextKey::Language, L"gbLang"},
    {TextKey::CheckerInn, L"Label3"},
    {TextKey::CheckerSettlementAccount, L"Label4"},
    {TextKey::CheckerCorrespondentAccount, L"Label5"},
    {TextKey::CheckerOkpo, L"Label6"},
    {TextKey::CheckerPension, L"Label7"},
    {TextKey::BankBic, L"Label1"},
    {TextKey::BankBic, L"Label2"},
    {TextKey::BankBic, L"Label9"},
    {TextKey::Options, L"tsOptions"},
    {TextKey::CheckButton, L"Button10"},
    {TextKey::CheckEgn, L"GroupBox1"},
};

constexpr CheckButton kButtons[] = {
    {L"Button1", L"Edit1", nullptr, false},
    {L"Button2", L"Edit2", nullptr, false},
    {L"Button3", L"Edit3", L"Edit6", false},
    {L"Button4", L"Edit4", L"Edit7", false},
    {L"Button5", L"Edit5", nullptr, false},
    {L"Button7", L"Edit8", nullptr, false},
    {L"Button8", L"Edit9", L"Edit10", false},
    {L"Button10", L"Edit11", nullptr, true},
};

// ---- Checked as they compile ------------------------------------------------------

constexpr bool Same(const wchar_t* a, const wchar_t* b) {
  while (*a != L'\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Returns how many rows of kControls before row `end` carry this name.
constexpr int RowsNamed(const wchar_t* name, std::size_t end = std::size(kControls)) {
  int found = 0;
  for (std::size_t i = 0; i < end; ++i) found += Same(kControls[i].name, name) ? 1 : 0;
  return found;
}

// Returns whether kControls has one row for each control the program names
// (resources/ControlIds.h) and nothing else, each parent before its child.
constexpr bool OneRowPerControl() {
  if (std::size(kControls) != std::size(kControlNames)) return false;
  for (const ControlName& control : kControlNames) {
    if (RowsNamed(control.name) != 1) return false;
  }
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    if (*kControls[i].parent != L'\0' && RowsNamed(kControls[i].parent, i) != 1) return false;
  }
  return true;
}
static_assert(OneRowPerControl(), "one row per control of resources/ControlIds.h, parents first");

// Returns whether every caption row names a control of kControls (or the
// title bar) and every text key of localization/TextKeys.h is shown.
constexpr bool EveryTextKeyShown() {
  for (const CaptionRow& row : kCaptions) {
    if (*row.control != L'\0' && RowsNamed(row.control) != 1) return false;
  }
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    bool shown = false;
    for (const CaptionRow& row : kCaptions) {
      shown = shown || static_cast<std::size_t>(row.key) == key;
    }
    if (!shown) return false;
  }
  return true;
}
static_assert(EveryTextKeyShown(), "every caption on a control, every text key on a caption");
static_assert(std::size(kCaptions) == 32, "the window shows 32 captions");

// Returns whether there is one check button per entry point, each a button
// of kControls reading edits of kControls, with a second field exactly for
// the checks that take two.
constexpr bool OneButtonPerEntryPoint() {
  if (std::size(kButtons) != kCheckCount) return false;
  for (std::size_t i = 0; i < kCheckCount; ++i) {
    const CheckButton& b = kButtons[i];
    if (RowsNamed(b.button) != 1 || RowsNamed(b.first) != 1) return false;
    if (b.second != nullptr && RowsNamed(b.second) != 1) return false;
    if ((b.second != nullptr) != (kCheckEntryPoints[i].fields == 2)) return false;
  }
  return true;
}
static_assert(OneButtonPerEntryPoint(), "one button per entry point, with its fields");

}  // namespace

const Rows<WindowControl> kWindowControls = {kControls, std::size(kControls)};
const Rows<CaptionRow> kCaptionTable = {kCaptions, std::size(kCaptions)};
const Rows<CheckButton> kCheckButtons = {kButtons, std::size(kButtons)};

const WindowControl& ControlNamed(const std::wstring& name) {
  for (const WindowControl& control : kControls) {
    if (name == control.name) return control;
  }
  Fail(L"the window has no control " + name);
}

int PageOf(const WindowControl& control) {
  const WindowControl* c = &control;
  while (*c->parent != L'\0' && !Same(c->parent, L"pc")) c = &ControlNamed(c->parent);
  if (*c->parent == L'\0') return -1;
  int page = 0;
  for (const WindowControl& row : kControls) {
    if (&row == c) return page;
    if (row.kind == ControlKind::Page) ++page;
  }
  Fail(L"no page holds " + std::wstring(control.name));
}

int PageCount() {
  int pages = 0;
  for (const WindowControl& row : kControls) pages += row.kind == ControlKind::Page ? 1 : 0;
  return pages;
}

std::wstring KeyName(TextKey key) {
  std::wstring name;
  for (const char16_t* c = TextKeyOf(key).textKey; *c != u'\0'; ++c)
    name += static_cast<wchar_t>(*c);
  return name;
}

}  // namespace e2e
