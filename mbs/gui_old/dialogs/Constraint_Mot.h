#pragma once

// The motion-constraint dialog: creates a motion (empty element name) or edits the named one. A
// motion drives a named measure between body 1 and body 2 (a rigid body or "GROUND") along an
// expression of time, blended in over an activation period. OK validates the fields in order and
// stops at the first rejected one; Cancel leaves the model as it was.
#include <wx/dialog.h>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"

class wxChoice;
class wxTextCtrl;

class Constraint_Mot : public wxDialog {
 public:
  /// Builds the dialog (identifier 10200); the caller shows it modeless.
  Constraint_Mot(wxWindow* parent, const wxString& motionName);

  bool m_isCreateMode = false;
  bool m_hasError = false;
  MotionRecord m_motion;
  wxString m_motionName;

  wxTextCtrl* m_nameText = nullptr;
  wxChoice* m_body1Choice = nullptr;
  wxChoice* m_body2Choice = nullptr;
  wxTextCtrl* m_pointBody1Text = nullptr;
  wxTextCtrl* m_pointBody2Text = nullptr;
  wxTextCtrl* m_expressionText = nullptr;
  wxTextCtrl* m_measureText = nullptr;
  wxTextCtrl* m_activationPeriodText = nullptr;

 private:
  void FillFromDatabase();
  void CreateControls();

  void OnNameEnter(wxCommandEvent& event);
  void OnBody1Choice(wxCommandEvent& event);
  void OnBody2Choice(wxCommandEvent& event);
  void OnExpressionEnter(wxCommandEvent& event);
  void OnMeasureEnter(wxCommandEvent& event);
  void OnPointBody1Enter(wxCommandEvent& event);
  void OnPointBody2Enter(wxCommandEvent& event);
  void OnActivationPeriodEnter(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  void ValidatePoint(wxTextCtrl* field, double point[3], const char* message);
  void ValidateRequiredText(wxTextCtrl* field, std::string& text, bool plain);

  GUI_NumberFields m_fields;
  bool m_ended = false;

  wxDECLARE_EVENT_TABLE();
};
