#pragma once

// The simple-geometry dialog of the rigid-body dialog: composes "Sphere D", "Cylinder D H",
// "Cone D H" or "Box X Y Z" from a type and up to three numbers and writes it, at every change,
// into the rigid-body dialog's geometry picker, whose preview follows. OK keeps the last text;
// Cancel puts back the text the picker had when the dialog opened.
#include <wx/dialog.h>

class wxChoice;
class wxFilePickerCtrl;
class wxTextCtrl;
class RigidBody;

class SimpleGeometry : public wxDialog {
 public:
  /// Builds the dialog (identifier 11600) over the owner's picker, pre-filled from the picker's
  /// text, and writes its own text into the picker at once.
  SimpleGeometry(RigidBody* owner, wxFilePickerCtrl* geometryPicker);

  /// Reads the fields, enables those of the selected type, composes the text, writes it into
  /// the picker and reloads the owner's preview.
  /// Shows the shape of the fields; false, with the shape unchanged, while a field is refused.
  bool UpdateGeometry();

  wxChoice* m_typeChoice = nullptr;
  wxTextCtrl* m_diameterText = nullptr;
  wxTextCtrl* m_lengthText = nullptr;
  wxTextCtrl* m_widthText = nullptr;
  wxTextCtrl* m_heightText = nullptr;
  wxFilePickerCtrl* m_geometryPicker = nullptr;
  wxString m_savedGeometryText;

 private:
  void OnChange(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void PreFill(const std::string& text);

  RigidBody* m_owner = nullptr;

  wxDECLARE_EVENT_TABLE();
};
