#pragma once

// The gravity dialog: the gravity vector and the end of its activation period, edited in a
// working copy that OK stores in the model database. It has no Cancel button: Escape and the
// close box run OK, so the dialog cannot be left while the vector is refused.
#include <wx/dialog.h>

class wxTextCtrl;

class Gravity : public wxDialog {
 public:
  /// Copies the model's values without building a window.
  Gravity();
  explicit Gravity(wxWindow* parent);

  double gravityVector[3] = {0, 0, 0};
  double activationEnd = 0;
  bool invalid = false;
  wxTextCtrl* vectorField = nullptr;
  wxTextCtrl* activationField = nullptr;

  /// Three numbers around exactly two commas: shown with three decimals and drawn as the
  /// gravity arrow; anything else turns the field yellow and sets `invalid`.
  void ValidateVector(wxCommandEvent& event);
  /// A value above zero is stored; anything else is refused with a message and stored as 0.
  void ValidateActivationEnd(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

 private:
  void OnClose(wxCloseEvent& event);

  wxDECLARE_DYNAMIC_CLASS(Gravity);
  wxDECLARE_EVENT_TABLE();
};
