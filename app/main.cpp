// The main window TForm1: its members are bound to the controls built from
// the layout table, and its handlers to the controls' events.
#include "app/main.h"

#include <string>
#include <vector>

#include "app/CheckCommand.h"
#include "app/HelpTopics.h"
#include "controls/Application.h"
#include "localization/LoadLang.h"
#include "localization/uLocalize.h"
#include "platform/Errors.h"
#include "resources/Layout.h"
#include "settings/LangSetting.h"

TForm1* Form1 = nullptr;

namespace {

using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

// Returns the shell's ShellExecuteW, or nullptr when the shell cannot be
// loaded. Loaded on the first click, from the system folder by its full
// path: the window needs the shell only for Help and the web link, and
// loading it (with the libraries it pulls in) would lengthen every start.
ShellExecuteFn ShellExecuteEntry() {
  static const ShellExecuteFn entry = [] {
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 12) return ShellExecuteFn{nullptr};
    lstrcpyW(path + n, L"\\shell32.dll");
    const HMODULE shell = LoadLibraryW(path);  // kept for the run
    if (shell == nullptr) return ShellExecuteFn{nullptr};
    return reinterpret_cast<ShellExecuteFn>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")));
  }();
  return entry;
}

// Calls ShellExecuteW; its result is not examined (the shell or the program
// it starts reports failures), nor is a shell that cannot be loaded.
void OpenWithShell(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params) {
  if (const ShellExecuteFn entry = ShellExecuteEntry()) entry(owner, verb, file, params, nullptr, 1);
}

// Starts the help viewer at the place in the current language's pages. The
// viewer finds the file's bare name from the program's current directory.
void OpenHelp(HelpPlace place) {
  const std::u16string argument = HelpArgument(CurrentLangFile, place);
  OpenWithShell(nullptr, nullptr, L"hh.exe", reinterpret_cast<const wchar_t*>(argument.c_str()));
}

}  // namespace

TForm1::TForm1()
    : TForm(FormDescription{kMainWindowClass, kFormCaption, kFormClientWidth, kFormClientHeight,
                            kTabStripHeight, kMainLayout, kMainLayoutCount}) {
  XPManifest1 = Own(std::make_unique<TXPManifest>());
#define PUBLISH(name, kind) Publish(#name, name);
  TESSARIN_MAIN_CONTROLS(PUBLISH)
#undef PUBLISH
#define HANDLER(name) Handler(#name, [this](TObject* sender) { name(sender); })
  HANDLER(Button6Click); HANDLER(Button9Click); HANDLER(Label8Click);
  HANDLER(CmbBxLangPropertiesChange);
#undef HANDLER
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  // F1 opens the help at the section of the page that is showing.
  OnHelpKey = [this](TObject*) { OpenHelp(HelpPlaceOfPage(pc->ActivePageIndex())); };
  // Each check button runs its row of the command table, under the handler
  // name its layout row gives; Enter in a field of the group does the same.
  for (const CheckCommandRow& row : kCheckCommands) {
    const LayoutRow* button = FindLayoutRow(row.buttonId);
    if (button == nullptr || button->handler == nullptr) throw EError(u"A check button has no click handler");
    Handler(button->handler, [this, &row](TObject*) { RunCheckCommand(Handle(), row, Application->Title()); });
    EnterClicks(row.firstEditId, row.buttonId);
    if (row.secondEditId != 0) EnterClicks(row.secondEditId, row.buttonId);
  }
}

void TForm1::Button6Click(TObject*) { Close(); }

void TForm1::Button9Click(TObject*) { OpenHelp(HelpPlace::Contents); }

void TForm1::Label8Click(TObject*) {
  // Opens whatever address the link shows now.
  const std::wstring address = Label8->Caption();
  OpenWithShell(Handle(), L"open", address.c_str(), nullptr);
}

void TForm1::FormCreate(TObject*) {
  // The list: the language keys, in catalogue order.
  std::vector<std::u16string> keys;
  GetLangList(keys, false);
  CmbBxLang->ClearItems();
  for (const std::u16string& key : keys) CmbBxLang->AddItem(std::wstring(key.begin(), key.end()));
  // The saved language: a text that differs from the empty box runs
  // CmbBxLangPropertiesChange at once, before the window is first shown.
  const std::u16string saved = ReadLangSetting();
  CmbBxLang->SetText(std::wstring(saved.begin(), saved.end()));
}

void TForm1::CmbBxLangPropertiesChange(TObject*) {
  // Saved before it is applied: a language whose application fails stays saved.
  const std::wstring text = CmbBxLang->Text();
  WriteLangSetting(std::u16string(text.begin(), text.end()));
  LoadLanguage(*this, *CmbBxLang, *Label8);
}
