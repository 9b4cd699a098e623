#pragma once

// The parameter and spline dialogs of the model tree: modeless, each edits a working record
// that OK stores in the model database (create mode for an empty element name).
#include <wx/dialog.h>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"

class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxTextCtrl;

class Data_Object_Param : public wxDialog {
 public:
  Data_Object_Param() = default;
  Data_Object_Param(wxWindow* parent, const wxString& name);

  wxTextCtrl* nameCtrl = nullptr;
  wxTextCtrl* valueCtrl = nullptr;
  bool createMode = true;
  bool invalid = false;
  ParameterRecord record;
  wxString originalName;

 private:
  void OnNameEnter(wxCommandEvent& event);
  void OnValueEnter(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void CheckName();
  void CheckValue();

  GUI_NumberFields numbers;

  wxDECLARE_DYNAMIC_CLASS(Data_Object_Param);
  wxDECLARE_EVENT_TABLE();
};

class Data_Object_Spline : public wxDialog {
 public:
  Data_Object_Spline() = default;
  Data_Object_Spline(wxWindow* parent, const wxString& name);

  wxTextCtrl* nameCtrl = nullptr;
  wxFilePickerCtrl* pathPicker = nullptr;
  wxTextCtrl* headerLinesCtrl = nullptr;
  wxTextCtrl* columnXCtrl = nullptr;
  wxTextCtrl* columnYCtrl = nullptr;
  bool createMode = true;
  bool invalid = false;
  SplineRecord record;
  wxString originalName;

 private:
  void OnNameEnter(wxCommandEvent& event);
  void OnPathChanged(wxFileDirPickerEvent& event);
  void OnHeaderLinesEnter(wxCommandEvent& event);
  void OnColumnXEnter(wxCommandEvent& event);
  void OnColumnYEnter(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void CheckName();
  /// The field as an unsigned count of at least `minimum`; marks it and sets `invalid`.
  void CheckCount(wxTextCtrl* field, unsigned& target, unsigned minimum);

  wxDECLARE_DYNAMIC_CLASS(Data_Object_Spline);
  wxDECLARE_EVENT_TABLE();
};

/// Unlocks the model tree after its element dialog ended with OK or Cancel.
void GUI_elementDialogEnded();
