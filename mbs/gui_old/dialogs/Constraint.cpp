/*
 * Runs the dialog that creates a constraint between two bodies or edits a stored one, with a
 * marker in the 3D view following the input. Everything is edited in the working copy
 * m_constraint; the database record changes only when OnOK finds no error. A validator takes its
 * control's content into that copy, marks the field and, on failure, sets m_hasError, which OnOK
 * reads after running the validators again. An empty constructor name selects create mode, where
 * the dialog owns a new marker until OK hands it over with the record. m_ended records that OK or
 * Cancel has already settled the outcome.
 */
#include "Constraint.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vtkAxesActor.h>
#include <vtkCaptionActor2D.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <algorithm>
#include <cstdlib>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_TreeCtrl.h"
#include "GUI_View.h"
#include "GUI_ViewProp.h"

namespace {

// Some ids are used by arithmetic, so their runs must stay consecutive: six lock boxes from ID_Dx
// to ID_Az, three axis fields from ID_XAxis, three radio buttons from ID_XAxisRadio. OnLockCheck,
// for example, turns 10006 into 10006 - 10004 = 2, the index of DZ. The event table ranges cover
// the same runs.
enum {
  ID_Dialog = 10000,
  ID_Name = 10001,
  ID_Body1 = 10002,
  ID_Body2 = 10003,
  ID_Dx = 10004,
  ID_Az = 10009,
  ID_Position = 10010,
  ID_InterfaceNode = 10011,
  ID_XAxis = 10012,
  ID_YAxis = 10013,
  ID_ZAxis = 10014,
  ID_XAxisRadio = 10015,
  ID_ZAxisRadio = 10017,
};

// Stored as the body name itself, so the ground needs no body record. Only the list for body 2
// offers it.
constexpr const char* kGround = "GROUND";

// The mesh point of an interface node in the flexible body's own frame. The studio's flexible
// bodies hold no mesh points yet, so no node has one.
bool meshPoint(const FlexibleBodyModel& /*body*/, int /*label*/, double /*point*/[3]) {
  return false;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Constraint, wxDialog)
  EVT_TEXT_ENTER(ID_Name, Constraint::ValidateName)
  EVT_CHOICE(ID_Body1, Constraint::ValidateBody1)
  EVT_CHOICE(ID_Body2, Constraint::ValidateBody2)
  EVT_COMMAND_RANGE(ID_Dx, ID_Az, wxEVT_CHECKBOX, Constraint::OnLockCheck)
  EVT_TEXT_ENTER(ID_Position, Constraint::ValidatePosition)
  EVT_CHOICE(ID_InterfaceNode, Constraint::ValidateInterfaceNode)
  EVT_TEXT_ENTER(ID_XAxis, Constraint::ValidateXAxis)
  EVT_TEXT_ENTER(ID_YAxis, Constraint::ValidateYAxis)
  EVT_TEXT_ENTER(ID_ZAxis, Constraint::ValidateZAxis)
  EVT_COMMAND_RANGE(ID_XAxisRadio, ID_ZAxisRadio, wxEVT_RADIOBUTTON, Constraint::OnAxisRadio)
  EVT_BUTTON(wxID_OK, Constraint::OnOK)
  EVT_BUTTON(wxID_CANCEL, Constraint::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Constraint::Constraint(wxWindow* parent, const wxString& constraintName)
    : m_constraintName(constraintName) {
  // The order matters: the record is loaded first because FillControls shows it, CreateControls
  // must come before FillControls, which dereferences the controls, and RefreshMarker places the
  // marker from the loaded record.
  FillFromDatabase();
  // Keeps command events of the controls from propagating past this dialog to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, ID_Dialog, wxGetTranslation("Generic Constraint"), wxDefaultPosition,
                   wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetName("constraintDialog");
  CreateControls();
  FillControls();
  RefreshMarker();
  // Fits the window to the finished layout and makes that its minimum size, so the 400 x 300
  // passed to Create does not decide the final size.
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

// After OK the marker belongs to the database record, and after Cancel it is already released, so
// m_ended must block a second release. In edit mode the marker is the stored constraint's and
// stays alive.
Constraint::~Constraint() {
  // destroyed without OK or Cancel (the model is being replaced): a new marker goes with it
  if (!m_ended && m_isCreateMode && gView != nullptr) gView->ReleaseProp(m_constraint.markerActor);
}

void Constraint::FillFromDatabase() {
  // The database must exist, as it is dereferenced unchecked here and in the validators. The view
  // is optional: without one the dialog works with no marker.
  DATABASE& db = *gDatabase;
  m_isCreateMode = m_constraintName.empty();
  if (!m_isCreateMode) {
    db.GetConstraint(std::string(m_constraintName.utf8_str()), m_constraint);
  } else {
    const StudioElementCounts counts = db.CountElements();
    // The number is the current count, so with 3 constraints the proposal is new_constraint_3.
    // That does not guarantee a free name; ValidateName checks for duplicates on OK.
    m_constraint.name =
        std::string(wxString::Format("new_constraint_%d", counts.constraints).utf8_str());
    // With a single rigid body, that body against the ground is the obvious pair. Otherwise the
    // names stay as they are and the validators ask for a choice.
    if (counts.rigidBodies == 1) {
      m_constraint.body1 = db.rigidBodyHead->name;
      m_constraint.body2 = kGround;
    }
    m_constraint.dx = m_constraint.dy = m_constraint.dz = true;
    m_constraint.ax = m_constraint.ay = m_constraint.az = true;
    if (gView != nullptr) {
      m_constraint.markerActor = gView->CreateAxesMarker();
      // SafeDownCast gives null when the prop is not an axes actor; the captions are then left
      // unstyled.
      if (auto* axes = vtkAxesActor::SafeDownCast(m_constraint.markerActor->prop)) {
        for (vtkCaptionActor2D* caption :
             {axes->GetXAxisCaptionActor2D(), axes->GetYAxisCaptionActor2D(),
              axes->GetZAxisCaptionActor2D()}) {
          caption->GetCaptionTextProperty()->SetColor(0, 0, 0);
          caption->GetTextActor()->SetTextScaleModeToViewport();
        }
      }
      gView->Render();
    }
  }
  // The axis labels show which marker is being edited; OnOK and OnCancel switch them off again.
  if (gView != nullptr) gView->SetAxisLabels(m_constraint.markerActor, true);
}

void Constraint::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALL;
  const int fieldFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;

  auto* nameBox =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Name:")), wxVERTICAL);
  top->Add(nameBox, 0, wxEXPAND | wxALL, 5);
  m_nameText = new wxTextCtrl(nameBox->GetStaticBox(), ID_Name, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, wxTE_PROCESS_ENTER);
  nameBox->Add(m_nameText, 0, wxEXPAND | wxALL, 5);

  auto* settingsBox = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, wxGetTranslation("Settings:")), wxVERTICAL);
  top->Add(settingsBox, 0, wxEXPAND | wxALL, 5);
  wxWindow* settings = settingsBox->GetStaticBox();
  auto* bodyGrid = new wxFlexGridSizer(2, 0, 0);
  bodyGrid->AddGrowableCol(1);
  settingsBox->Add(bodyGrid, 0, wxEXPAND | wxALL, 5);
  DATABASE& db = *gDatabase;
  wxArrayString rigidBodies;
  // The walk moves the cursor stored in the database itself, so it must not be nested inside
  // another walk over the rigid bodies. It leaves the cursor at null.
  for (db.rigidBodyCursor = db.rigidBodyHead; db.rigidBodyCursor != nullptr;
       db.rigidBodyCursor = db.rigidBodyCursor->next)
    rigidBodies.Add(wxString::FromUTF8(db.rigidBodyCursor->name));
  // Body 1 offers rigid bodies only, while body 2 also offers the ground and the flexible bodies.
  // A flexible body can therefore only be chosen on the second side.
  wxArrayString secondBodies;
  secondBodies.Add(kGround);
  for (const wxString& name : rigidBodies) secondBodies.Add(name);
  for (const FlexibleBodyModel* body : db.flexibleBodies)
    secondBodies.Add(wxString::FromUTF8(body->name));
  bodyGrid->Add(new wxStaticText(settings, wxID_STATIC, wxGetTranslation("Body1:")), 0, labelFlags,
                5);
  m_body1Choice = new wxChoice(settings, ID_Body1, wxDefaultPosition, wxDefaultSize, rigidBodies);
  bodyGrid->Add(m_body1Choice, 0, fieldFlags, 5);
  bodyGrid->Add(new wxStaticText(settings, wxID_STATIC, wxGetTranslation("Body2:")), 0, labelFlags,
                5);
  m_body2Choice = new wxChoice(settings, ID_Body2, wxDefaultPosition, wxDefaultSize, secondBodies);
  bodyGrid->Add(m_body2Choice, 0, fieldFlags, 5);
  auto* lockGrid = new wxFlexGridSizer(7, 0, 0);
  for (int column = 1; column < 7; ++column) lockGrid->AddGrowableCol(column);
  settingsBox->Add(lockGrid, 0, wxEXPAND | wxALL, 5);
  lockGrid->Add(new wxStaticText(settings, wxID_STATIC, wxGetTranslation("Locked DOF:")), 0,
                wxALIGN_CENTER | wxALL, 5);
  // Addresses of the member pointers, so the loop can create the boxes and store them in one go.
  // The order must match the ids from ID_Dx and the arrays in OnLockCheck.
  wxCheckBox** locks[6] = {&m_dxCheck, &m_dyCheck, &m_dzCheck, &m_axCheck, &m_ayCheck, &m_azCheck};
  const char* const lockLabels[6] = {"DX", "DY", "DZ", "AX", "AY", "AZ"};
  for (int i = 0; i < 6; ++i) {
    *locks[i] = new wxCheckBox(settings, ID_Dx + i, wxGetTranslation(lockLabels[i]));
    lockGrid->Add(*locks[i], 0, wxALIGN_CENTER | wxALL, 5);
  }

  auto* poseBox = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, wxGetTranslation("Position and Orientation:")), wxVERTICAL);
  top->Add(poseBox, 0, wxEXPAND | wxALL, 5);
  wxWindow* pose = poseBox->GetStaticBox();
  auto* poseGrid = new wxFlexGridSizer(2, 0, 0);
  poseGrid->AddGrowableCol(1);
  poseBox->Add(poseGrid, 0, wxEXPAND | wxALL, 5);
  // The grid has two columns filled in the order of the Add calls, so each call to this helper
  // must directly follow the adding of its label.
  auto textField = [&](int id) {
    auto* t = new wxTextCtrl(pose, id, wxEmptyString, wxDefaultPosition, wxSize(250, -1),
                             wxTE_PROCESS_ENTER);
    poseGrid->Add(t, 0, fieldFlags, 5);
    return t;
  };
  m_positionLabel = new wxStaticText(pose, wxID_STATIC, wxGetTranslation("Position:"));
  poseGrid->Add(m_positionLabel, 0, labelFlags, 5);
  m_positionText = textField(ID_Position);
  m_interfaceNodeLabel = new wxStaticText(pose, wxID_STATIC, wxGetTranslation("Interface Node:"));
  poseGrid->Add(m_interfaceNodeLabel, 0, labelFlags, 5);
  m_interfaceNodeChoice = new wxChoice(pose, ID_InterfaceNode);
  poseGrid->Add(m_interfaceNodeChoice, 0, fieldFlags, 5);
  const char* const axisLabels[3] = {"X-Axis:", "Y-Axis:", "Z-Axis:"};
  const char* const axisColours[3] = {"RED", "GREEN", "BLUE"};
  wxTextCtrl** axes[3] = {&m_xAxisText, &m_yAxisText, &m_zAxisText};
  for (int i = 0; i < 3; ++i) {
    auto* l = new wxStaticText(pose, wxID_STATIC, wxGetTranslation(axisLabels[i]));
    l->SetForegroundColour(wxColour(axisColours[i]));
    poseGrid->Add(l, 0, labelFlags, 5);
    *axes[i] = textField(ID_XAxis + i);
  }
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  poseBox->Add(radios, 0, wxALL, 3);
  radios->Add(new wxStaticText(pose, wxID_STATIC, wxGetTranslation("Auto compute selected axis:")),
              0, labelFlags, 5);
  m_xAxisRadio = new wxRadioButton(pose, ID_XAxisRadio, wxGetTranslation("X-Axis"));
  m_yAxisRadio = new wxRadioButton(pose, ID_XAxisRadio + 1, wxGetTranslation("Y-Axis"));
  m_zAxisRadio = new wxRadioButton(pose, ID_XAxisRadio + 2, wxGetTranslation("Z-Axis"));
  for (wxRadioButton* radio : {m_xAxisRadio, m_yAxisRadio, m_zAxisRadio})
    radios->Add(radio, 0, labelFlags, 5);
  // SetValue sends no radio event, so OnAxisRadio does not run here; FillControls disables the
  // matching text field instead.
  m_zAxisRadio->SetValue(true);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
  // Must follow the AddButton calls: it puts the buttons in the platform's usual order.
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void Constraint::FillControls() {
  m_nameText->ChangeValue(wxString::FromUTF8(m_constraint.name));
  // A name that is not in the list selects nothing, and the body validators then refuse the empty
  // choice.
  m_body1Choice->SetStringSelection(wxString::FromUTF8(m_constraint.body1));
  m_body2Choice->SetStringSelection(wxString::FromUTF8(m_constraint.body2));
  m_dxCheck->SetValue(m_constraint.dx);
  m_dyCheck->SetValue(m_constraint.dy);
  m_dzCheck->SetValue(m_constraint.dz);
  m_axCheck->SetValue(m_constraint.ax);
  m_ayCheck->SetValue(m_constraint.ay);
  m_azCheck->SetValue(m_constraint.az);
  if (gDatabase->IsFlexibleBody(m_constraint.body2)) {
    ShowBody2Kind();
  } else {
    m_interfaceNodeLabel->Disable();
    m_interfaceNodeChoice->Disable();
    m_fields.Show(m_positionText, m_constraint.position, 3, "%lf");
  }
  m_fields.Show(m_xAxisText, m_constraint.xAxis, 3, "%lf");
  m_fields.Show(m_yAxisText, m_constraint.yAxis, 3, "%lf");
  m_fields.Show(m_zAxisText, m_constraint.zAxis, 3, "%lf");
  if (m_xAxisRadio->GetValue())
    m_xAxisText->Disable();
  else if (m_yAxisRadio->GetValue())
    m_yAxisText->Disable();
  else
    m_zAxisText->Disable();
}

// Clearing first drops the labels of the previously chosen body. If the stored node is not among
// the new labels, nothing is selected and ValidateInterfaceNode refuses the empty choice.
void Constraint::FillInterfaceNodes() {
  m_interfaceNodeChoice->Clear();
  if (const FlexibleBodyModel* body = gDatabase->GetFlexibleBody(m_constraint.body2))
    for (int label : body->intNodes) m_interfaceNodeChoice->Append(wxString::Format("%d", label));
  m_interfaceNodeChoice->SetStringSelection(wxString::Format("%d", m_constraint.intNode));
}

// Switches the dialog between the two ways of locating the constraint: a typed position, or an
// interface node when body 2 is flexible. Locks forced on for a flexible body stay checked after
// changing back to a rigid one, but can be edited again.
void Constraint::ShowBody2Kind() {
  const bool flexible = gDatabase->IsFlexibleBody(m_constraint.body2);
  for (wxCheckBox* lock : {m_dxCheck, m_dyCheck, m_dzCheck, m_axCheck, m_ayCheck, m_azCheck}) {
    // SetValue sends no checkbox event, so the flags in m_constraint do not follow here; OnOK
    // reads the boxes again for that reason.
    if (flexible) lock->SetValue(true);
    lock->Enable(!flexible);
  }
  m_positionLabel->Enable(!flexible);
  m_positionText->Enable(!flexible);
  m_interfaceNodeLabel->Enable(flexible);
  m_interfaceNodeChoice->Enable(flexible);
  if (flexible) FillInterfaceNodes();
}

// Shows no message itself, so callers that want one must give it first. The flag has an effect
// only in OnOK; for a single Enter or choice event the marked field is the whole result.
void Constraint::Reject(wxWindow* field) {
  GUI_markField(field, false);
  m_hasError = true;
}

void Constraint::RefreshMarker() {
  if (gView != nullptr) PlaceConstraintMarker(*gView, gDatabase->constraintIconScale, m_constraint);
}

// ---- validators ----

void Constraint::ValidateName(wxCommandEvent&) {
  std::string name;
  // The callback returns an empty text for no objection. A constraint being edited meets its own
  // record in the list, so a match with the name it was opened under is accepted; in create mode
  // that name is empty and a match is refused.
  const bool valid = GUI_validateName(m_nameText, name, [this](const std::string& candidate) {
    DATABASE& db = *gDatabase;
    for (db.constraintCursor = db.constraintHead; db.constraintCursor != nullptr;
         db.constraintCursor = db.constraintCursor->next)
      if (db.constraintCursor->name == candidate)
        return wxString::FromUTF8(candidate) == m_constraintName
                   ? wxString()
                   : wxString("Constraint name is already used in database!");
    return wxString();
  });
  m_constraint.name = name;
  if (!valid) m_hasError = true;
}

void Constraint::ValidateBody1(wxCommandEvent&) {
  // Stored before the checks, even when refused, so that ValidateBody2 compares against what the
  // list shows. Only the working copy is affected.
  m_constraint.body1 = GUI_choiceText(m_body1Choice);
  if (m_constraint.body1.empty()) {
    GUI_fieldMessage("Please select body 1!", "Database info:");
    return Reject(m_body1Choice);
  }
  if (m_constraint.body1 == m_constraint.body2) {
    GUI_fieldMessage("Body 1 and Body 2 must be different", "Error!");
    return Reject(m_body1Choice);
  }
  if (gDatabase->IsFlexibleBody(m_constraint.body2) && m_constraint.body1 == kGround)
    return Reject(m_body1Choice);
  GUI_markField(m_body1Choice, true);
}

void Constraint::ValidateBody2(wxCommandEvent&) {
  m_constraint.body2 = GUI_choiceText(m_body2Choice);
  if (m_constraint.body2.empty()) {
    GUI_fieldMessage("Please select body 2!", "Database info:");
    Reject(m_body2Choice);
  } else if (m_constraint.body2 == m_constraint.body1) {
    GUI_fieldMessage("Body 1 and Body 2 must be different", "Error!");
    Reject(m_body2Choice);
  } else {
    GUI_markField(m_body2Choice, true);
  }
  // Runs even after a refusal above, because the enabled controls must fit the body now shown in
  // the list.
  if (gDatabase->IsFlexibleBody(m_constraint.body2)) {
    if (m_constraint.body1 == kGround)
      GUI_fieldMessage(
          "If a flexible body is involved in the constraint, the second body must be a rigid body",
          "Error!");
    ShowBody2Kind();
  } else {
    ShowBody2Kind();
    // Rewrites the field from the working copy, which discards text typed there but not yet
    // validated. OnOK has to allow for this.
    m_fields.Show(m_positionText, m_constraint.position, 3, "%lf");
  }
}

void Constraint::OnLockCheck(wxCommandEvent& event) {
  bool* flags[6] = {&m_constraint.dx, &m_constraint.dy, &m_constraint.dz,
                    &m_constraint.ax, &m_constraint.ay, &m_constraint.az};
  const wxCheckBox* boxes[6] = {m_dxCheck, m_dyCheck, m_dzCheck, m_axCheck, m_ayCheck, m_azCheck};
  const int i = event.GetId() - ID_Dx;
  if (i >= 0 && i < 6) *flags[i] = boxes[i]->GetValue();
  RefreshMarker();
}

void Constraint::ValidatePosition(wxCommandEvent&) {
  // Read into a local array, so a refused input leaves the last accepted position and the marker
  // untouched.
  double v[3];
  if (!m_fields.Read(m_positionText, v, 3)) return Reject(m_positionText);
  m_fields.Show(m_positionText, v, 3, "%lf");
  GUI_markField(m_positionText, true);
  std::copy(v, v + 3, m_constraint.position);
  RefreshMarker();
}

void Constraint::ValidateInterfaceNode(wxCommandEvent&) {
  const std::string selection = GUI_choiceText(m_interfaceNodeChoice);
  // The list holds labels printed with %d, so atol recovers them. An empty selection gives 0 and
  // is refused just below.
  m_constraint.intNode = static_cast<int>(std::atol(selection.c_str()));
  if (selection.empty()) {
    GUI_fieldMessage("You must select an interface node", "Error!");
    return Reject(m_interfaceNodeChoice);
  }
  const FlexibleBodyModel* body = gDatabase->GetFlexibleBody(m_constraint.body2);
  double p[3];
  // the global position of the node's mesh point, taken once: p -> R p + t
  if (body == nullptr || !meshPoint(*body, m_constraint.intNode, p)) {
    GUI_fieldMessage(wxString::Format("The interface node %d has no mesh point: its position is "
                                      "unknown!",
                                      m_constraint.intNode),
                     "Error!");
    return Reject(m_interfaceNodeChoice);
  }
  GUI_markField(m_interfaceNodeChoice, true);
  // The body's axes are the columns of R. With xAxis = (0, 1, 0), yAxis = (-1, 0, 0), position =
  // (10, 0, 0) and p = (2, 0, 0), the result is (10, 2, 0).
  for (int r = 0; r < 3; ++r)
    m_constraint.position[r] =
        body->xAxis[r] * p[0] + body->yAxis[r] * p[1] + body->zAxis[r] * p[2] + body->position[r];
  m_fields.Show(m_positionText, m_constraint.position, 3, "%lf");
  RefreshMarker();
}

void Constraint::ValidateAxis(wxTextCtrl* field, double axis[3]) {
  double v[3];
  if (!m_fields.ReadDirection(field, v)) return Reject(field);
  m_fields.Show(field, v, 3, "%.8lf");
  GUI_markField(field, true);
  std::copy(v, v + 3, axis);
  // Must follow the copy, since the cross product reads the new axis. If the field validated is
  // the automatic axis itself, its typed value is replaced at once by the product.
  UpdateAutoAxis();
  RefreshMarker();
}

void Constraint::ValidateXAxis(wxCommandEvent&) { ValidateAxis(m_xAxisText, m_constraint.xAxis); }
void Constraint::ValidateYAxis(wxCommandEvent&) { ValidateAxis(m_yAxisText, m_constraint.yAxis); }
void Constraint::ValidateZAxis(wxCommandEvent&) { ValidateAxis(m_zAxisText, m_constraint.zAxis); }

void Constraint::UpdateAutoAxis() {
  // the selected axis is the cross product of the other two, not normalised
  ConstraintRecord& c = m_constraint;
  // The operands follow the cyclic order x = y x z, y = z x x, z = x x y, which keeps the system
  // right-handed. Unequal angles show in the length: x = (1, 0, 0) and y = (0.6, 0.8, 0) give z =
  // (0, 0, 0.8).
  if (m_xAxisRadio->GetValue()) {
    GUI_cross(c.yAxis, c.zAxis, c.xAxis);
    m_fields.Show(m_xAxisText, c.xAxis, 3, "%.8lf");
  } else if (m_yAxisRadio->GetValue()) {
    GUI_cross(c.zAxis, c.xAxis, c.yAxis);
    m_fields.Show(m_yAxisText, c.yAxis, 3, "%.8lf");
  } else if (m_zAxisRadio->GetValue()) {
    GUI_cross(c.xAxis, c.yAxis, c.zAxis);
    m_fields.Show(m_zAxisText, c.zAxis, 3, "%.8lf");
  }
}

// Changes only which field can be typed in. The newly selected axis is recomputed at the next
// accepted axis input, at the latest by the axis validators in OnOK.
void Constraint::OnAxisRadio(wxCommandEvent& event) {
  const int selected = event.GetId() - ID_XAxisRadio;
  wxTextCtrl* fields[3] = {m_xAxisText, m_yAxisText, m_zAxisText};
  for (int i = 0; i < 3; ++i) fields[i]->Enable(i != selected);
}

// ---- OK and Cancel ----

void Constraint::OnOK(wxCommandEvent&) {
  // A second OK or Cancel event must not add the record or release the marker again.
  if (m_ended) return;
  // Counted before the first validator, so messages from this OK can be told from earlier ones; a
  // field can be rejected without a message.
  const unsigned messagesBefore = GUI_fieldMessageCount();
  wxCommandEvent none;
  // Takes over a position typed without Enter. ValidateBody2 below rewrites the field from
  // m_constraint, so without this call the typed values would be replaced by the old ones before
  // being read.
  ValidatePosition(none);
  // The validators set this flag but do not clear it. Without the reset, an error from an earlier
  // event would still refuse OK after the field was corrected.
  m_hasError = false;
  m_constraint.dx = m_dxCheck->GetValue();
  m_constraint.dy = m_dyCheck->GetValue();
  m_constraint.dz = m_dzCheck->GetValue();
  m_constraint.ax = m_axCheck->GetValue();
  m_constraint.ay = m_ayCheck->GetValue();
  m_constraint.az = m_azCheck->GetValue();
  ValidateName(none);
  ValidateBody1(none);
  ValidateBody2(none);
  if (gDatabase->IsFlexibleBody(m_constraint.body2))
    ValidateInterfaceNode(none);
  else
    ValidatePosition(none);
  ValidateXAxis(none);
  ValidateYAxis(none);
  ValidateZAxis(none);
  if (m_hasError) {
    GUI_explainRefusal(messagesBefore);
    return;
  }

  // Reached only after acceptance, so a refused OK keeps the labels while the dialog stays open.
  if (gView != nullptr) gView->SetAxisLabels(m_constraint.markerActor, false);
  DATABASE& db = *gDatabase;
  if (m_isCreateMode) {
    db.AddConstraint(m_constraint);
  } else {
    // The search uses the name the dialog was opened with, since m_constraint.name may already
    // hold a new one. The tree gets both names so it can find the old entry.
    const std::string oldName(m_constraintName.utf8_str());
    for (db.constraintCursor = db.constraintHead; db.constraintCursor != nullptr;
         db.constraintCursor = db.constraintCursor->next) {
      ConstraintRecord& stored = *db.constraintCursor;
      if (stored.name != oldName) continue;
      // Assigning the whole record also overwrites its list links with those of the working copy.
      // Saving and restoring them keeps the record in its place in the list.
      ConstraintRecord* prev = stored.prev;
      ConstraintRecord* next = stored.next;
      stored = m_constraint;
      stored.prev = prev;
      stored.next = next;
      if (gModelTree != nullptr)
        gModelTree->Upsert(StudioElementKind::Constraint, oldName, m_constraint.name);
      break;
    }
  }
  // Set before the dialog ends, so that the destructor leaves the marker to the stored record.
  m_ended = true;
  EndDialog(wxID_OK);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}

void Constraint::OnCancel(wxCommandEvent&) {
  if (m_ended) return;
  if (m_isCreateMode) {
    if (gView != nullptr) {
      // The marker leaves the scene and the view is redrawn before the actor is released; the
      // pointer is then cleared so that it does not dangle.
      gView->RemoveProp(m_constraint.markerActor);
      gView->Render();
      gView->ReleaseProp(m_constraint.markerActor);
    }
    m_constraint.markerActor = nullptr;
  } else {
    // the stored constraint was not changed: its marker goes back to it, labels off as before
    gDatabase->GetConstraint(std::string(m_constraintName.utf8_str()), m_constraint);
    RefreshMarker();
    if (gView != nullptr) {
      gView->SetAxisLabels(m_constraint.markerActor, false);
      gView->Render();
    }
  }
  m_ended = true;
  EndDialog(wxID_CANCEL);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}
