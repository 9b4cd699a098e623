#pragma once

// The generic torque dialog: a torque on body 1 about a unit axis, space or body fixed, scaled
// by an expression, with body 2 or the ground taking the reaction.
#include "GUI_Forces.h"

class Torque_Generic : public GUI_ForceDialog {
 public:
  Torque_Generic() = default;
  Torque_Generic(wxWindow* parent, const wxString& name);

  GenericTorqueRecord record;
  wxTextCtrl* nameCtrl = nullptr;
  wxChoice* body1Choice = nullptr;
  wxChoice* body2Choice = nullptr;
  wxChoice* axisTypeChoice = nullptr;
  wxTextCtrl* axisCtrl = nullptr;
  wxTextCtrl* expressionCtrl = nullptr;

  void ValidateName(wxCommandEvent& event);
  void ValidateBody1(wxCommandEvent& event);
  void ValidateBody2(wxCommandEvent& event);
  void ValidateAxisType(wxCommandEvent& event);
  /// Three numbers scaled to length 1; a wrong count, a value that is not finite or the zero
  /// vector is refused.
  void ValidateAxis(wxCommandEvent& event);
  void ValidateExpression(wxCommandEvent& event);

 private:
  void LayoutControls(wxWindow* parent, const wxString& title, const wxSize& size);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  wxDECLARE_DYNAMIC_CLASS(Torque_Generic);
  wxDECLARE_EVENT_TABLE();
};
