/*
 * Lets the user create a rigid body or edit a stored one, with a live 3-D preview beside the input
 * fields. The validators read one field each into a working record, refresh the preview or the
 * principal-axes triad and note failures in shared error flags. OK runs the validators again and
 * stores the record when no flag is set; Cancel drops the preview or puts the backup of the stored
 * body back. Both finish through EndEditing, which releases the triad and marks the dialog as
 * ended, so that the destructor has nothing left to release. A new body's preview objects belong
 * to the dialog until OK hands them over, while an edited body is previewed on its own stored
 * display objects.
 */
#include "RigidBody.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vtkActor.h>
#include <vtkAxesActor.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_TreeCtrl.h"
#include "GUI_View.h"
#include "GUI_ViewProp.h"
#include "SimpleGeometry.h"

namespace {

// The ids tie the controls made in CreateControls to the handlers in the event table, so a control
// and its table entry must use the same one. OK and Cancel use the stock wxWidgets ids instead.
enum {
  ID_Dialog = 11400,
  ID_Notebook = 11401,
  ID_VisualPage = 11402,
  ID_ComputePage = 11403,
  ID_Name = 11404,
  ID_Geometry = 11405,
  ID_Position = 11406,
  ID_XAxis = 11407,
  ID_YAxis = 11408,
  ID_ZAxis = 11409,
  ID_XAxisRadio = 11415,
  ID_YAxisRadio = 11416,
  ID_ZAxisRadio = 11417,
  ID_Colour = 11418,
  ID_Transparency = 11419,
  ID_Mass = 11420,
  ID_Cog = 11421,
  ID_Inertia = 11422,
  ID_I1Axis = 11425,
  ID_I2Axis = 11426,
  ID_I3Axis = 11427,
  ID_I1AxisRadio = 11428,
  ID_I2AxisRadio = 11429,
  ID_I3AxisRadio = 11430,
  ID_SimpleGeometry = 11431,
  ID_Velocity = 11432,
  ID_Omega = 11433,
};

// Without a precision, printf-style output has six decimals, while axes get eight: a component of
// 0.707106781 reads 0.707107 in the first format and 0.70710678 in the second.
constexpr const char* kVector = "%lf";
constexpr const char* kAxis = "%.8lf";

// Gives null for a null handle and also for a handle whose prop is missing or is not a vtkActor,
// so callers need a single null test.
vtkActor* actorOf(StudioProp* handle) {
  return handle == nullptr ? nullptr : vtkActor::SafeDownCast(handle->prop);
}

// Does nothing while there is no view, so callers need not test for one.
void render() {
  if (gView != nullptr) gView->Render();
}

void copy3(const double from[3], double to[3]) { std::copy(from, from + 3, to); }

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(RigidBody, wxDialog)
  EVT_TEXT_ENTER(ID_Name, RigidBody::ValidateName)
  EVT_FILEPICKER_CHANGED(ID_Geometry, RigidBody::OnGeometryPicked)
  EVT_TEXT_ENTER(ID_Position, RigidBody::ValidatePosition)
  EVT_TEXT_ENTER(ID_XAxis, RigidBody::ValidateXAxis)
  EVT_TEXT_ENTER(ID_YAxis, RigidBody::ValidateYAxis)
  EVT_TEXT_ENTER(ID_ZAxis, RigidBody::ValidateZAxis)
  EVT_RADIOBUTTON(ID_XAxisRadio, RigidBody::OnXAxisRadio)
  EVT_RADIOBUTTON(ID_YAxisRadio, RigidBody::OnYAxisRadio)
  EVT_RADIOBUTTON(ID_ZAxisRadio, RigidBody::OnZAxisRadio)
  EVT_COLOURPICKER_CHANGED(ID_Colour, RigidBody::OnColourChanged)
  EVT_COMMAND_SCROLL(ID_Transparency, RigidBody::OnTransparencyScroll)
  EVT_TEXT_ENTER(ID_Mass, RigidBody::ValidateMass)
  EVT_TEXT_ENTER(ID_Cog, RigidBody::ValidateCog)
  EVT_TEXT_ENTER(ID_Inertia, RigidBody::ValidateInertia)
  EVT_TEXT_ENTER(ID_I1Axis, RigidBody::ValidateI1Axis)
  EVT_TEXT_ENTER(ID_I2Axis, RigidBody::ValidateI2Axis)
  EVT_TEXT_ENTER(ID_I3Axis, RigidBody::ValidateI3Axis)
  EVT_RADIOBUTTON(ID_I1AxisRadio, RigidBody::OnI1AxisRadio)
  EVT_RADIOBUTTON(ID_I2AxisRadio, RigidBody::OnI2AxisRadio)
  EVT_RADIOBUTTON(ID_I3AxisRadio, RigidBody::OnI3AxisRadio)
  EVT_BUTTON(ID_SimpleGeometry, RigidBody::OnCreateSimpleGeometry)
  EVT_TEXT_ENTER(ID_Velocity, RigidBody::ValidateVelocity)
  EVT_TEXT_ENTER(ID_Omega, RigidBody::ValidateOmega)
  EVT_BUTTON(wxID_OK, RigidBody::OnOK)
  EVT_BUTTON(wxID_CANCEL, RigidBody::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    RigidBody::RigidBody(wxWindow* parent, const wxString& bodyName, const wxString& caption,
                         const wxSize& size)
    : m_isCreateMode(bodyName.empty()), m_bodyName(bodyName) {
  // Keeps command events of the controls from travelling past the dialog to its parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, ID_Dialog, caption, wxDefaultPosition, size,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  SetName("rigidBodyDialog");
  CreateControls();

  DATABASE& db = *gDatabase;
  if (m_isCreateMode) {
    // The suggested name carries the current number of rigid bodies, so with three stored it is
    // "new_body_3". The name may already be taken, which ValidateName finds out at OK.
    const int count = db.CountElements().rigidBodies;
    m_body.name = "new_body" + std::string(wxString::Format("_%d", count).utf8_str());
    m_body.color = StudioColour{200, 200, 200, 200, true};
    m_body.transparency = 50;
    m_body.mass = 0.001;
    for (double& moment : m_body.inertia) moment = 0.001;
    // In create mode the dialog makes its own mapper and actor. The actor joins the view at once
    // but has no mapper until a geometry is loaded.
    m_previewMapper = new StudioProp;
    m_previewMapper->mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    m_previewActor = new StudioProp;
    m_previewActor->prop = vtkSmartPointer<vtkActor>::New();
    if (gView != nullptr) gView->AddProp(m_previewActor);
    render();
  } else {
    const std::string name(bodyName.utf8_str());
    // The body is read twice: one copy is edited, the other stays untouched so that OnCancel can
    // restore it.
    db.GetRigidBody(name, m_body);
    db.GetRigidBody(name, m_backupBody);
    // a stored body whose geometry could not be built has no display objects: it gets them now
    for (RigidBodyRecord* stored = db.rigidBodyHead; stored != nullptr; stored = stored->next) {
      if (stored->name != name) continue;
      if (stored->geometryMapper == nullptr) {
        stored->geometryMapper = new StudioProp;
        stored->geometryMapper->mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
      }
      // True both for a missing handle and for one that holds no actor. In the second case the old
      // handle is released before a new one replaces it.
      if (actorOf(stored->bodyActor) == nullptr) {
        if (stored->bodyActor != nullptr && gView != nullptr) gView->ReleaseProp(stored->bodyActor);
        stored->bodyActor = new StudioProp;
        stored->bodyActor->prop = vtkSmartPointer<vtkActor>::New();
        if (gView != nullptr) gView->AddProp(stored->bodyActor);
      }
      // The working record was read before these handles could be created, so it takes the current
      // ones from the stored body.
      m_body.geometryMapper = stored->geometryMapper;
      m_body.bodyActor = stored->bodyActor;
      break;
    }
    // Preview and stored body share the same display objects in edit mode. Changes therefore
    // appear on the model's body right away, and Cancel has to undo them there.
    m_previewMapper = m_body.geometryMapper;
    m_previewActor = m_body.bodyActor;
  }
  // Kept because m_body.geometry changes with each load that passes the text checks; OnCancel
  // reloads from this value.
  m_openedGeometry = wxString::FromUTF8(m_body.geometry);
  // Needs the preview handles set above, since it also applies colour and opacity to the preview
  // actor.
  FillControls();

  // the principal-axes triad
  auto axes = vtkSmartPointer<vtkAxesActor>::New();
  axes->SetXAxisLabelText("I1");
  axes->SetYAxisLabelText("I2");
  axes->SetZAxisLabelText("I3");
  axes->SetShaftTypeToCylinder();
  axes->SetTipTypeToCone();
  // A cone radius of zero leaves the tips without thickness, so the triad shows as three plain
  // cylinders.
  axes->SetConeRadius(0);
  axes->SetSphereRadius(0);
  axes->SetNormalizedLabelPosition(0, 0, 0);
  // With the labels hidden, the axes are told apart by colour: VTK draws X, Y and Z in red, green
  // and blue by default, matching the label colours of the I1, I2 and I3 fields.
  axes->AxisLabelsOff();
  m_principalAxesActor = new StudioProp;
  m_principalAxesActor->prop = axes;
  if (gView != nullptr) gView->AddProp(m_principalAxesActor);
  render();

  // Works from the radio button that CreateControls has preselected, so the Z axis is computed
  // from X and Y on opening. It also places the triad, which must exist by now.
  UpdateBodyFrame();
  if (gView != nullptr) gView->ResetCamera();
  render();

  // The enabled fields must agree with the radio buttons: the computed axis of each group, Z and
  // I3 at first, is locked and the other two can be typed in.
  m_i1AxisText->Enable();
  m_i2AxisText->Enable();
  m_i3AxisText->Disable();
  m_zAxisRadio->SetValue(true);
  m_xAxisText->Enable();
  m_yAxisText->Enable();
  m_zAxisText->Disable();
  m_i3AxisRadio->SetValue(true);

  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

RigidBody::~RigidBody() {
  // destroyed without OK or Cancel (the model is being replaced): only the dialog's own 3-D
  // objects go; a stored body's objects stay with the database
  if (m_ended) return;
  m_ended = true;
  if (gView == nullptr) return;
  // In edit mode these two handles are the stored body's own and must not be released here.
  if (m_isCreateMode) {
    gView->ReleaseProp(m_previewMapper);
    gView->ReleaseProp(m_previewActor);
  }
  gView->ReleaseProp(m_principalAxesActor);
}

// Builds two notebook pages and the button row. It sets no values from the record; FillControls
// does that once the constructor has prepared the record and the preview.
void RigidBody::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* notebookGrid = new wxFlexGridSizer(2, 0, 0);
  notebookGrid->AddGrowableCol(0);
  notebookGrid->AddGrowableRow(0);
  top->Add(notebookGrid, 1, wxEXPAND | wxALL, 0);
  auto* notebook = new wxNotebook(this, ID_Notebook);
  notebookGrid->Add(notebook, 1, wxEXPAND | wxALL, 5);

  const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALL;
  const int fieldFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
  // Returns the label so that a caller can go on to style it, as the three inertia axis labels do
  // with their colours.
  auto label = [&](wxWindow* parent, wxSizer* sizer, const char* text) {
    auto* l = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(text));
    sizer->Add(l, 0, labelFlags, 5);
    return l;
  };
  // wxTE_PROCESS_ENTER is what makes a text control send the Enter event; without it the
  // EVT_TEXT_ENTER entries would not fire.
  auto field = [&](wxWindow* parent, wxSizer* sizer, int id, int width = 300) {
    auto* t = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                             wxTE_PROCESS_ENTER);
    sizer->Add(t, 0, fieldFlags, 5);
    return t;
  };

  // page "Visualization settings"
  auto* visual = new wxPanel(notebook, ID_VisualPage, wxDefaultPosition, wxDefaultSize,
                             wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
  auto* visualBox = new wxBoxSizer(wxVERTICAL);
  visual->SetSizer(visualBox);
  auto* frameGrid = new wxFlexGridSizer(2, 0, 0);
  frameGrid->AddGrowableCol(1);
  visualBox->Add(frameGrid, 0, wxEXPAND | wxALL, 5);
  label(visual, frameGrid, "Name:");
  m_nameText = field(visual, frameGrid, ID_Name, 250);
  label(visual, frameGrid, "Geometry file:");
  m_geometryPicker = new wxFilePickerCtrl(
      visual, ID_Geometry, wxEmptyString,
      wxGetTranslation("Select a file containing geometry mesh info:"),
      "Standard Triangle Language (*.stl)|*.stl|Wavefront OBJ (*.obj)|*.obj", wxDefaultPosition,
      wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
  // The path text is read-only, so it changes through the file dialog or from code, not by typing.
  if (wxTextCtrl* text = m_geometryPicker->GetTextCtrl()) text->SetEditable(false);
  frameGrid->Add(m_geometryPicker, 0, fieldFlags, 5);
  // An empty cell in the label column, which puts the button under the fields in the second
  // column.
  frameGrid->Add(5, 5, 0, wxALL, 5);
  m_simpleGeometryButton =
      new wxButton(visual, ID_SimpleGeometry, wxGetTranslation("create simple geometry"));
  frameGrid->Add(m_simpleGeometryButton, 0, wxALIGN_LEFT | wxALL, 5);
  label(visual, frameGrid, "Position:");
  m_positionText = field(visual, frameGrid, ID_Position);
  label(visual, frameGrid, "X-Axis:");
  m_xAxisText = field(visual, frameGrid, ID_XAxis);
  label(visual, frameGrid, "Y-Axis:");
  m_yAxisText = field(visual, frameGrid, ID_YAxis);
  label(visual, frameGrid, "Z-Axis:");
  m_zAxisText = field(visual, frameGrid, ID_ZAxis);
  auto* frameRadios = new wxBoxSizer(wxHORIZONTAL);
  visualBox->Add(frameRadios, 0, wxALL, 3);
  label(visual, frameRadios, "auto compute selected axis:");
  // wxRB_GROUP starts a new group, and the next two buttons join it because they lack the flag.
  // Exactly one frame axis is thus the computed one.
  m_xAxisRadio = new wxRadioButton(visual, ID_XAxisRadio, wxGetTranslation("X-Axis"),
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_yAxisRadio = new wxRadioButton(visual, ID_YAxisRadio, wxGetTranslation("Y-Axis"));
  m_zAxisRadio = new wxRadioButton(visual, ID_ZAxisRadio, wxGetTranslation("Z-Axis"));
  for (wxRadioButton* radio : {m_xAxisRadio, m_yAxisRadio, m_zAxisRadio})
    frameRadios->Add(radio, 0, labelFlags, 5);
  m_zAxisRadio->SetValue(true);
  auto* lookGrid = new wxFlexGridSizer(2, 0, 0);
  lookGrid->AddGrowableCol(1);
  visualBox->Add(lookGrid, 0, wxEXPAND | wxALL, 5);
  label(visual, lookGrid, "Color:");
  m_colourPicker = new wxColourPickerCtrl(visual, ID_Colour);
  lookGrid->Add(m_colourPicker, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  label(visual, lookGrid, "Transparency:");
  m_transparencySlider =
      new wxSlider(visual, ID_Transparency, 0, 0, 100, wxDefaultPosition, wxSize(200, -1),
                   wxSL_HORIZONTAL | wxSL_SELRANGE | wxSL_LABELS);
  lookGrid->Add(m_transparencySlider, 0, fieldFlags, 5);
  notebook->AddPage(visual, wxGetTranslation("Visualization settings"));

  // page "Computational settings"
  auto* compute = new wxPanel(notebook, ID_ComputePage, wxDefaultPosition, wxDefaultSize,
                              wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
  auto* computeBox = new wxBoxSizer(wxVERTICAL);
  compute->SetSizer(computeBox);
  auto* massGrid = new wxFlexGridSizer(2, 0, 0);
  massGrid->AddGrowableCol(1);
  computeBox->Add(massGrid, 0, wxEXPAND | wxALL, 5);
  label(compute, massGrid, "Mass:");
  m_massText = field(compute, massGrid, ID_Mass);
  label(compute, massGrid, "COG:");
  m_cogText = field(compute, massGrid, ID_Cog);
  auto* inertiaBox = new wxStaticBoxSizer(
      new wxStaticBox(compute, wxID_ANY, wxGetTranslation("Principal axes and moment of inertia:")),
      wxVERTICAL);
  computeBox->Add(inertiaBox, 0, wxEXPAND | wxALL, 5);
  auto* inertiaGrid = new wxFlexGridSizer(2, 0, 0);
  inertiaGrid->AddGrowableCol(1);
  inertiaBox->Add(inertiaGrid, 0, wxEXPAND | wxALL, 5);
  // The controls inside the box are children of the static box itself, as wxWidgets recommends for
  // a wxStaticBoxSizer.
  wxWindow* inertiaParent = inertiaBox->GetStaticBox();
  label(inertiaParent, inertiaGrid, "I1, I2, I3:");
  m_inertiaText = field(inertiaParent, inertiaGrid, ID_Inertia);
  label(inertiaParent, inertiaGrid, "I1-Axis:")->SetForegroundColour(wxColour("RED"));
  m_i1AxisText = field(inertiaParent, inertiaGrid, ID_I1Axis);
  label(inertiaParent, inertiaGrid, "I2-Axis:")->SetForegroundColour(wxColour("GREEN"));
  m_i2AxisText = field(inertiaParent, inertiaGrid, ID_I2Axis);
  label(inertiaParent, inertiaGrid, "I3-Axis:")->SetForegroundColour(wxColour("BLUE"));
  m_i3AxisText = field(inertiaParent, inertiaGrid, ID_I3Axis);
  label(inertiaParent, inertiaGrid, "auto compute selected axis:");
  auto* principalRadios = new wxBoxSizer(wxHORIZONTAL);
  inertiaGrid->Add(principalRadios, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // A second group, so the computed principal axis is chosen independently of the computed frame
  // axis.
  m_i1AxisRadio = new wxRadioButton(inertiaParent, ID_I1AxisRadio, wxGetTranslation("I1-Axis"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_i2AxisRadio = new wxRadioButton(inertiaParent, ID_I2AxisRadio, wxGetTranslation("I2-Axis"));
  m_i3AxisRadio = new wxRadioButton(inertiaParent, ID_I3AxisRadio, wxGetTranslation("I3-Axis"));
  for (wxRadioButton* radio : {m_i1AxisRadio, m_i2AxisRadio, m_i3AxisRadio})
    principalRadios->Add(radio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  m_i3AxisRadio->SetValue(true);
  auto* initialBox = new wxStaticBoxSizer(
      new wxStaticBox(compute, wxID_ANY, wxGetTranslation("Initial Conditions:")), wxVERTICAL);
  computeBox->Add(initialBox, 0, wxEXPAND | wxALL, 5);
  auto* initialGrid = new wxFlexGridSizer(2, 0, 0);
  initialGrid->AddGrowableCol(1);
  initialBox->Add(initialGrid, 0, wxEXPAND | wxALL, 5);
  wxWindow* initialParent = initialBox->GetStaticBox();
  label(initialParent, initialGrid, "Translational velocity:");
  m_velocityText = field(initialParent, initialGrid, ID_Velocity);
  label(initialParent, initialGrid, "Angular Velocity:");
  m_omegaText = field(initialParent, initialGrid, ID_Omega);
  auto* checkRow = new wxFlexGridSizer(2, 0, 0);
  computeBox->Add(checkRow, 0, wxALL, 5);
  checkRow->Add(5, 5, 0, wxALL, 5);
  m_velInertiaCheck = new wxCheckBox(
      compute, wxID_ANY, wxGetTranslation("consider velocity inertia forces inside jacobian"));
  checkRow->Add(m_velInertiaCheck, 0, labelFlags, 5);
  notebook->AddPage(compute, wxGetTranslation("Computational settings"));

  auto* buttons = new wxStdDialogButtonSizer;
  m_okButton = new wxButton(this, wxID_OK, wxGetTranslation("&OK"));
  m_cancelButton = new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel"));
  buttons->AddButton(m_okButton);
  buttons->AddButton(m_cancelButton);
  // Arranges the added buttons in the order usual on the platform, so it has to follow the
  // AddButton calls.
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void RigidBody::ShowVector(wxTextCtrl* field, const double v[3], const char* format) {
  m_fields.Show(field, v, 3, format);
}

// Copies the record into the controls without validating it, and brings the preview's colour and
// opacity in line.
void RigidBody::FillControls() {
  m_nameText->ChangeValue(wxString::FromUTF8(m_body.name));
  m_geometryPicker->SetPath(wxString::FromUTF8(m_body.geometry));
  ShowVector(m_positionText, m_body.position, kVector);
  ShowVector(m_xAxisText, m_body.xAxis, kAxis);
  ShowVector(m_yAxisText, m_body.yAxis, kAxis);
  ShowVector(m_zAxisText, m_body.zAxis, kAxis);
  const StudioColour& c = m_body.color;
  m_colourPicker->SetColour(wxColour(c.red, c.green, c.blue, c.alpha));
  // Reads the colour back from the picker, so the picker must be set first.
  ApplyColour();
  m_transparencySlider->SetValue(m_body.transparency);
  // Transparency is a percentage and opacity its complement from 0 to 1: the default of 50 gives
  // (100 - 50) * 0.01 = 0.5.
  ApplyOpacity((100 - m_body.transparency) * 0.01);
  ShowVector(m_velocityText, m_body.initialVelocity, kVector);
  ShowVector(m_omegaText, m_body.initialOmega, kVector);
  m_velInertiaCheck->SetValue(m_body.considerVelInertiaForces);
  m_fields.Show(m_massText, &m_body.mass, 1, kVector);
  ShowVector(m_cogText, m_body.cog, kVector);
  ShowVector(m_inertiaText, m_body.inertia, kAxis);
  ShowVector(m_i1AxisText, m_body.i1Axis, kAxis);
  ShowVector(m_i2AxisText, m_body.i2Axis, kAxis);
  ShowVector(m_i3AxisText, m_body.i3Axis, kAxis);
}

// Scales the picker's channels from 0..255 to the 0..1 that VTK expects, so 200 becomes about
// 0.784. The alpha channel is not used here; opacity comes from the transparency value.
void RigidBody::ApplyColour() {
  vtkActor* actor = actorOf(m_previewActor);
  if (actor == nullptr) return;
  const wxColour c = m_colourPicker->GetColour();
  actor->GetProperty()->SetColor(c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0);
}

void RigidBody::ApplyOpacity(double opacity) {
  if (vtkActor* actor = actorOf(m_previewActor)) actor->GetProperty()->SetOpacity(opacity);
}

// ---- validators ----

bool RigidBody::ReadVectorField(wxTextCtrl* field, double values[3], const char* format,
                                bool unit) {
  // The numbers go into a local array first, so a refused field leaves the record's values as they
  // were. `unit` selects the reading of a direction instead of three plain numbers.
  double v[3];
  const bool valid = unit ? m_fields.ReadDirection(field, v) : m_fields.Read(field, v, 3);
  if (!valid) {
    GUI_markField(field, false);
    m_hasError = true;
    return false;
  }
  // The accepted numbers are written back, so the field shows them in its own format whatever way
  // they were typed.
  ShowVector(field, v, format);
  GUI_markField(field, true);
  copy3(v, values);
  return true;
}

void RigidBody::ValidateName(wxCommandEvent&) {
  std::string name;
  // The callback returns the reason for a refusal, and an empty string accepts the name.
  const bool valid = GUI_validateName(m_nameText, name, [this](const std::string& candidate) {
    if (GUI_isGroundName(candidate))
      return wxString("\"GROUND\" is the name of the ground and cannot name a rigid body!");
    DATABASE& db = *gDatabase;
    bool inUse = false;
    // The search moves the database's shared cursor: afterwards it stands on the matching body, or
    // is null when there is none.
    for (db.rigidBodyCursor = db.rigidBodyHead; db.rigidBodyCursor != nullptr;
         db.rigidBodyCursor = db.rigidBodyCursor->next)
      if (db.rigidBodyCursor->name == candidate) {
        inUse = true;
        break;
      }
    // Rigid and flexible bodies share one set of names, so a flexible body's name is refused as
    // well.
    if (!inUse) inUse = db.IsFlexibleBody(candidate);
    // An edited body may keep the name it was opened with. In create mode m_bodyName is empty, so
    // a match with any stored body is refused.
    if (inUse && wxString::FromUTF8(candidate) != m_bodyName)
      return wxString("Rigid body name is already used in database!");
    return wxString();
  });
  m_body.name = name;
  if (!valid) m_hasError = true;
}

void RigidBody::ValidatePosition(wxCommandEvent&) {
  if (ReadVectorField(m_positionText, m_body.position, kVector, false)) UpdateBodyFrame();
}

// Shared by the three frame axes, on Enter and at OK. An accepted axis goes on to UpdateBodyFrame,
// which derives the selected axis again from the other two.
void RigidBody::ValidateFrameAxis(wxTextCtrl* field, double axis[3]) {
  // the computed axis is shown, not read
  if (!field->IsEnabled()) return;
  if (ReadVectorField(field, axis, kAxis, true)) UpdateBodyFrame();
}

void RigidBody::ValidateXAxis(wxCommandEvent&) { ValidateFrameAxis(m_xAxisText, m_body.xAxis); }
void RigidBody::ValidateYAxis(wxCommandEvent&) { ValidateFrameAxis(m_yAxisText, m_body.yAxis); }
void RigidBody::ValidateZAxis(wxCommandEvent&) { ValidateFrameAxis(m_zAxisText, m_body.zAxis); }

// Mass also governs the inertia field: zero clears and locks it, any other number unlocks it.
// Unreadable input changes neither the record nor that lock.
void RigidBody::ValidateMass(wxCommandEvent&) {
  double mass = 0;
  if (!m_fields.ReadNumber(m_massText, mass)) {
    GUI_markField(m_massText, false);
    m_hasError = true;
    return;
  }
  m_fields.Show(m_massText, &mass, 1, kVector);
  // A negative mass stays visible in the marked field, but the record keeps its previous mass.
  if (mass < 0) {
    GUI_markField(m_massText, false);
    m_hasError = true;
    m_inertiaText->Enable();
    return;
  }
  GUI_markField(m_massText, true);
  if (mass == 0) {
    // A body without mass has no moments of inertia either. When a non-zero mass is entered later,
    // the field is unlocked but the zeros stay until new moments are entered.
    for (double& moment : m_body.inertia) moment = 0;
    ShowVector(m_inertiaText, m_body.inertia, kVector);
    m_inertiaText->Disable();
  } else {
    m_inertiaText->Enable();
  }
  m_body.mass = mass;
  // Comes after the mass is stored, because the marker is scaled and placed from the record.
  PlacePrincipalAxes();
}

void RigidBody::ValidateCog(wxCommandEvent&) {
  if (ReadVectorField(m_cogText, m_body.cog, kVector, false)) PlacePrincipalAxes();
}

void RigidBody::ValidateInertia(wxCommandEvent&) {
  double v[3];
  if (!m_fields.Read(m_inertiaText, v, 3)) {
    GUI_markField(m_inertiaText, false);
    m_hasError = true;
    return;
  }
  ShowVector(m_inertiaText, v, kVector);
  // Zero moments pass, as a massless body needs them; one negative moment refuses all three, and
  // the record keeps its old values.
  if (v[0] < 0 || v[1] < 0 || v[2] < 0) {
    GUI_markField(m_inertiaText, false);
    m_hasError = true;
    return;
  }
  GUI_markField(m_inertiaText, true);
  copy3(v, m_body.inertia);
  PlacePrincipalAxes();
}

// Unlike ValidateFrameAxis this also reads the locked field, which does no lasting harm:
// UpdateAutoInertiaAxis overwrites the computed axis straight afterwards.
void RigidBody::ValidatePrincipalAxis(wxTextCtrl* field, double axis[3]) {
  if (!ReadVectorField(field, axis, kAxis, true)) return;
  UpdateAutoInertiaAxis();
  PlacePrincipalAxes();
  // Uses a flag of its own instead of m_hasError, so that OnOK can give one message about
  // orthogonality after all three axes have been checked.
  if (!ArePrincipalAxesOrthogonal()) {
    GUI_markField(field, false);
    m_inertiaAxesNotOrthogonal = true;
  }
}

void RigidBody::ValidateI1Axis(wxCommandEvent&) {
  ValidatePrincipalAxis(m_i1AxisText, m_body.i1Axis);
}
void RigidBody::ValidateI2Axis(wxCommandEvent&) {
  ValidatePrincipalAxis(m_i2AxisText, m_body.i2Axis);
}
void RigidBody::ValidateI3Axis(wxCommandEvent&) {
  ValidatePrincipalAxis(m_i3AxisText, m_body.i3Axis);
}

void RigidBody::ValidateVelocity(wxCommandEvent&) {
  ReadVectorField(m_velocityText, m_body.initialVelocity, kVector, false);
}

void RigidBody::ValidateOmega(wxCommandEvent&) {
  ReadVectorField(m_omegaText, m_body.initialOmega, kVector, false);
}

// ---- computed axes ----

void RigidBody::OnXAxisRadio(wxCommandEvent&) {
  // Switching just moves the lock. The newly selected axis keeps its value until the next
  // UpdateBodyFrame, which follows an accepted position or axis entry, or OK.
  m_xAxisText->Disable();
  m_yAxisText->Enable();
  m_zAxisText->Enable();
}
void RigidBody::OnYAxisRadio(wxCommandEvent&) {
  m_yAxisText->Disable();
  m_xAxisText->Enable();
  m_zAxisText->Enable();
}
void RigidBody::OnZAxisRadio(wxCommandEvent&) {
  m_zAxisText->Disable();
  m_xAxisText->Enable();
  m_yAxisText->Enable();
}
void RigidBody::OnI1AxisRadio(wxCommandEvent&) {
  // As with the frame axes, nothing is recomputed here; the next accepted principal axis triggers
  // UpdateAutoInertiaAxis.
  m_i1AxisText->Disable();
  m_i2AxisText->Enable();
  m_i3AxisText->Enable();
}
void RigidBody::OnI2AxisRadio(wxCommandEvent&) {
  m_i2AxisText->Disable();
  m_i1AxisText->Enable();
  m_i3AxisText->Enable();
}
void RigidBody::OnI3AxisRadio(wxCommandEvent&) {
  m_i3AxisText->Disable();
  m_i1AxisText->Enable();
  m_i2AxisText->Enable();
}

// Derives the selected axis, moves the preview to the resulting frame and then places the triad
// again. The factors are taken in cyclic order (Y x Z, Z x X, X x Y) to keep the frame
// right-handed. With X = (1, 0, 0) and Y = (0.6, 0.8, 0), Z becomes (0, 0, 0.8), shorter than a
// unit vector because X and Y are not perpendicular.
void RigidBody::UpdateBodyFrame() {
  // the selected axis is the cross product of the other two, not normalised
  if (m_xAxisRadio->GetValue()) {
    GUI_cross(m_body.yAxis, m_body.zAxis, m_body.xAxis);
    ShowVector(m_xAxisText, m_body.xAxis, kAxis);
  } else if (m_yAxisRadio->GetValue()) {
    GUI_cross(m_body.zAxis, m_body.xAxis, m_body.yAxis);
    ShowVector(m_yAxisText, m_body.yAxis, kAxis);
  } else if (m_zAxisRadio->GetValue()) {
    GUI_cross(m_body.xAxis, m_body.yAxis, m_body.zAxis);
    ShowVector(m_zAxisText, m_body.zAxis, kAxis);
  }
  // p -> M p + position, M's columns the three axes as stored
  double matrix[16];
  GUI_bodyFrameMatrix(m_body, matrix);
  if (gView != nullptr && m_previewActor != nullptr) {
    gView->SetUserTransform(m_previewActor, matrix);
    m_previewActor->prop->Modified();
  }
  PlacePrincipalAxes();
}

// Places the triad from the record's current values, at a scale worked out from the record and the
// preview actor. After EndEditing there is no triad, and the call merely redraws.
void RigidBody::PlacePrincipalAxes() {
  if (m_principalAxesActor == nullptr) {
    render();
    return;
  }
  DATABASE& db = *gDatabase;
  db.PlaceCogMarker(m_body, m_principalAxesActor, db.CogMarkerScaleOf(m_body, m_previewActor));
}

// The counterpart of UpdateBodyFrame for the principal axes, with the same cyclic order: I1 = (1,
// 0, 0) and I2 = (0, 1, 0) give I3 = (0, 0, 1). It changes the record and the field but leaves the
// triad to PlacePrincipalAxes.
void RigidBody::UpdateAutoInertiaAxis() {
  if (m_i1AxisRadio->GetValue()) {
    GUI_cross(m_body.i2Axis, m_body.i3Axis, m_body.i1Axis);
    ShowVector(m_i1AxisText, m_body.i1Axis, kAxis);
  } else if (m_i2AxisRadio->GetValue()) {
    GUI_cross(m_body.i3Axis, m_body.i1Axis, m_body.i2Axis);
    ShowVector(m_i2AxisText, m_body.i2Axis, kAxis);
  } else if (m_i3AxisRadio->GetValue()) {
    GUI_cross(m_body.i1Axis, m_body.i2Axis, m_body.i3Axis);
    ShowVector(m_i3AxisText, m_body.i3Axis, kAxis);
  }
}

// Testing the two entered axes is enough, since the third is their cross product and so
// perpendicular to both. For (1, 0, 0) and (0.6, 0.8, 0) the dot product is 0.6, far above the
// tolerance of 0.0001, and the pair is refused.
bool RigidBody::ArePrincipalAxesOrthogonal() const {
  auto dot = [](const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  double d = 0;
  if (m_i1AxisRadio->GetValue())
    d = dot(m_body.i2Axis, m_body.i3Axis);
  else if (m_i2AxisRadio->GetValue())
    d = dot(m_body.i1Axis, m_body.i3Axis);
  else
    d = dot(m_body.i1Axis, m_body.i2Axis);
  // a dot product that is not a number is no proof of orthogonality
  return std::fabs(d) <= 1e-4;
}

// ---- geometry and look ----

void RigidBody::OnGeometryPicked(wxFileDirPickerEvent&) { LoadBodyGeometry(); }

// Takes the picker's text either as the path of a mesh file or as the description of a simple
// shape, and connects the resulting source to the preview mapper. After the dialog has ended the
// preview handles are no longer its own, so a late call returns at once.
void RigidBody::LoadBodyGeometry() {
  if (m_ended) return;
  const wxString path = m_geometryPicker->GetPath();
  if (path.empty()) {
    GUI_fieldMessage("no STL geometry has been selected or \n no simple geometry has been chosen!",
                     "Error!");
    m_hasError = true;
    return;
  }
  const std::string text(path.utf8_str());
  if (!GUI_isPlainText(text)) {
    GUI_fieldMessage("A geometry file path or text must not contain \"%\" or control characters!",
                     "Error!");
    m_hasError = true;
    return;
  }
  vtkActor* actor = actorOf(m_previewActor);
  m_body.geometry = text;
  if (!GUI_isMeshPath(text)) {
    // simple geometry: a text that makes no shape leaves the preview as it was
    vtkSmartPointer<vtkAlgorithm> source = GUI_shapeSource(text);
    // The connection holds its own reference to the source, so the shape outlives the local smart
    // pointer.
    if (source != nullptr && m_previewMapper != nullptr)
      m_previewMapper->mapper->SetInputConnection(source->GetOutputPort());
    if (actor != nullptr && m_previewMapper != nullptr) {
      actor->SetMapper(m_previewMapper->mapper);
      actor->Modified();
    }
    PlacePrincipalAxes();
    return;
  }
  // mesh file
  if (std::FILE* file = std::fopen(path.fn_str(), "r")) {
    // The file is opened just to find out whether it can be read; the mesh source gets the path
    // and opens the file itself.
    std::fclose(file);
  } else {
    GUI_fieldMessage("Unable to open selected file >>" + path + "<< !", "Error while opening:");
    return;
  }
  m_geometryPicker->SetPath(path);
  if (actor == nullptr || m_previewMapper == nullptr) return;
  m_previewMapper->mapper->SetInputConnection(GUI_shapeSource(text)->GetOutputPort());
  actor->SetMapper(m_previewMapper->mapper);
  if (gView != nullptr) gView->AddProp(m_previewActor);
  render();
  ApplyColour();
  // The slider counts as at most 99 here, so a fully transparent setting still leaves an opacity
  // of 0.01 and the body does not vanish while it is being edited.
  ApplyOpacity((100 - std::min(m_transparencySlider->GetValue(), 99)) * 0.01);
  actor->SetScale(1, 1, 1);
  actor->Modified();
  PlacePrincipalAxes();
  if (gView != nullptr) gView->ResetCamera();
  render();
}

// Changes the preview alone; the record takes the picker's colour in OnOK.
void RigidBody::OnColourChanged(wxColourPickerEvent&) {
  ApplyColour();
  render();
}

void RigidBody::OnTransparencyScroll(wxScrollEvent&) {
  ApplyOpacity((100 - std::min(m_transparencySlider->GetValue(), 99)) * 0.01);
  render();
}

// The helper dialog is modeless and receives the geometry picker, so this dialog must outlive it;
// EndEditing destroys it for that reason.
void RigidBody::OnCreateSimpleGeometry(wxCommandEvent&) {
  if (m_ended) return;
  // one at a time: a shown one comes to the front, a closed one makes room
  if (m_simpleGeometryDialog != nullptr) {
    if (m_simpleGeometryDialog->IsShown()) {
      m_simpleGeometryDialog->Raise();
      return;
    }
    // A dialog that was closed is merely hidden and still exists, so it is destroyed before the
    // pointer is reused.
    m_simpleGeometryDialog->Destroy();
    m_simpleGeometryDialog = nullptr;
  }
  m_simpleGeometryDialog = new SimpleGeometry(this, m_geometryPicker);
  m_simpleGeometryDialog->Show(true);
}

// ---- OK and Cancel ----

void RigidBody::OnOK(wxCommandEvent&) {
  // Taken before the checks, which may show messages of their own, and passed to
  // GUI_explainRefusal if OK is refused.
  const unsigned messagesBefore = GUI_fieldMessageCount();
  // The validators ignore their event argument, so an empty event lets OK reuse the Enter
  // handlers. Each field is read again because text may have been typed without pressing Enter.
  wxCommandEvent none;
  // Earlier Enter checks may have left these flags set for input that has since been corrected, so
  // they start afresh.
  m_hasError = false;
  m_inertiaAxesNotOrthogonal = false;
  ValidateName(none);
  ValidatePosition(none);
  ValidateXAxis(none);
  ValidateYAxis(none);
  ValidateZAxis(none);
  // Derives the computed axis once more from the final values of the other two, whose validators
  // may each have run before the other's new value was read.
  UpdateBodyFrame();
  const wxColour c = m_colourPicker->GetColour();
  m_body.color = StudioColour{c.Red(), c.Green(), c.Blue(), c.Alpha(), true};
  m_body.transparency = m_transparencySlider->GetValue();
  m_body.considerVelInertiaForces = m_velInertiaCheck->GetValue();
  // Must run before ValidateInertia: for a mass of zero it writes zeros into the inertia field,
  // which is then read back as valid.
  ValidateMass(none);
  ValidateCog(none);
  ValidateInertia(none);
  ValidateI1Axis(none);
  ValidateI2Axis(none);
  ValidateI3Axis(none);
  if (m_inertiaAxesNotOrthogonal)
    GUI_fieldMessage("Main axes of inertia must be orthogonal!", "Database info:");
  ValidateVelocity(none);
  ValidateOmega(none);
  // On refusal the dialog stays open and the database is untouched. Fields that passed have
  // already updated the working record.
  if (m_hasError || m_inertiaAxesNotOrthogonal) {
    GUI_explainRefusal(messagesBefore);
    return;
  }

  // With the handles in the record, the display objects pass to the database along with the body,
  // which is why EndEditing does not release them.
  m_body.geometryMapper = m_previewMapper;
  m_body.bodyActor = m_previewActor;
  // An edited body is looked up by the name it was opened with, because m_body.name may already
  // hold a new one.
  if (m_isCreateMode)
    gDatabase->AddRigidBody(m_body);
  else
    gDatabase->ModifyRigidBody(std::string(m_bodyName.utf8_str()), m_body);
  EndEditing(wxID_OK);
  if (m_isCreateMode && gView != nullptr) gView->ResetCamera();  // the new body in sight
}

void RigidBody::OnCancel(wxCommandEvent&) {
  if (m_ended) return;
  if (m_isCreateMode) {
    if (gView != nullptr) {
      // The actor leaves the scene and the view is redrawn before the handles are released, so no
      // frame is drawn with a released object.
      gView->RemoveProp(m_previewActor);
      gView->Render();
      gView->ReleaseProp(m_previewMapper);
      gView->ReleaseProp(m_previewActor);
    }
    m_previewMapper = m_previewActor = nullptr;
  } else {
    // the stored body gets every value of the opening back, and so does its display
    StudioProp* mapper = m_body.geometryMapper;
    StudioProp* actor = m_body.bodyActor;
    // The backup dates from before the constructor may have created missing display objects, so
    // its handles can be outdated; the current ones are carried over.
    m_body = m_backupBody;
    m_body.geometryMapper = mapper;
    m_body.bodyActor = actor;
    gDatabase->ModifyRigidBody(std::string(m_bodyName.utf8_str()), m_body);
    m_geometryPicker->SetPath(m_openedGeometry);
    // Skipped for a body opened without geometry, since LoadBodyGeometry would answer an empty
    // path with an error message.
    if (!m_openedGeometry.empty()) LoadBodyGeometry();
    const StudioColour& c = m_body.color;
    // Follows the reload because LoadBodyGeometry applies the edited colour and slider value for a
    // mesh; the stored look has to be applied last.
    m_colourPicker->SetColour(wxColour(c.red, c.green, c.blue, c.alpha));
    ApplyColour();
    ApplyOpacity((100 - m_body.transparency) * 0.01);
    ShowVector(m_positionText, m_body.position, kVector);
    ShowVector(m_xAxisText, m_body.xAxis, kAxis);
    ShowVector(m_yAxisText, m_body.yAxis, kAxis);
    ShowVector(m_zAxisText, m_body.zAxis, kAxis);
    // the stored frame as it is, not recomputed from two of its axes
    double matrix[16];
    GUI_bodyFrameMatrix(m_body, matrix);
    if (gView != nullptr && m_previewActor != nullptr)
      gView->SetUserTransform(m_previewActor, matrix);
    render();
  }
  // Comes last, since LoadBodyGeometry would do nothing once the dialog is marked as ended.
  EndEditing(wxID_CANCEL);
}

// The common end of OK and Cancel. The body's own preview objects are settled by the caller
// beforehand; this part removes the triad, closes the dialog and tells the model tree.
void RigidBody::EndEditing(int code) {
  if (gView != nullptr) {
    gView->RemoveProp(m_principalAxesActor);
    gView->Render();
    gView->ReleaseProp(m_principalAxesActor);
  }
  m_principalAxesActor = nullptr;
  // Set before the dialog closes, so that later calls to the guarded handlers return early and the
  // destructor does not release the handles a second time.
  m_ended = true;
  EndDialog(code);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
  if (m_simpleGeometryDialog != nullptr) m_simpleGeometryDialog->Destroy();
  m_simpleGeometryDialog = nullptr;
}
