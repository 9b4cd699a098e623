#pragma once

// The force dialogs of the model tree: generic and external-subroutine forces (one dialog),
// rigid contact force. Each is modeless and edits a working record that OK stores in the model
// database; in create mode it also shows the new element's marker in the 3-D view, which OK
// hands to the stored element and Cancel removes.
#include <wx/dialog.h>

#include "GUI_FieldValidation.h"
#include "StudioRecords.h"
#include "StudioView.h"

class DATABASE;
class wxCheckBox;
class wxChoice;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxNotebook;
class wxPanel;
class wxTextCtrl;

/// What the force dialogs share: the mode, the invalid flag, the opening name and the marker of
/// a new element.
class GUI_ForceDialog : public wxDialog {
 public:
  bool createMode = true;
  bool invalid = false;
  wxString originalName;

 protected:
  GUI_ForceDialog() = default;
  explicit GUI_ForceDialog(const wxString& name) : createMode(name.empty()), originalName(name) {}
  ~GUI_ForceDialog() override;

  /// A new marker in the 3-D view, owned by the dialog until Handed() or Dropped().
  StudioProp* NewMarker();
  /// The stored element took the marker.
  void Handed() { ownMarker = nullptr; }
  /// Removes the dialog's marker from the view and releases it.
  void Dropped();
  /// Ends the dialog with the code and unlocks the model tree.
  void Finish(int code);
  /// The name rule of the forces: blanks become '_' in `name` (the field keeps its text);
  /// empty, unwritable or `taken` names are refused (`takenText` says so).
  void CheckName(wxTextCtrl* field, std::string& name, bool taken,
                 const char* takenText = "Force name is already used in database!");
  std::string OpeningName() const { return std::string(originalName.utf8_str()); }
  /// Both selections into body1 and body2, then the check of the first or the second body: its
  /// empty choice is refused (with emptyMessage, when given), equal bodies are refused (with
  /// their message when sameMessage is set); both choices turn white otherwise.
  void CheckBodyPair(wxChoice* choice1, wxChoice* choice2, std::string& body1, std::string& body2,
                     bool first, const char* emptyMessage, bool sameMessage);

  /// OK's end: the record added (its marker now the element's) or the opened element modified.
  template <class Record, class Modified>
  void Store(const Record& record, void (DATABASE::*add)(const Record&),
             void (DATABASE::*modify)(std::string, Modified));
  /// Cancel's end: a new element's marker released, or the record read again.
  template <class Record>
  void Revert(Record& record, void (DATABASE::*get)(const std::string&, Record&));

  GUI_NumberFields numbers;

 private:
  StudioProp* ownMarker = nullptr;
};

/// The dialog of a force between body 1 and body 2 (a rigid body or "GROUND") with a point of
/// application on each, of one of two kinds: a generic force (StudioElementKind::GenericForce),
/// a direction scaled by an expression, or an external-subroutine force
/// (StudioElementKind::ExtSubForce), computed by a plug-in library from named measures. Each
/// kind has its own window identifiers, texts and record.
class Force_AtPoints : public GUI_ForceDialog {
 public:
  Force_AtPoints() = default;
  Force_AtPoints(wxWindow* parent, const wxString& name, StudioElementKind kind);

  GenericForceRecord genericRecord;  ///< the working record of a generic force
  ExtSubForceRecord extSubRecord;    ///< of an external-subroutine force
  wxTextCtrl* nameCtrl = nullptr;
  wxChoice* body1Choice = nullptr;
  wxChoice* body2Choice = nullptr;
  wxChoice* modeChoice = nullptr;
  wxTextCtrl* point1Ctrl = nullptr;
  wxTextCtrl* point2Ctrl = nullptr;
  // a generic force's
  wxTextCtrl* directionCtrl = nullptr;
  wxTextCtrl* expressionCtrl = nullptr;
  // an external-subroutine force's
  wxFilePickerCtrl* dllPicker = nullptr;
  wxCheckBox* parameterFileBox = nullptr;
  wxFilePickerCtrl* parameterFilePicker = nullptr;
  wxTextCtrl* measureCountCtrl = nullptr;
  wxTextCtrl* measureNamesCtrl = nullptr;

 private:
  void LayoutControls();
  void BindControls();
  void CheckForceName();
  void CheckBodies(bool first);
  void CheckPoint(int which);
  void CheckMode();
  void CheckDirection();
  void CheckExpression();
  /// Once the picker names a file: its path when that can be written into the model files,
  /// else the stored one again.
  void PathPicked(wxFilePickerCtrl* picker, std::string& stored);
  void StoreMeasureCount();
  void CheckMeasureNames();
  void OnOK();
  void OnCancel();

  /// The fields both records have, in the kind's record.
  struct Shared {
    std::string *name = nullptr, *body1 = nullptr, *body2 = nullptr, *mode = nullptr;
    double *point1 = nullptr, *point2 = nullptr;
    StudioProp** marker = nullptr;
  };
  bool generic_ = true;
  int baseId_ = 0;  ///< the window's identifier; its controls' follow it
  Shared shared_;

  wxDECLARE_DYNAMIC_CLASS(Force_AtPoints);
};

class Force_Contact : public GUI_ForceDialog {
 public:
  Force_Contact() = default;
  Force_Contact(wxWindow* parent, const wxString& name);

  ContactForceRecord record;
  wxNotebook* notebook = nullptr;
  wxPanel* computationalPage = nullptr;
  wxTextCtrl* nameCtrl = nullptr;
  wxChoice* body1Choice = nullptr;
  wxChoice* body2Choice = nullptr;
  wxChoice* taskChoice = nullptr;
  wxCheckBox* jacobianBox = nullptr;
  wxChoice* transitionChoice = nullptr;
  wxFilePickerCtrl* surface1Picker = nullptr;
  wxFilePickerCtrl* surface2Picker = nullptr;

 private:
  void LayoutControls();
  void OnNameEnter(wxCommandEvent& event);
  void OnBody1Choice(wxCommandEvent& event);
  void OnBody2Choice(wxCommandEvent& event);
  void OnTaskChoice(wxCommandEvent& event);
  void OnTransitionChoice(wxCommandEvent& event);
  void OnJacobianCheck(wxCommandEvent& event);
  void OnNumberEnter(wxCommandEvent& event);
  void OnSurface1Changed(wxFileDirPickerEvent& event);
  void OnSurface2Changed(wxFileDirPickerEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void CheckBodies(bool first);
  void ReadNumber(int id);
  void CheckSurface(int body);
  double* NumberField(int id);

  wxDECLARE_DYNAMIC_CLASS(Force_Contact);
  wxDECLARE_EVENT_TABLE();
};
