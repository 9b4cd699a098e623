#pragma once

// The measure dialog: a measure of body 1 relative to body 2 or the ground. A notebook holds
// the general settings and, always as its second page, the settings page of the current type.
// It edits a working record that OK stores in the model database.
#include <wx/dialog.h>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"

class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxPanel;
class wxRadioButton;
class wxTextCtrl;

class Measures : public wxDialog {
 public:
  Measures() = default;
  /// Create mode for an empty name, else edit mode for the stored measure of that name.
  Measures(wxWindow* parent, const wxString& name);

  wxNotebook* notebook = nullptr;
  wxPanel* translationalPage = nullptr;
  wxPanel* rotationalPage = nullptr;
  wxPanel* eulerPage = nullptr;
  wxTextCtrl* nameField = nullptr;
  wxChoice* body1Choice = nullptr;
  wxChoice* body2Choice = nullptr;
  wxChoice* typeChoice = nullptr;
  wxRadioButton* componentButtons[4] = {};  ///< "X", "Y", "Z", "MAG"
  wxTextCtrl* location1Field = nullptr;
  wxTextCtrl* location2Field = nullptr;
  wxTextCtrl* vectorBody1Field = nullptr;
  wxTextCtrl* vector1Body2Field = nullptr;
  wxTextCtrl* vector2Body2Field = nullptr;
  wxCheckBox* offsetBox = nullptr;
  wxRadioButton* eulerButtons[4] = {};  ///< "e0" to "e3"

  wxArrayString typeEntries;
  wxString originalName;
  MeasureRecord record;
  bool isNew = true;
  bool invalid = false;
  bool notPerpendicular = false;

  void ValidateName();
  void ValidateBody1();
  /// Body 2 into the record, both body choices marked, and the ground-only types offered only
  /// while body 2 is "GROUND".
  void ValidateBody2();
  /// The type into the record and its settings page as the second page; the page's fields are
  /// read into the record and written back unless `atOk`.
  void ApplyType(bool atOk = false);
  void ValidateLocationBody1();
  void ValidateLocationBody2();
  void ValidateVectorBody1();
  void ValidateVector1Body2();
  void ValidateVector2Body2();

 private:
  void LayoutControls();
  /// A point or vector field: three numbers into `target`, written back; `nonZero` refuses the
  /// zero vector. False (field yellow, `invalid` set) when refused.
  bool CheckTriple(wxTextCtrl* field, double target[3], bool nonZero);
  /// The two vectors on body 2 must be perpendicular; both fields turn yellow when not.
  void CheckPerpendicular();
  void ShowTriple(wxTextCtrl* field, const double v[3]);
  void OnNameEnter(wxCommandEvent& event);
  void OnBody1Choice(wxCommandEvent& event);
  void OnBody2Choice(wxCommandEvent& event);
  void OnTypeChoice(wxCommandEvent& event);
  void OnComponent(wxCommandEvent& event);
  void OnEulerIndex(wxCommandEvent& event);
  void OnFieldEnter(wxCommandEvent& event);
  void OnOffsetBox(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  GUI_NumberFields numbers;

  wxDECLARE_DYNAMIC_CLASS(Measures);
  wxDECLARE_EVENT_TABLE();
};
