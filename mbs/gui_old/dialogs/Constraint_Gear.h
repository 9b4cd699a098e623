#pragma once

// The gear-constraint dialog: creates a gear (empty element name) or edits the named one. A gear
// couples the rotations of two rigid bodies, each with a point and a rotation axis, by the ratio
// a/b of the pair a, b. OK stores the record; Cancel leaves the model as it was.
#include <wx/dialog.h>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"

class wxChoice;
class wxTextCtrl;

class Constraint_Gear : public wxDialog {
 public:
  /// Builds the dialog (identifier 10100); the caller shows it modeless.
  Constraint_Gear(wxWindow* parent, const wxString& gearName);
  ~Constraint_Gear() override;

  bool m_isCreateMode = false;
  bool m_hasError = false;
  GearRecord m_gear;
  wxString m_gearName;

  wxTextCtrl* m_nameText = nullptr;
  wxChoice* m_body1Choice = nullptr;
  wxChoice* m_body2Choice = nullptr;
  wxTextCtrl* m_positionBody1Text = nullptr;
  wxTextCtrl* m_positionBody2Text = nullptr;
  wxTextCtrl* m_rotAxisBody1Text = nullptr;
  wxTextCtrl* m_rotAxisBody2Text = nullptr;
  wxTextCtrl* m_gearRatioText = nullptr;

 private:
  void FillFromDatabase();
  void CreateControls();

  void OnNameEnter(wxCommandEvent& event);
  void OnBody1Choice(wxCommandEvent& event);
  void OnBody2Choice(wxCommandEvent& event);
  void OnPositionBody1Enter(wxCommandEvent& event);
  void OnPositionBody2Enter(wxCommandEvent& event);
  void OnRotAxisBody1Enter(wxCommandEvent& event);
  void OnRotAxisBody2Enter(wxCommandEvent& event);
  void OnGearRatioEnter(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  void ValidateBody(wxChoice* choice, std::string& body, const std::string& other);
  void ValidatePosition(wxTextCtrl* field, double position[3]);
  void ValidateRotAxis(wxTextCtrl* field, double axis[3]);

  GUI_NumberFields m_fields;
  bool m_ended = false;

  wxDECLARE_EVENT_TABLE();
};
