#pragma once

// The tyre force dialog: a tyre, described by its property file, on one rigid wheel body.
#include "GUI_Forces.h"

class wxFocusEvent;

class ForceTire : public GUI_ForceDialog {
 public:
  ForceTire() = default;
  ForceTire(wxWindow* parent, const wxString& name);

  TireForceRecord record;
  wxTextCtrl* nameCtrl = nullptr;
  wxChoice* bodyChoice = nullptr;
  wxFilePickerCtrl* parameterPicker = nullptr;
  wxChoice* unitChoice = nullptr;

  void ValidateName(wxCommandEvent& event);
  void ValidateBody1(wxCommandEvent& event);
  /// The picker's path is taken when it names a ".tir" file and can be written into the model
  /// files; otherwise it is refused with a message and the stored path comes back.
  bool CheckParameterFile();

 private:
  void OnParameterFileChanged(wxFileDirPickerEvent& event);
  void OnParameterFileEnter(wxCommandEvent& event);
  void OnParameterFileLeft(wxFocusEvent& event);
  void OnUnitChoice(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  wxDECLARE_DYNAMIC_CLASS(ForceTire);
  wxDECLARE_EVENT_TABLE();
};
