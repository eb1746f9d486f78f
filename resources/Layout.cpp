// The main window's layout table (see Layout.h): frame, then the pages
// Russia, Ukraine, Bulgaria and Settings, each in creation order.
#include "resources/Layout.h"

namespace {

// A control of the table in ControlIds.h: its name, kind and identifier.
#define NAMED(name) #name, KindOf(ID_##name), ID_##name
constexpr int N = kNoTabStop;
constexpr int kPageTop = kTabStripHeight;  // pages start below the tab strip

}  // namespace

const LayoutRow kMainLayout[] = {
    // Frame of the window.
    {NAMED(pc), kFormParent, 0, 0, 553, 505, u"", 0, nullptr},
    {NAMED(tsRus), ID_pc, 0, kPageTop, 553, 481, u"Россия", N, nullptr},
    {NAMED(tsUkr), ID_pc, 0, kPageTop, 553, 481, u"Украина", N, nullptr},
    {NAMED(tsBulg), ID_pc, 0, kPageTop, 553, 481, u"Болгария", N, nullptr},
    {NAMED(tsOptions), ID_pc, 0, kPageTop, 553, 481, u"Настройки", N, nullptr},
    {NAMED(Panel1), kFormParent, 0, 511, 553, 66, u"", 1, nullptr},
    {NAMED(Button6), ID_Panel1, 465, 25, 75, 25, u"Закрыть", 0, "Button6Click"},
    {NAMED(Button9), ID_Panel1, 10, 25, 75, 25, u"Справка", 1, "Button9Click"},

    // Page tsRus (Russia).
    {NAMED(gbRasSchet), ID_tsRus, 8, 158, 513, 75,
     u" Проверить номер расчетного счета ", 0, nullptr},
    {NAMED(Label1), ID_gbRasSchet, 280, 14, 53, 13, u"БИК банка", N, nullptr},
    {NAMED(Edit3), ID_gbRasSchet, 16, 36, 233, 21, u"", 0, nullptr},
    {NAMED(Button3), ID_gbRasSchet, 418, 33, 75, 25, u"Проверить", 1, "Button3Click"},
    {NAMED(Edit6), ID_gbRasSchet, 280, 35, 121, 21, u"", 2, nullptr},
    {NAMED(gbCheckORGN), ID_tsRus, 10, 390, 361, 75,
     u" Проверить номер ОРГН ", 1, nullptr},
    {NAMED(Edit8), ID_gbCheckORGN, 16, 32, 233, 21, u"", 0, nullptr},
    {NAMED(Button7), ID_gbCheckORGN, 266, 30, 75, 25, u"Проверить", 1, "Button7Click"},
    {NAMED(gbCheckOKPO), ID_tsRus, 8, 311, 361, 73,
     u" Проверить номер ОКПО ", 2, nullptr},
    {NAMED(Edit5), ID_gbCheckOKPO, 16, 28, 233, 21, u"", 0, nullptr},
    {NAMED(Button5), ID_gbCheckOKPO, 266, 26, 75, 25, u"Проверить", 1, "Button5Click"},
    {NAMED(gbCorSchet), ID_tsRus, 8, 239, 513, 66,
     u" Проверить номер корреспондентского счета ", 3, nullptr},
    {NAMED(Label2), ID_gbCorSchet, 280, 9, 53, 13, u"БИК банка", N, nullptr},
    {NAMED(Edit4), ID_gbCorSchet, 16, 28, 233, 21, u"", 0, nullptr},
    {NAMED(Button4), ID_gbCorSchet, 418, 26, 75, 25, u"Проверить", 1, "Button4Click"},
    {NAMED(Edit7), ID_gbCorSchet, 280, 28, 121, 21, u"", 2, nullptr},
    {NAMED(gbCheckPU), ID_tsRus, 8, 79, 361, 73,
     u" Проверить номер пенсионного удостоверения ", 4, nullptr},
    {NAMED(Edit2), ID_gbCheckPU, 16, 28, 233, 21, u"", 0, nullptr},
    {NAMED(Button2), ID_gbCheckPU, 266, 26, 75, 25, u"Проверить", 1, "Button2Click"},
    {NAMED(gbCheckINN), ID_tsRus, 8, 8, 361, 65, u" Проверить ИНН ", 5, nullptr},
    {NAMED(Edit1), ID_gbCheckINN, 16, 30, 233, 21, u"", 0, nullptr},
    {NAMED(Button1), ID_gbCheckINN, 266, 28, 71, 25, u"Проверить", 1, "Button1Click"},

    // Page tsUkr (Ukraine).
    {NAMED(gbRachSchetUkr), ID_tsUkr, 8, 8, 513, 65,
     u" Проверить номер расчетного счета", 0, nullptr},
    {NAMED(Label9), ID_gbRachSchetUkr, 282, 13, 53, 13, u"БИК банка", N, nullptr},
    {NAMED(Edit9), ID_gbRachSchetUkr, 16, 32, 233, 21, u"", 0, nullptr},
    {NAMED(Edit10), ID_gbRachSchetUkr, 280, 32, 121, 21, u"", 1, nullptr},
    {NAMED(Button8), ID_gbRachSchetUkr, 418, 30, 75, 25, u"Проверить", 2, "Button8Click"},

    // Page tsBulg (Bulgaria).
    {NAMED(GroupBox1), ID_tsBulg, 8, 8, 361, 65, u" Проверить ЕГН ", 0, nullptr},
    {NAMED(Edit11), ID_GroupBox1, 16, 30, 233, 21, u"", 0, nullptr},
    {NAMED(Button10), ID_GroupBox1, 266, 28, 71, 25, u"Проверить", 1, "Button10Click"},

    // Page tsOptions (Settings).
    {NAMED(Image1), ID_tsOptions, 416, 21, 32, 32, u"", N, nullptr},
    {NAMED(Label3), ID_tsOptions, 454, 21, 73, 13, u"Проверка ИНН", N, nullptr},
    {NAMED(Label4), ID_tsOptions, 454, 40, 67, 13, u"Проверка р/с", N, nullptr},
    {NAMED(Label5), ID_tsOptions, 454, 59, 67, 13, u"Проверка к/с", N, nullptr},
    {NAMED(Label6), ID_tsOptions, 454, 78, 82, 13, u"Проверка ОКПО", N, nullptr},
    {NAMED(Label7), ID_tsOptions, 454, 97, 66, 13, u"Проверка ПУ", N, nullptr},
    {NAMED(Label8), ID_tsOptions, 416, 116, 111, 13, u"http://example.com/",
     N, "Label8Click"},
    {NAMED(gbLang), ID_tsOptions, 8, 3, 185, 50, u"Язык", 0, nullptr},
    // Height: one text line; the box sizes its edit field to its font.
    {NAMED(CmbBxLang), ID_gbLang, 16, 18, 153, 21, u"", 0,
     "CmbBxLangPropertiesChange"},
};

#undef NAMED

const std::size_t kMainLayoutCount = sizeof(kMainLayout) / sizeof(kMainLayout[0]);

const LayoutRow* FindLayoutRow(int id) {
  for (std::size_t i = 0; i < kMainLayoutCount; ++i) {
    if (kMainLayout[i].id == id) return &kMainLayout[i];
  }
  return nullptr;
}
