/*
 * Edits one flexible body in place: the handlers write straight into workingBody, and
 * gFlexDisplay, where there is one, redraws it. The constructor makes or looks up the body, then
 * fills the controls and the mode list from it. OK runs the text field checks again in one pass,
 * gathers failures in hasInputError and closes only when there are none; Cancel deletes a new body
 * or copies backupBody over an edited one. Both stop the mode animation while the body still
 * exists, and both finish in EndEditing, which clears workingBody.
 */
#include "FlexBody_form.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DATABASE.h"
#include "FeLib_MtxContent.h"
#include "GUI_FieldValidation.h"
#include "GUI_FlexBodyDisplay.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_Talvero.h"
#include "GUI_TreeCtrl.h"

// Text fields report only on Enter, so a value that was typed and left is not checked until OnOK
// calls the same handlers. The three axis radio buttons share OnAutoAxis, and the three number
// fields share OnNumberEnter, which tells them apart by identifier.
wxBEGIN_EVENT_TABLE(FlexBody_form, wxDialog) EVT_TEXT_ENTER(ID_Name, FlexBody_form::OnNameEnter)
    EVT_FILEPICKER_CHANGED(ID_MtxFile, FlexBody_form::OnMtxFileChanged) EVT_FILEPICKER_CHANGED(
        ID_MeshFile, FlexBody_form::OnMeshFileChanged)
        EVT_TEXT_ENTER(ID_InterfaceNodes, FlexBody_form::OnInterfaceNodesEnter) EVT_CHOICE(
            ID_ModeChoice,
            FlexBody_form::OnModeChoice) EVT_TEXT_ENTER(ID_Position, FlexBody_form::OnPositionEnter)
            EVT_TEXT_ENTER(ID_XAxis, FlexBody_form::OnXAxisEnter) EVT_TEXT_ENTER(
                ID_YAxis, FlexBody_form::OnYAxisEnter) EVT_TEXT_ENTER(ID_ZAxis,
                                                                      FlexBody_form::OnZAxisEnter)
                EVT_RADIOBUTTON(ID_XAxisRadio, FlexBody_form::OnAutoAxis) EVT_RADIOBUTTON(
                    ID_YAxisRadio,
                    FlexBody_form::OnAutoAxis) EVT_RADIOBUTTON(ID_ZAxisRadio,
                                                               FlexBody_form::OnAutoAxis)
                    EVT_COLOURPICKER_CHANGED(ID_Colour, FlexBody_form::OnColourChanged)
                        EVT_COMMAND_SCROLL(ID_Transparency, FlexBody_form::OnTransparencyScroll)
                            EVT_CHECKBOX(ID_WireFrame, FlexBody_form::OnWireFrame) EVT_TEXT_ENTER(
                                ID_DeformationScale, FlexBody_form::OnNumberEnter)
                                EVT_TEXT_ENTER(ID_ModalDamping, FlexBody_form::OnNumberEnter)
                                    EVT_TEXT_ENTER(ID_MaxDeformation, FlexBody_form::OnNumberEnter)
                                        EVT_CHECKBOX(ID_MassCoupling, FlexBody_form::OnMassCoupling)
                                            EVT_CHECKBOX(ID_QuadraticMass,
                                                         FlexBody_form::OnQuadraticMass)
                                                EVT_BUTTON(ID_Animate, FlexBody_form::OnAnimateMode)
                                                    EVT_TIMER(ID_ModeTimer,
                                                              FlexBody_form::OnModeTimer)
                                                        EVT_BUTTON(wxID_OK, FlexBody_form::OnOK)
                                                            EVT_BUTTON(wxID_CANCEL,
                                                                       FlexBody_form::OnCancel)
                                                                wxEND_EVENT_TABLE()

                                                                    namespace {
  // The import's messages: failed imports with the error icon, the unopened file with a warning.
  class ImportMessages : public StudioMessages {
   public:
    // The caption alone chooses the icon: exactly "Error!" gives the error icon, and every other
    // caption gives the warning.
    void Show(const std::string& text, const std::string& caption) override {
      GUI_showMessage(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                      wxOK | (caption == "Error!" ? wxICON_ERROR : wxICON_WARNING));
    }
  };

  // A path as the C library's local encoding has it; false when it cannot be converted.
  bool localPath(const wxString& path, std::string& out) {
    // wxConvCurrent is the conversion for the current locale. A path with characters which that
    // encoding lacks comes back as a null or empty buffer.
    const wxCharBuffer narrow = path.mb_str(*wxConvCurrent);
    // An empty result counts as a failure only if the path had text; an empty path succeeds and
    // gives an empty string.
    if (!path.empty() && (narrow.data() == nullptr || narrow.length() == 0)) return false;
    out = narrow.data() ? std::string(narrow.data(), narrow.length()) : std::string();
    return true;
  }

  // Shows a report built elsewhere; its error flag decides between the error and the information
  // icon.
  void showReport(const GUI_Report& r) {
    GUI_showMessage(nullptr, wxString::FromUTF8(r.text), wxString::FromUTF8(r.title),
                    wxOK | (r.error ? wxICON_ERROR : wxICON_INFORMATION));
  }

  // The one format for the three number fields, used both when they are filled and when an entry
  // is written back.
  wxString number(double v) { return wxString::FromUTF8(GUI_formatNumber(v, "%lf")); }

}  // namespace

// Eight decimals, comma separated: 1/3 is shown as 0.33333333. GUI_readNumbers has to accept this
// layout, because OnOK reads the position and the axes back from their text. An unedited
// coordinate of 0.123456789 is therefore stored as 0.12345679 after OK.
wxString FlexBody_form::FormatVector(const double v[3]) {
  return wxString::Format("%.8lf, %.8lf, %.8lf", v[0], v[1], v[2]);
}

// The empty name decides the mode once, before any control exists. Controls must be created before
// FillControls, and workingBody must be set before it too, since the fill reads the body without a
// null check.
FlexBody_form::FlexBody_form(wxWindow* parent, const wxString& name)
    : isNewBody(name.empty()), elementName(name) {
  // Command events that nothing handles here stop at the dialog instead of climbing to the parent
  // window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, ID_Dialog, wxGetTranslation("Flexible Body"), wxDefaultPosition,
                   wxSize(600, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  SetName("flexBodyDialog");
  CreateControls();
  // Matches the Z radio button that CreateControls preselects; setting a radio button from code
  // sends no event, so OnAutoAxis does not run for it.
  zAxisCtrl->Disable();
  DATABASE& db = *gDatabase;
  if (isNewBody) {
    // The default name carries the current number of flexible bodies: with two in the database it
    // is new_flexbody_2. It can already be taken, which the name check at OK finds out. Until OK
    // the dialog alone owns this object.
    workingBody = new FlexibleBodyModel("new_flexbody_" + std::to_string(db.flexibleBodies.size()));
    if (gFlexDisplay != nullptr) gFlexDisplay->Show(*workingBody);
  } else {
    workingBody = db.GetFlexibleBody(std::string(name.utf8_str()));
    // the backup shares the imported data, which no edit changes, and has no display
    backupBody.reset(new FlexibleBodyModel(*workingBody));
    backupBody->meshActor = nullptr;
  }
  FillControls();
  // Selects the first mode and so also writes its frequency to the main frame's status bar.
  FillModeChoice();
  GetSizer()->Fit(this);
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

// Covers a dialog destroyed without OK or Cancel. A new body is then still owned here and is
// deleted after its display is removed; after EndEditing the ended flag and the null workingBody
// keep this from happening twice.
FlexBody_form::~FlexBody_form() {
  if (modeTimer) modeTimer->Stop();
  if (!ended && isNewBody && workingBody != nullptr) {
    if (gFlexDisplay != nullptr) gFlexDisplay->RemoveDisplay(*workingBody);
    delete workingBody;
  }
}

// Builds three boxes, for geometry, computation and visualization, each with a two-column grid
// whose second column grows. The texts given to the controls here are only initial ones, as
// FillControls replaces them with the body's values.
void FlexBody_form::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto label = [this](wxFlexGridSizer* grid, const char* text) {
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text)), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
  };
  auto field = [](wxFlexGridSizer* grid, wxWindow* w) {
    grid->Add(w, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  };
  // Without wxTE_PROCESS_ENTER the controls would send no EVT_TEXT_ENTER, and the handlers in the
  // event table would run only from OnOK.
  auto text = [this](int id, const wxString& value, int width = -1) {
    return new wxTextCtrl(this, id, value, wxDefaultPosition, wxSize(width, -1),
                          wxTE_PROCESS_ENTER);
  };

  auto* geometryBox = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, wxGetTranslation("Geometry:")), wxVERTICAL);
  top->Add(geometryBox, 0, wxEXPAND | wxALL, 5);
  auto* g = new wxFlexGridSizer(2, 0, 0);
  g->AddGrowableCol(1);
  geometryBox->Add(g, 0, wxEXPAND | wxALL, 5);
  label(g, "Name:");
  nameCtrl = text(ID_Name, wxEmptyString, 250);
  field(g, nameCtrl);
  label(g, "MTX file:");
  mtxFilePicker =
      new wxFilePickerCtrl(this, ID_MtxFile, wxEmptyString, "Select Adams MTX File:", "*.mtx",
                           wxDefaultPosition, wxDefaultSize, wxFLP_DEFAULT_STYLE);
  field(g, mtxFilePicker);
  label(g, "Mesh file:");
  meshFilePicker = new wxFilePickerCtrl(
      this, ID_MeshFile, wxGetTranslation("optional"),
      "Select a file containing mesh info:", "Adams FLEX report element faces (*.rpt) | *.rpt",
      wxDefaultPosition, wxDefaultSize, wxFLP_DEFAULT_STYLE);
  field(g, meshFilePicker);
  label(g, "Interface nodes:");
  interfaceNodesCtrl = text(ID_InterfaceNodes, wxGetTranslation("1:2 5"));
  field(g, interfaceNodesCtrl);
  label(g, "Animate mode:");
  auto* modeRow = new wxFlexGridSizer(2, 0, 0);
  modeRow->AddGrowableCol(0);
  g->Add(modeRow, 0, wxEXPAND | wxALL, 0);
  modeChoice = new wxChoice(this, ID_ModeChoice);
  modeRow->Add(modeChoice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  animateButton = new wxButton(this, ID_Animate, wxGetTranslation("&>"));
  modeRow->Add(animateButton, 0, wxALIGN_RIGHT | wxALL, 5);
  label(g, "Position:");
  positionCtrl = text(ID_Position, wxEmptyString);
  field(g, positionCtrl);
  label(g, "X-Axis:");
  xAxisCtrl = text(ID_XAxis, wxEmptyString);
  field(g, xAxisCtrl);
  label(g, "Y-Axis:");
  yAxisCtrl = text(ID_YAxis, wxEmptyString);
  field(g, yAxisCtrl);
  label(g, "Z-Axis:");
  zAxisCtrl = text(ID_ZAxis, wxEmptyString);
  field(g, zAxisCtrl);
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  geometryBox->Add(radios, 0, wxALL, 3);
  radios->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("auto compute selected axis:")),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // wxRB_GROUP opens the group and the next two buttons join it, so exactly one axis is the
  // computed one.
  xAxisRadio = new wxRadioButton(this, ID_XAxisRadio, wxGetTranslation("X-Axis"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
  yAxisRadio = new wxRadioButton(this, ID_YAxisRadio, wxGetTranslation("Y-Axis"));
  zAxisRadio = new wxRadioButton(this, ID_ZAxisRadio, wxGetTranslation("Z-Axis"));
  for (wxRadioButton* r : {xAxisRadio, yAxisRadio, zAxisRadio})
    radios->Add(r, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  zAxisRadio->SetValue(true);

  auto* computeBox = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, wxGetTranslation("Computational settings:")), wxVERTICAL);
  top->Add(computeBox, 0, wxEXPAND | wxALL, 5);
  auto* c = new wxFlexGridSizer(2, 0, 0);
  c->AddGrowableCol(1);
  computeBox->Add(c, 0, wxEXPAND | wxALL, 5);
  label(c, "Modal damping [%/100]:");
  modalDampingCtrl = text(ID_ModalDamping, "0.05");
  field(c, modalDampingCtrl);
  // An empty cell for the label column, so that the check box lands under the fields.
  c->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  massCouplingCheck = new wxCheckBox(
      this, ID_MassCoupling, wxGetTranslation("Use mass coupling between rot and flex DOF"));
  c->Add(massCouplingCheck, 0, wxALL, 5);
  c->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  quadraticMassCheck =
      new wxCheckBox(this, ID_QuadraticMass,
                     wxGetTranslation("Use quadratic dependency of mass matrix on flex DOF"));
  c->Add(quadraticMassCheck, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* visualBox = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, wxGetTranslation("Visualization settings:")), wxVERTICAL);
  top->Add(visualBox, 0, wxEXPAND | wxALL, 5);
  auto* v = new wxFlexGridSizer(2, 0, 0);
  v->AddGrowableCol(1);
  visualBox->Add(v, 0, wxEXPAND | wxALL, 5);
  label(v, "Color:");
  colourPicker = new wxColourPickerCtrl(this, ID_Colour);
  field(v, colourPicker);
  label(v, "Transparency:");
  transparencySlider = new wxSlider(this, ID_Transparency, 0, 0, 100, wxDefaultPosition,
                                    wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS | wxSL_SELRANGE);
  field(v, transparencySlider);
  label(v, "Max deformation:");
  maxDeformationCtrl = text(ID_MaxDeformation, "1.0");
  field(v, maxDeformationCtrl);
  label(v, "Deformation scale:");
  deformationScaleCtrl = text(ID_DeformationScale, "1.0");
  field(v, deformationScaleCtrl);
  wireFrameCheck = new wxCheckBox(this, ID_WireFrame, wxGetTranslation("Show as wire frame model"));
  v->Add(wireFrameCheck, 0, wxALL, 5);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// Copies the body into the controls in one direction. ChangeValue sends no text event, so filling
// does not look like typing.
void FlexBody_form::FillControls() {
  const FlexibleBodyModel& b = *workingBody;
  nameCtrl->ChangeValue(wxString::FromUTF8(b.name));
  mtxFilePicker->SetPath(wxString::FromUTF8(b.mtx));
  meshFilePicker->SetPath(wxString::FromUTF8(b.mesh));
  // Formats the node list when there is no display object to ask.
  FlexibleBodyImport plain;
  interfaceNodesCtrl->ChangeValue(wxString::FromUTF8(
      gFlexDisplay ? gFlexDisplay->FormatInterfaceNodes(b) : plain.FormatInterfaceNodes(b)));
  positionCtrl->ChangeValue(FormatVector(b.position));
  xAxisCtrl->ChangeValue(FormatVector(b.xAxis));
  yAxisCtrl->ChangeValue(FormatVector(b.yAxis));
  zAxisCtrl->ChangeValue(FormatVector(b.zAxis));
  colourPicker->SetColour(wxColour(b.color.red, b.color.green, b.color.blue));  // alpha not drawn
  transparencySlider->SetValue(b.transparency);
  wireFrameCheck->SetValue(b.showAsWireframe);
  massCouplingCheck->SetValue(b.useFastFormulation);
  quadraticMassCheck->SetValue(b.useQuadraticTerms);
  modalDampingCtrl->ChangeValue(number(b.modalDamping));
  maxDeformationCtrl->ChangeValue(number(b.maxDeformation));
  deformationScaleCtrl->ChangeValue(number(b.deformationScale));
}

// Must run again whenever the body's modal content changes, because list positions are used
// directly as indices into the mode arrays.
void FlexBody_form::FillModeChoice() {
  modeChoice->Clear();
  if (workingBody->mtxContent && workingBody->mtxContent->modes)
    for (int32_t m : workingBody->mtxContent->modes->shapeNumbers)
      modeChoice->Append(wxString::Format("%d", static_cast<int>(m)));
  if (modeChoice->GetCount() > 0) modeChoice->SetSelection(0);
  ShowSelectedModeInfo();
}

// Takes over the selected mode and shows its number and frequency. With an empty list nothing is
// selected, and the method returns before it touches selectedMode or the status text.
void FlexBody_form::ShowSelectedModeInfo() {
  if (modeChoice->GetStringSelection().empty()) return;
  // This is the position in the list, not the mode's number. With shape numbers 7, 8 and 9,
  // choosing "8" gives selectedMode 1, which then finds frequency entry 1 and the ID 8.
  selectedMode = modeChoice->GetSelection();
  double f = 0.0;
  int m = -1;
  if (workingBody->mtxContent && workingBody->mtxContent->modes) {
    const FeLib_FeModes& modes = *workingBody->mtxContent->modes;
    const auto i = static_cast<unsigned>(selectedMode);
    // A mode without a frequency entry shows -1; a body without modes keeps the 0 and -1 set
    // above.
    f = modes.frequencies && i < modes.frequencies->size ? modes.frequencies->data[i] : -1.0;
    if (i < modes.shapeNumbers.size()) m = modes.shapeNumbers[i];
  }
  if (gMainFrame != nullptr && gMainFrame->GetStatusBar() != nullptr)
    gMainFrame->SetStatusText(wxString::Format("Mode ID: %d @ freq. %f [Hz]", m, f), 0);
}

void FlexBody_form::ReportMtxUnits() {
  const FlexibleBodyModel& b = *workingBody;
  showReport(GUI_mtxUnitReport(b.massUnit, b.lengthUnit, b.timeUnit, b.forceUnit));
}

void FlexBody_form::ReportCentreOfMass() {
  showReport(GUI_centreOfMassReport(workingBody->centreOfMass));
}

// ---- fields ----

void FlexBody_form::OnNameEnter(wxCommandEvent&) {
  // The validator receives a callback that returns a refusal text, where an empty string means the
  // name is free. Rigid and flexible bodies share one set of names, so both lists are searched.
  std::string name;
  const bool valid = GUI_validateName(nameCtrl, name, [this](const std::string& candidate) {
    // Keeping the name the dialog was opened with is accepted at once, without a search.
    if (wxString::FromUTF8(candidate) == elementName) return wxString();
    DATABASE& db = *gDatabase;
    bool inUse = false;
    for (RigidBodyRecord* r = db.rigidBodyHead; r != nullptr && !inUse; r = r->next)
      inUse = r->name == candidate;
    // The edited body is skipped by pointer, not by name: after an earlier Enter it already
    // carries the new name and would otherwise clash with itself at OK.
    for (const FlexibleBodyModel* b : db.flexibleBodies)
      inUse = inUse || (b != workingBody && b->name == candidate);
    return inUse ? wxString("Flexible body name is already used in database!") : wxString();
  });
  workingBody->name = name;
  if (!valid) hasInputError = true;
}

void FlexBody_form::OnMtxFileChanged(wxFileDirPickerEvent&) {
  const wxString path = mtxFilePicker->GetPath();
  if (path.empty()) {
    GUI_fieldMessage("no MTX geometry has been selected!", "Error!");
    hasInputError = true;
    return;
  }
  if (!path.Contains(".mtx")) {
    GUI_fieldMessage("Please select an MSC.ADAMS mtx file with an extension *.mtx", "Error!");
    hasInputError = true;
    return;
  }
  // The animation draws from the modal data that the import is about to replace, so it ends first.
  // The next start resets shapeOfMode and fetches a fresh shape.
  StopAnimation();
  std::string narrow;
  ImportMessages messages;
  if (!localPath(path, narrow)) {
    GUI_showMessage(nullptr,
                    "The path " + path + " cannot be written in the file system's encoding!",
                    "Error!", wxOK | wxICON_ERROR);
    hasInputError = true;
    return;
  }
  // A successful import rewrites the node field from the body, so the text agrees with the
  // imported data; after a failure the field keeps its text.
  if (gFlexDisplay != nullptr && gFlexDisplay->ImportModes(*workingBody, narrow, messages))
    interfaceNodesCtrl->ChangeValue(
        wxString::FromUTF8(gFlexDisplay->FormatInterfaceNodes(*workingBody)));
  else
    hasInputError = true;
  // Comes after the import because the list is read from workingBody->mtxContent; the selection
  // returns to the first mode.
  FillModeChoice();
  ReportMtxUnits();
  ReportCentreOfMass();
}

void FlexBody_form::OnMeshFileChanged(wxFileDirPickerEvent&) {
  const wxString path = meshFilePicker->GetPath();
  if (path.empty()) {
    GUI_fieldMessage("no mesh file has been selected!", "Error!");
    hasInputError = true;
    return;
  }
  if (!path.Contains(".rpt")) {
    GUI_fieldMessage("Please select a valid mesh file (.rpt)", "Error!");
    hasInputError = true;
    return;
  }
  // The conversion comes before the animation is stopped, so a path that cannot be converted
  // leaves a running animation alone.
  std::string narrow;
  ImportMessages messages;
  if (!localPath(path, narrow)) {
    GUI_showMessage(nullptr,
                    "The path " + path + " cannot be written in the file system's encoding!",
                    "Error!", wxOK | wxICON_ERROR);
    hasInputError = true;
    return;
  }
  StopAnimation();
  if (gFlexDisplay == nullptr || !gFlexDisplay->ImportMeshFaces(*workingBody, narrow, messages))
    hasInputError = true;
}

void FlexBody_form::OnInterfaceNodesEnter(wxCommandEvent&) {
  // The text is parsed directly into the body, by the display object; without one the body's nodes
  // stay as they are.
  if (gFlexDisplay != nullptr)
    gFlexDisplay->ParseInterfaceNodes(*workingBody, GUI_fieldText(interfaceNodesCtrl));
}

void FlexBody_form::OnModeChoice(wxCommandEvent&) { ShowSelectedModeInfo(); }

// Stores one vector of the pose, the position or an axis, in both the model and the display copy.
// Both pointers lead into workingBody, and they must be written before UpdatePose reads the body.
void FlexBody_form::SetPose(double* model, double* display, const double v[3]) {
  std::copy(v, v + 3, model);
  std::copy(v, v + 3, display);
  if (gFlexDisplay != nullptr) gFlexDisplay->UpdatePose(*workingBody);
}

void FlexBody_form::OnPositionEnter(wxCommandEvent&) {
  double v[3];
  // On a rejected entry the field is marked and the body keeps its former position.
  if (!GUI_readNumbers(GUI_fieldText(positionCtrl), 3, v)) {
    GUI_markField(positionCtrl, false);
    hasInputError = true;
    return;
  }
  positionCtrl->ChangeValue(FormatVector(v));
  GUI_markField(positionCtrl, true);
  SetPose(workingBody->position, workingBody->displayPosition, v);
  ComputeSelectedAxis();
}

// Reads three numbers, scales them to unit length and writes the result back, so typing 0, 0, 2
// shows 0.00000000, 0.00000000, 1.00000000. Text that does not parse or cannot be normalised marks
// the field and raises hasInputError; the field text then stays for correction.
bool FlexBody_form::ReadAxisField(wxTextCtrl* field, double v[3]) {
  if (!GUI_readNumbers(GUI_fieldText(field), 3, v) || !GUI_normalise(v)) {
    GUI_markField(field, false);
    hasInputError = true;
    return true;
  }
  field->ChangeValue(FormatVector(v));
  GUI_markField(field, true);
  return false;
}

// Replaces the axis chosen by the radio buttons with the cross product of the other two. The
// operands follow the cycle X = Y x Z, Y = Z x X, Z = X x Y, which keeps the frame right-handed: X
// = (1, 0, 0) and Y = (0, 1, 0) give Z = (0, 0, 1). Swapping two operands would flip the axis.
void FlexBody_form::ComputeSelectedAxis() {
  FlexibleBodyModel& b = *workingBody;
  if (xAxisRadio->GetValue()) {
    GUI_cross(b.yAxis, b.zAxis, b.xAxis);
    xAxisCtrl->ChangeValue(FormatVector(b.xAxis));
  } else if (yAxisRadio->GetValue()) {
    GUI_cross(b.zAxis, b.xAxis, b.yAxis);
    yAxisCtrl->ChangeValue(FormatVector(b.yAxis));
  } else if (zAxisRadio->GetValue()) {
    GUI_cross(b.xAxis, b.yAxis, b.zAxis);
    zAxisCtrl->ChangeValue(FormatVector(b.zAxis));
  }
}

// The new axis is stored before ComputeSelectedAxis, which reads the body and not the fields. If X
// is itself the computed axis, as can happen when OnOK calls this, the value from the field is
// replaced by Y x Z straight away.
void FlexBody_form::OnXAxisEnter(wxCommandEvent&) {
  double v[3];
  if (ReadAxisField(xAxisCtrl, v)) return;
  SetPose(workingBody->xAxis, workingBody->displayXAxis, v);
  ComputeSelectedAxis();
}

void FlexBody_form::OnYAxisEnter(wxCommandEvent&) {
  double v[3];
  if (ReadAxisField(yAxisCtrl, v)) return;
  SetPose(workingBody->yAxis, workingBody->displayYAxis, v);
  ComputeSelectedAxis();
}

void FlexBody_form::OnZAxisEnter(wxCommandEvent&) {
  double v[3];
  if (ReadAxisField(zAxisCtrl, v)) return;
  SetPose(workingBody->zAxis, workingBody->displayZAxis, v);
  ComputeSelectedAxis();
}

// Only locks the field of the computed axis and frees the other two. The axis itself is computed
// at the next accepted position or axis entry, or at OK.
void FlexBody_form::OnAutoAxis(wxCommandEvent&) {
  xAxisCtrl->Enable(!xAxisRadio->GetValue());
  yAxisCtrl->Enable(!yAxisRadio->GetValue());
  zAxisCtrl->Enable(!zAxisRadio->GetValue());
}

// The picker supplies red, green and blue only; the alpha value is carried over from the body so
// that it is not lost.
void FlexBody_form::OnColourChanged(wxColourPickerEvent&) {
  const wxColour c = colourPicker->GetColour();
  if (gFlexDisplay != nullptr)
    gFlexDisplay->SetColour(
        *workingBody, StudioColour{c.Red(), c.Green(), c.Blue(), workingBody->color.alpha, true});
}

void FlexBody_form::OnTransparencyScroll(wxScrollEvent&) {
  workingBody->transparency = std::min(transparencySlider->GetValue(), 99);
  if (gFlexDisplay != nullptr) gFlexDisplay->ApplyLook(*workingBody);
}

void FlexBody_form::OnWireFrame(wxCommandEvent&) {
  workingBody->showAsWireframe = wireFrameCheck->GetValue();
  if (gFlexDisplay != nullptr) gFlexDisplay->ApplyLook(*workingBody);
}

// Accepts only numbers above zero. The text is reformatted as soon as it is a number, but the body
// changes only if it is also positive: entering -1 is rewritten in the standard format, marked as
// wrong, and the old value stays in the body.
void FlexBody_form::ReadNumberField(wxTextCtrl* field, double& value) {
  double v = 0;
  const bool finite = GUI_readNumber(GUI_fieldText(field), v);
  if (finite) field->ChangeValue(number(v));
  const bool valid = finite && v > 0;
  GUI_markField(field, valid);
  if (valid)
    value = v;
  else
    hasInputError = true;
}

// The identifier picks the field together with the member it belongs to. OnOK calls
// ReadNumberField for the same three pairs, so a new number field has to be added in both places.
void FlexBody_form::OnNumberEnter(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_DeformationScale:
      ReadNumberField(deformationScaleCtrl, workingBody->deformationScale);
      break;
    case ID_ModalDamping: ReadNumberField(modalDampingCtrl, workingBody->modalDamping); break;
    case ID_MaxDeformation: ReadNumberField(maxDeformationCtrl, workingBody->maxDeformation); break;
    default: break;
  }
}

// The check boxes take effect at the click and OnOK does not read them again. This one is kept in
// useFastFormulation, the same flag FillControls shows it from.
void FlexBody_form::OnMassCoupling(wxCommandEvent&) {
  workingBody->useFastFormulation = massCouplingCheck->GetValue();
}

void FlexBody_form::OnQuadraticMass(wxCommandEvent&) {
  workingBody->useQuadraticTerms = quadraticMassCheck->GetValue();
}

// ---- mode animation ----

void FlexBody_form::StopAnimation() {
  // The existence of modeTimer means that an animation is running, so calling this without one
  // does nothing. That lets OK, Cancel and both imports call it unconditionally.
  if (!modeTimer) return;
  modeTimer->Stop();
  modeTimer.reset();
  animateButton->SetLabel(wxGetTranslation(">"));
  // Takes the last drawn deformation off the display; this needs a live workingBody, so the call
  // has to precede any deletion.
  if (gFlexDisplay != nullptr) gFlexDisplay->ShowPlain(*workingBody);
}

// One button both starts and stops: a second press finds the timer and ends the animation.
void FlexBody_form::OnAnimateMode(wxCommandEvent&) {
  if (modeTimer) {
    StopAnimation();
    return;
  }
  animateButton->SetLabel(wxGetTranslation("||"));
  modeTimer.reset(new wxTimer(this, ID_ModeTimer));
  // Phase zero gives sin(0) = 0, so the movement starts from the undeformed shape.
  animationPhase = 0;
  // No mode has index -1, so the first tick is bound to load the shape.
  shapeOfMode = -1;
  modeTimer->Start(40);  // 25 frames a second on any machine
}

void FlexBody_form::OnModeTimer(wxTimerEvent&) {
  if (workingBody->mtxContent && gFlexDisplay != nullptr) {
    // The nodal displacements are computed once per mode and reused on later ticks. Choosing
    // another mode during the animation changes selectedMode, and the next tick picks it up here.
    if (shapeOfMode != selectedMode) {
      modeShape = GUI_modeDisplacement(*workingBody, static_cast<unsigned>(selectedMode));
      shapeOfMode = selectedMode;
    }
    // The factor swings between minus and plus deformationScale: with a scale of 2 it reaches 2 at
    // a phase of pi/2 and -2 at 3 pi/2. A scale accepted during the animation applies from the
    // next tick.
    const double q = std::sin(animationPhase) * workingBody->deformationScale;
    gFlexDisplay->ShowDeformation(*workingBody, modeShape, q);
  }
  animationPhase += animationPhaseStep;
}

// ---- OK and Cancel ----

void FlexBody_form::OnOK(wxCommandEvent&) {
  // After EndEditing workingBody is null, so a repeated OK must not go any further.
  if (ended) return;
  wxCommandEvent none;
  // Failures from earlier entries are forgotten; only the checks below decide. They all run even
  // after one has failed, so every wrong field is marked in the same pass.
  hasInputError = false;
  StopAnimation();
  OnNameEnter(none);
  OnInterfaceNodesEnter(none);
  // Each of these calls recomputes the chosen axis from what the body holds by then. With Z
  // computed, the X entry combines the new X with the old Y, and the Y entry then corrects Z with
  // both new values. Once all are accepted, the last call has seen every new value, whichever axis
  // is the computed one.
  OnPositionEnter(none);
  OnXAxisEnter(none);
  OnYAxisEnter(none);
  OnZAxisEnter(none);
  const wxColour c = colourPicker->GetColour();
  workingBody->transparency = transparencySlider->GetValue();
  if (gFlexDisplay != nullptr) {
    gFlexDisplay->SetColour(
        *workingBody, StudioColour{c.Red(), c.Green(), c.Blue(), workingBody->color.alpha, true});
    gFlexDisplay->ApplyLook(*workingBody);
  }
  ReadNumberField(modalDampingCtrl, workingBody->modalDamping);
  ReadNumberField(maxDeformationCtrl, workingBody->maxDeformation);
  ReadNumberField(deformationScaleCtrl, workingBody->deformationScale);
  // Only the presence of a modal file is required here, since the import ran when it was picked.
  // The mesh file is optional and is not checked.
  if (mtxFilePicker->GetPath().empty()) {
    hasInputError = true;
    if (wxTextCtrl* t = mtxFilePicker->GetTextCtrl()) GUI_markField(t, false);
  }
  // The dialog stays open. Accepted values are already in the body, and Cancel can still undo them
  // through backupBody.
  if (hasInputError) return;
  if (isNewBody) {
    // The database holds the body from here on; EndEditing then makes sure the destructor does not
    // delete it.
    gDatabase->AddFlexibleBody(workingBody);
  } else if (workingBody->name != std::string(elementName.utf8_str()) && gModelTree != nullptr) {
    // the body's item takes the new name
    const wxTreeItemId category = gModelTree->CategoryItem(StudioElementKind::FlexibleBody);
    wxTreeItemIdValue cookie;
    // The tree still shows the name the dialog was opened with, so the item is found by
    // elementName and not by the body's present name.
    for (wxTreeItemId item = gModelTree->GetFirstChild(category, cookie); item.IsOk();
         item = gModelTree->GetNextChild(category, cookie))
      if (gModelTree->GetItemText(item) == elementName) {
        gModelTree->SetItemText(item, wxString::FromUTF8(workingBody->name));
        break;
      }
    // The new name can belong at another place in the order.
    gModelTree->SortChildren(category);
  }
  EndEditing(wxID_OK);
}

void FlexBody_form::OnCancel(wxCommandEvent&) {
  if (ended) return;
  // Comes before the body is deleted or overwritten, because stopping redraws it.
  StopAnimation();
  if (isNewBody) {
    if (gFlexDisplay != nullptr) gFlexDisplay->RemoveDisplay(*workingBody);
    delete workingBody;
  } else {
    // The display goes first: the assignment copies the backup's null meshActor over the body's,
    // after which the old actor could no longer be reached from it. Assigning to the object,
    // instead of exchanging it, keeps pointers to the body valid. The display is then built anew
    // from the restored values.
    if (gFlexDisplay != nullptr) gFlexDisplay->RemoveDisplay(*workingBody);
    *workingBody = *backupBody;
    if (gFlexDisplay != nullptr) {
      gFlexDisplay->BuildDisplay(*workingBody);
      gFlexDisplay->UpdatePose(*workingBody);
    }
  }
  EndEditing(wxID_CANCEL);
}

// The common end of OK and Cancel. It runs last, since no handler can use workingBody afterwards;
// the tree is told once the dialog has been ended.
void FlexBody_form::EndEditing(int code) {
  ended = true;
  workingBody = nullptr;
  backupBody.reset();
  EndDialog(code);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}
