#pragma once

// The display settings dialog: background colour, bounding geometry (none, a box, a ground STL
// file with colour and transparency) and the sizes of the centre-of-gravity markers, constraint
// markers and force arrows. Every accepted change shows at once; OK checks the fields again.
#include <wx/dialog.h>

#include "DATABASE.h"

class wxButton;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxRadioButton;
class wxSlider;
class wxTextCtrl;

class Settings : public wxDialog {
 public:
  explicit Settings(wxWindow* parent);

 private:
  void LayoutControls();
  void ApplyDisplaySettings();
  void Push();
  bool ReadBoxDimensions();
  bool ReadSize(wxTextCtrl* field, double& target);
  void OnBackgroundColour(wxColourPickerEvent& event);
  void OnStlColour(wxColourPickerEvent& event);
  void OnSelectStlFile(wxCommandEvent& event);
  void OnTransparency(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  wxColourPickerCtrl* backgroundPicker = nullptr;
  wxRadioButton* noneRadio = nullptr;
  wxRadioButton* boxRadio = nullptr;
  wxTextCtrl* dimensionsField = nullptr;
  wxRadioButton* stlRadio = nullptr;
  wxButton* selectButton = nullptr;
  wxColourPickerCtrl* stlPicker = nullptr;
  wxSlider* transparencySlider = nullptr;
  wxTextCtrl* cogField = nullptr;
  wxTextCtrl* constraintField = nullptr;
  wxTextCtrl* forceField = nullptr;
  DisplaySettings settings;
  bool invalid = false;
};
