// The named controls of the main window: one table of name and kind, from
// which the control identifiers, the names the end-to-end driver finds
// controls by (kControlNames), the layout rows' names and kinds
// (Layout.cpp) and the main window's members (app/main.h) are all made.
//
//   HWND edit = GetDlgItem(groupBox, ID_Edit3);
//
// Portable data: no <windows.h>.
#pragma once

enum class ControlKind {
  PageControl,  // tab strip with pages (SysTabControl32)
  Page,         // one page of the page control
  GroupBox,     // framed container with a caption
  Panel,        // container with a raised one-pixel edge
  Label,        // static text
  LinkLabel,    // static text drawn as a web link, clickable
  Edit,         // single-line edit
  Button,       // push button
  ComboBox,     // editable drop-down combo box
  Image,        // the program icon at 32 x 32
};

// CONTROL(name, kind): one row per named control, in identifier order (the
// first is 100). A new control is a row here and a row in Layout.cpp; the
// controls of a new check are also a row of TESSARIN_CHECK_GROUPS below.
#define TESSARIN_MAIN_CONTROLS(CONTROL) \
  CONTROL(pc, PageControl)           \
  CONTROL(tsRus, Page)               \
  CONTROL(tsUkr, Page)               \
  CONTROL(tsBulg, Page)              \
  CONTROL(tsOptions, Page)           \
  CONTROL(Panel1, Panel)             \
  CONTROL(Button6, Button)           \
  CONTROL(Button9, Button)           \
  CONTROL(gbRasSchet, GroupBox)      \
  CONTROL(Label1, Label)             \
  CONTROL(Edit3, Edit)               \
  CONTROL(Button3, Button)           \
  CONTROL(Edit6, Edit)               \
  CONTROL(gbCheckORGN, GroupBox)     \
  CONTROL(Edit8, Edit)               \
  CONTROL(Button7, Button)           \
  CONTROL(gbCheckOKPO, GroupBox)     \
  CONTROL(Edit5, Edit)               \
  CONTROL(Button5, Button)           \
  CONTROL(gbCorSchet, GroupBox)      \
  CONTROL(Label2, Label)             \
  CONTROL(Edit4, Edit)               \
  CONTROL(Button4, Button)           \
  CONTROL(Edit7, Edit)               \
  CONTROL(gbCheckPU, GroupBox)       \
  CONTROL(Edit2, Edit)               \
  CONTROL(Button2, Button)           \
  CONTROL(gbCheckINN, GroupBox)      \
  CONTROL(Edit1, Edit)               \
  CONTROL(Button1, Button)           \
  CONTROL(gbRachSchetUkr, GroupBox)  \
  CONTROL(Label9, Label)             \
  CONTROL(Edit9, Edit)               \
  CONTROL(Edit10, Edit)              \
  CONTROL(Button8, Button)           \
  CONTROL(GroupBox1, GroupBox)       \
  CONTROL(Edit11, Edit)              \
  CONTROL(Button10, Button)          \
  CONTROL(Image1, Image)             \
  CONTROL(Label3, Label)             \
  CONTROL(Label4, Label)             \
  CONTROL(Label5, Label)             \
  CONTROL(Label6, Label)             \
  CONTROL(Label7, Label)             \
  CONTROL(Label8, LinkLabel)         \
  CONTROL(gbLang, GroupBox)          \
  CONTROL(CmbBxLang, ComboBox)      

enum ControlId : int {
  kControlIdBase = 99,  // the first control is 100
#define TESSARIN_CONTROL_ID(name, kind) ID_##name,
  TESSARIN_MAIN_CONTROLS(TESSARIN_CONTROL_ID)
#undef TESSARIN_CONTROL_ID
};

struct ControlName {
  const wchar_t* name;
  int id;
};

inline constexpr ControlName kControlNames[] = {
#define TESSARIN_CONTROL_NAME(name, kind) {L## #name, ID_##name},
    TESSARIN_MAIN_CONTROLS(TESSARIN_CONTROL_NAME)
#undef TESSARIN_CONTROL_NAME
};

// Returns the kind of the control with this identifier (one of the table's).
constexpr ControlKind KindOf(int id) {
  constexpr ControlKind kinds[] = {
#define TESSARIN_CONTROL_KIND(name, kind) ControlKind::kind,
      TESSARIN_MAIN_CONTROLS(TESSARIN_CONTROL_KIND)
#undef TESSARIN_CONTROL_KIND
  };
  return kinds[id - ID_pc];
}

// CHECK_GROUP(check, group, button, firstEdit, secondEdit, caption, box):
// the group of controls of each check command, one row per entry point of
// checklib/CheckEntryPoints.h, in its order (app/CheckCommand.cpp asserts
// both): the group box, its button, its fields (0: no second field), the
// text key of the group's caption (localization/TextKeys.h) and where the
// command shows its verdict (VerdictBox in app/CheckCommand.h). The command
// table, the buttons' handlers, Enter in the fields and the captions of the
// group and its button are all made from these rows.
#define TESSARIN_CHECK_GROUPS(CHECK_GROUP)                                                          \
  CHECK_GROUP(INN, ID_gbCheckINN, ID_Button1, ID_Edit1, 0, CheckInn, PlainDialog)                   \
  CHECK_GROUP(PensionNumber, ID_gbCheckPU, ID_Button2, ID_Edit2, 0, CheckPension, PlainDialog)      \
  CHECK_GROUP(SettlementAccount, ID_gbRasSchet, ID_Button3, ID_Edit3, ID_Edit6,                     \
              CheckSettlementAccount, PlainDialog)                                                  \
  CHECK_GROUP(CorrAccount, ID_gbCorSchet, ID_Button4, ID_Edit4, ID_Edit7,                           \
              CheckCorrespondentAccount, PlainDialog)                                               \
  CHECK_GROUP(OKPO, ID_gbCheckOKPO, ID_Button5, ID_Edit5, 0, CheckOkpo, PlainDialog)                \
  CHECK_GROUP(OGRN, ID_gbCheckORGN, ID_Button7, ID_Edit8, 0, CheckOgrn, PlainDialog)                \
  CHECK_GROUP(UkrAccount, ID_gbRachSchetUkr, ID_Button8, ID_Edit9, ID_Edit10,                       \
              CheckSettlementAccount, PlainDialog)                                                  \
  CHECK_GROUP(EGN, ID_GroupBox1, ID_Button10, ID_Edit11, 0, CheckEgn, ReportBox)

// Window classes the driver looks for.
inline constexpr wchar_t kMainWindowClass[] = L"TForm1";
inline constexpr wchar_t kApplicationWindowClass[] = L"TApplication";
