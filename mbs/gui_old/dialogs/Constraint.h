#pragma once

// The generic-constraint dialog: creates a generic constraint (empty element name) or edits the
// named one. Body 1 is a rigid body, body 2 the ground ("GROUND"), a rigid body or a flexible
// body, at whose interface node the constraint then acts with all six degrees of freedom
// locked. The constraint's marker in the 3-D view follows the position, axes and locks while
// the dialog is open; OK stores the record, Cancel puts the marker back.
#include <wx/dialog.h>

#include <string>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class Constraint : public wxDialog {
 public:
  /// Builds the dialog (identifier 10000) and its marker; the caller shows it modeless.
  Constraint(wxWindow* parent, const wxString& constraintName);
  ~Constraint() override;

  bool m_isCreateMode = false;
  bool m_hasError = false;
  ConstraintRecord m_constraint;
  wxString m_constraintName;

  wxTextCtrl* m_nameText = nullptr;
  wxChoice* m_body1Choice = nullptr;
  wxChoice* m_body2Choice = nullptr;
  wxCheckBox* m_dxCheck = nullptr;
  wxCheckBox* m_dyCheck = nullptr;
  wxCheckBox* m_dzCheck = nullptr;
  wxCheckBox* m_axCheck = nullptr;
  wxCheckBox* m_ayCheck = nullptr;
  wxCheckBox* m_azCheck = nullptr;
  wxStaticText* m_positionLabel = nullptr;
  wxTextCtrl* m_positionText = nullptr;
  wxStaticText* m_interfaceNodeLabel = nullptr;
  wxChoice* m_interfaceNodeChoice = nullptr;
  wxTextCtrl* m_xAxisText = nullptr;
  wxTextCtrl* m_yAxisText = nullptr;
  wxTextCtrl* m_zAxisText = nullptr;
  wxRadioButton* m_xAxisRadio = nullptr;
  wxRadioButton* m_yAxisRadio = nullptr;
  wxRadioButton* m_zAxisRadio = nullptr;

 private:
  void FillFromDatabase();
  void CreateControls();
  void FillControls();

  void ValidateName(wxCommandEvent& event);
  void ValidateBody1(wxCommandEvent& event);
  void ValidateBody2(wxCommandEvent& event);
  void OnLockCheck(wxCommandEvent& event);
  void ValidatePosition(wxCommandEvent& event);
  void ValidateInterfaceNode(wxCommandEvent& event);
  void ValidateXAxis(wxCommandEvent& event);
  void ValidateYAxis(wxCommandEvent& event);
  void ValidateZAxis(wxCommandEvent& event);
  void OnAxisRadio(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  void ValidateAxis(wxTextCtrl* field, double axis[3]);
  void UpdateAutoAxis();
  void RefreshMarker();
  /// Locks ticked and fixed, interface node instead of position, for a flexible body 2.
  void ShowBody2Kind();
  void FillInterfaceNodes();
  void Reject(wxWindow* field);

  GUI_NumberFields m_fields;
  bool m_ended = false;

  wxDECLARE_EVENT_TABLE();
};
