/*
 * Declares a dialog that works on the model object itself rather than on a copy, so each accepted
 * entry shows at once. The state falls into three groups: the body with its backup and the flags
 * for mode, error and end; the control pointers, filled once while the dialog is built; and the
 * timer, phase and cached shape of the animation. A handler changes the body and redraws it, while
 * OK and Cancel decide whether the changes stay.
 */
#pragma once

// The dialog that creates a flexible body or edits one of the model database: its modal file,
// face list, interface nodes, pose, solver settings and display, with the animation of one mode.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "FlexibleBodyModel.h"
#include "GUI_FlexBodyReports.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxTextCtrl;

// Lives through one edit: once OK or Cancel has succeeded, workingBody is null and the object
// cannot be used for another body.
class FlexBody_form : public wxDialog {
 public:
  /// An empty name creates a new body; otherwise the body of that name is edited in place.
  FlexBody_form(wxWindow* parent, const wxString& elementName);
  // Deletes a new body that neither OK nor Cancel has dealt with.
  ~FlexBody_form() override;

  enum {
    // The identifiers run on from here to 10522 for the timer. The event table connects handlers
    // through them, so each has to stay unique within the dialog.
    ID_Dialog = 10500,
    ID_Name,
    ID_MtxFile,
    ID_MeshFile,
    ID_InterfaceNodes,
    ID_ModeChoice,
    ID_Position,
    ID_XAxis,
    ID_YAxis,
    ID_ZAxis,
    ID_XAxisRadio,
    ID_YAxisRadio,
    ID_ZAxisRadio,
    ID_Colour,
    ID_Transparency,
    ID_WireFrame,
    ID_DeformationScale,
    ID_ModalDamping,
    ID_MaxDeformation,
    ID_MassCoupling,
    ID_QuadraticMass,
    ID_Animate,
    ID_ModeTimer
  };

  static wxString FormatVector(const double v[3]);

 private:
  void CreateControls();
  void FillControls();
  void FillModeChoice();
  void ShowSelectedModeInfo();
  void ReportMtxUnits();
  void ReportCentreOfMass();
  // Returns true when the entry was rejected, so callers leave on true; v is a usable unit vector
  // only after false.
  bool ReadAxisField(wxTextCtrl* field, double v[3]);
  void ComputeSelectedAxis();
  void ReadNumberField(wxTextCtrl* field, double& value);
  // The first two pointers must refer to matching three-element members of workingBody.
  void SetPose(double* model, double* display, const double v[3]);
  void StopAnimation();
  void EndEditing(int code);

  void OnNameEnter(wxCommandEvent&);
  void OnMtxFileChanged(wxFileDirPickerEvent&);
  void OnMeshFileChanged(wxFileDirPickerEvent&);
  void OnInterfaceNodesEnter(wxCommandEvent&);
  void OnModeChoice(wxCommandEvent&);
  void OnPositionEnter(wxCommandEvent&);
  void OnXAxisEnter(wxCommandEvent&);
  void OnYAxisEnter(wxCommandEvent&);
  void OnZAxisEnter(wxCommandEvent&);
  void OnAutoAxis(wxCommandEvent&);
  void OnColourChanged(wxColourPickerEvent&);
  void OnTransparencyScroll(wxScrollEvent&);
  void OnWireFrame(wxCommandEvent&);
  void OnNumberEnter(wxCommandEvent&);
  void OnMassCoupling(wxCommandEvent&);
  void OnQuadraticMass(wxCommandEvent&);
  void OnAnimateMode(wxCommandEvent&);
  void OnModeTimer(wxTimerEvent&);
  void OnOK(wxCommandEvent&);
  void OnCancel(wxCommandEvent&);

  bool isNewBody;
  // Raised by failed checks and never lowered by them; OnOK clears it before its own pass.
  bool hasInputError = false;
  // Set once by EndEditing; blocks a second OK or Cancel and the clean-up in the destructor.
  bool ended = false;
  // Owned by the dialog only while a new body is being created; an edited body belongs to the
  // database.
  FlexibleBodyModel* workingBody = nullptr;
  // The state before editing, for Cancel; stays null for a new body.
  std::unique_ptr<FlexibleBodyModel> backupBody;
  // The name at opening, empty for a new body. It stays unchanged during a rename, so the tree
  // item can still be found by it.
  wxString elementName;

  wxTextCtrl* nameCtrl = nullptr;
  wxFilePickerCtrl* mtxFilePicker = nullptr;
  wxFilePickerCtrl* meshFilePicker = nullptr;
  wxTextCtrl* interfaceNodesCtrl = nullptr;
  wxChoice* modeChoice = nullptr;
  wxButton* animateButton = nullptr;
  wxTextCtrl* positionCtrl = nullptr;
  wxTextCtrl* xAxisCtrl = nullptr;
  wxTextCtrl* yAxisCtrl = nullptr;
  wxTextCtrl* zAxisCtrl = nullptr;
  wxRadioButton* xAxisRadio = nullptr;
  wxRadioButton* yAxisRadio = nullptr;
  wxRadioButton* zAxisRadio = nullptr;
  wxColourPickerCtrl* colourPicker = nullptr;
  wxSlider* transparencySlider = nullptr;
  wxCheckBox* wireFrameCheck = nullptr;
  wxCheckBox* massCouplingCheck = nullptr;
  wxCheckBox* quadraticMassCheck = nullptr;
  wxTextCtrl* modalDampingCtrl = nullptr;
  wxTextCtrl* maxDeformationCtrl = nullptr;
  wxTextCtrl* deformationScaleCtrl = nullptr;

  // Exists only while the animation runs, so a null pointer also means "stopped".
  std::unique_ptr<wxTimer> modeTimer;
  // Index into the mode list and the arrays behind it, not the mode's own number.
  int selectedMode = 0;
  double animationPhase = 0.0;
  // Radians per tick. At 40 ms a tick this is one radian a second, so a full swing takes about 157
  // ticks or 6.3 seconds.
  const double animationPhaseStep = 0.04;
  std::vector<double> modeShape;  ///< the animated mode's nodal displacements
  int shapeOfMode = -1;           ///< the mode modeShape was taken from

  wxDECLARE_EVENT_TABLE();
};
