// The main window TForm1: one member per component of the window (the
// manifest, then the named controls of resources/ControlIds.h) and its
// event handlers other than the check commands'.
//
//   Application->CreateForm(&Form1);
//   Form1->Edit1->Text();
#pragma once

#include "controls/Form.h"
#include "resources/ControlIds.h"

class TForm1 : public TForm {
 public:
  TForm1();

  TXPManifest* XPManifest1 = nullptr;
  // One member per named control of the window (resources/ControlIds.h),
  // of the component class of its kind: TEdit* Edit3, TButton* Button3, ...
#define TESSARIN_MEMBER(name, kind) ControlClass<ControlKind::kind>* name = nullptr;
  TESSARIN_MAIN_CONTROLS(TESSARIN_MEMBER)
#undef TESSARIN_MEMBER

  // The check buttons' handlers are made from the command table
  // (app/CheckCommand.h); these are the others.
  void Button6Click(TObject* Sender);
  void Button9Click(TObject* Sender);
  void Label8Click(TObject* Sender);
  void FormCreate(TObject* Sender);
  void CmbBxLangPropertiesChange(TObject* Sender);
};

// The single main window, set before its contents are built.
extern TForm1* Form1;
