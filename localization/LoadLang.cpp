// The main window localisation: the caption table and the link table, and
// LoadLanguage walking them (see LoadLang.h).
#include "localization/LoadLang.h"

#include <string>

#include "controls/Form.h"
#include "localization/TextKeys.h"
#include "localization/uLocalize.h"
#include "platform/WideText.h"
#include "resources/ControlIds.h"
#include "resources/Layout.h"

namespace {

// One caption set from a text key; kFormParent stands for the window itself
// (its title bar).
struct CaptionRow {
  TextKey text;
  int control;
};

// Applied in this order: the window's title, the check groups' boxes, their
// buttons, then the pages and the controls outside the check groups.
constexpr CaptionRow kTitleCaption[] = {{TextKey::MainFormCaption, kFormParent}};

// The captions of the check groups (resources/ControlIds.h): every group's
// box, then every group's button.
constexpr CaptionRow kCheckGroupCaptions[] = {
#define CHECK_GROUP_BOX(check, group, button, firstEdit, secondEdit, caption, box) {TextKey::caption, group},
#define CHECK_GROUP_BUTTON(check, group, button, firstEdit, secondEdit, caption, box) {TextKey::CheckButton, button},
    TESSARIN_CHECK_GROUPS(CHECK_GROUP_BOX) TESSARIN_CHECK_GROUPS(CHECK_GROUP_BUTTON)
#undef CHECK_GROUP_BUTTON
#undef CHECK_GROUP_BOX
};

constexpr CaptionRow kCaptionTable[] = {
    {TextKey::Exit, ID_Button6},
    {TextKey::Help, ID_Button9},
    {TextKey::Russia, ID_tsRus},
    {TextKey::Ukraine, ID_tsUkr},
    {TextKey::Bulgaria, ID_tsBulg},
    {TextKey::Language, ID_gbLang},
    {TextKey::CheckerInn, ID_Label3},
    {TextKey::CheckerSettlementAccount, ID_Label4},
    {TextKey::CheckerCorrespondentAccount, ID_Label5},
    {TextKey::CheckerOkpo, ID_Label6},
    {TextKey::CheckerPension, ID_Label7},
    {TextKey::BankBic, ID_Label1},
    {TextKey::BankBic, ID_Label2},
    {TextKey::BankBic, ID_Label9},
    {TextKey::Options, ID_tsOptions},
};

// The web link by the committed value of the language box, compared with
// letter case in this order. The product's site is not published yet: the
// addresses lie under the reserved example domains, all in this one table;
// the localised ones under the one whose name draws narrowest, so that each
// ends inside Label8's 111 design pixels also at 120 dpi.
struct LinkRow {
  const wchar_t* committedValue;
  const wchar_t* address;
};
constexpr LinkRow kLinkTable[] = {
    {L"French", L"http://example.net/fr"},
    {L"Russian", L"http://example.net/ru"},
    {L"Bulgarian", L"http://example.net/bg"},
};
constexpr wchar_t kGenericAddress[] = L"http://example.com/";

// Sets one caption of form unless it already shows text.
void ApplyCaption(TForm& form, const CaptionRow& row, const std::wstring& text) {
  if (row.control == kFormParent) {
    if (WindowText(form.Handle()) != text) {
      SetWindowTextW(form.Handle(), text.c_str());  // a refused text leaves the old title
    }
    return;
  }
  TControl* control = form.Control(row.control);
  if (control != nullptr && control->Caption() != text) control->SetCaption(text);
}

// Sets the captions of a table from the current language.
template <std::size_t N>
void ApplyCaptions(TForm& form, const CaptionRow (&table)[N]) {
  for (const CaptionRow& row : table) {
    ApplyCaption(form, row, ToWide(GetLangString(TextKeyOf(row.text).textKey)));
  }
}

// Returns the address for the committed value.
const wchar_t* LinkFor(const std::wstring& committed) {
  for (const LinkRow& row : kLinkTable) {
    if (committed == row.committedValue) return row.address;
  }
  return kGenericAddress;
}

}  // namespace

void LoadLanguage(TForm& form, const TComboBox& languageBox, TControl& link) {
  // The result is not examined: a text that names no installed language
  // leaves the current language as it was.
  static_cast<void>(SetCurrentLang(ToU16(languageBox.Text())));
  ApplyCaptions(form, kTitleCaption);
  ApplyCaptions(form, kCheckGroupCaptions);
  ApplyCaptions(form, kCaptionTable);
  const std::wstring address = LinkFor(languageBox.CommittedValue());
  if (link.Caption() != address) link.SetCaption(address);
}
