#pragma once

// The gravity dialog: the gravity vector and the end of its activation period, edited in a
// working copy that OK stores in the model database.
#include <wx/dialog.h>

class wxTextCtrl;

class Gravity : public wxDialog {
 public:
  explicit Gravity(wxWindow* parent);

  double gravity[3] = {0, 0, 0};
  double endOfActivationPeriod = 0;
  wxTextCtrl* vectorField = nullptr;
  wxTextCtrl* endField = nullptr;
  bool invalidInput = false;

 private:
  /// Reads "x, y, z" from the vector field; false (field yellow) for anything else.
  bool CheckVector();
  void OnVectorEnter(wxCommandEvent& event);
  void OnEndEnter(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
};
