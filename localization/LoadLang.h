// LoadLang: applies the language named by a language box to a form built
// from the main window's layout.
//
//   Form1->CmbBxLang->SetText(L"Russian");   // its change handler then runs
//   LoadLanguage(*Form1, *Form1->CmbBxLang, *Form1->Label8);  // in Russian
//
// LoadLanguage makes the box's text the current language (when it names an
// installed one), sets the captions of the caption tables (the window and
// its pages, and each check group's box and button) from the text
// lookup (the form's title and its controls, found by control id), and
// sets the web link by the box's committed value. The form must have all
// its controls created. It keeps no state of its own.
#pragma once

class TComboBox;
class TControl;
class TForm;

void LoadLanguage(TForm& form, const TComboBox& languageBox, TControl& link);
