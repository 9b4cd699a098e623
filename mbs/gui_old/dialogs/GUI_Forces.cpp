#include "GUI_Forces.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DATABASE.h"
#include "GUI_DataObjects.h"
#include "GUI_DialogLayout.h"
#include "GUI_DialogRules.h"
#include "GUI_Globals.h"
#include "GUI_View.h"

namespace {
const char* const kNameTaken = "Force name is already used in database!";
const char* const kUnwritablePath = "A path must not contain \"%\" or control characters!";
const char* const kExampleExpression =
    "0.0%sin(2*pi/PARVAL[periodDuration]*SIMTIME[]) + AKISPL[MEAVAL[distanceMeasure],mySpline]"
    "*STEP[SIMTIME[],t0,f0,t1,f1,hard/polynomial/cosine]";

wxArrayString rigidBodyNames() {
  wxArrayString names;
  DATABASE& db = *gDatabase;
  for (db.rigidBodyCursor = db.rigidBodyHead; db.rigidBodyCursor != nullptr;
       db.rigidBodyCursor = db.rigidBodyCursor->next)
    names.Add(wxString::FromUTF8(db.rigidBodyCursor->name));
  return names;
}

wxArrayString translated(std::initializer_list<const char*> items) {
  wxArrayString texts;
  for (const char* item : items) texts.Add(wxGetTranslation(item));
  return texts;
}

void selectText(wxChoice* choice, const std::string& text) {
  const int index = text.empty() ? wxNOT_FOUND : choice->FindString(wxString::FromUTF8(text), true);
  choice->SetSelection(index);
}

std::string newName(const char* prefix, int count) {
  return std::string(wxString::Format("%s_%d", prefix, count).utf8_str());
}

bool isZero(const double v[3]) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

wxFilePickerCtrl* newPicker(wxWindow* parent, int id) {
  return new wxFilePickerCtrl(parent, id, wxEmptyString, wxEmptyString, wxEmptyString,
                              wxDefaultPosition, wxDefaultSize,
                              wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
}
}  // namespace

// ---- shared ----

GUI_ForceDialog::~GUI_ForceDialog() {
  // a create-mode dialog closed with the model still holds its marker
  if (ownMarker != nullptr) Dropped();
}

StudioProp* GUI_ForceDialog::NewMarker() {
  if (gView == nullptr) return nullptr;
  ownMarker = gView->CreateForceMarker();
  gView->Render();
  return ownMarker;
}

void GUI_ForceDialog::Dropped() {
  if (ownMarker == nullptr || gView == nullptr) return;
  gView->RemoveProp(ownMarker);
  gView->Render();
  gView->ReleaseProp(ownMarker);
  ownMarker = nullptr;
}

void GUI_ForceDialog::Finish(int code) {
  EndDialog(code);
  GUI_elementDialogEnded();
}

void GUI_ForceDialog::CheckName(wxTextCtrl* field, std::string& name, bool taken,
                                const char* takenText) {
  const char* refusal = nullptr;
  if (!name.empty() && !GUI_isPlainText(name))
    refusal = "A name must not contain \"%\" or control characters!";
  else if (!name.empty() && taken)
    refusal = takenText;
  const bool ok = !name.empty() && refusal == nullptr;
  GUI_markField(field, ok);  // marked before the message, as the user reads it
  if (refusal != nullptr) GUI_fieldMessage(refusal, "Database info:");
  if (!ok) invalid = true;
}

void GUI_ForceDialog::CheckBodyPair(wxChoice* choice1, wxChoice* choice2, std::string& body1,
                                    std::string& body2, bool first, const char* emptyMessage,
                                    bool sameMessage) {
  body1 = GUI_choiceText(choice1);
  body2 = GUI_choiceText(choice2);
  if ((first ? body1 : body2).empty()) {
    if (emptyMessage != nullptr) GUI_fieldMessage(emptyMessage, "Database info:");
    GUI_markField(first ? choice1 : choice2, false);
    invalid = true;
  } else if (body1 == body2) {
    if (sameMessage) GUI_fieldMessage("Body 1 and Body 2 must be different", "Error!");
    GUI_markField(choice1, false);
    GUI_markField(choice2, false);
    invalid = true;
  } else {
    GUI_markField(choice1, true);
    GUI_markField(choice2, true);
  }
}

template <class Record, class Modified>
void GUI_ForceDialog::Store(const Record& record, void (DATABASE::*add)(const Record&),
                            void (DATABASE::*modify)(std::string, Modified)) {
  if (createMode) {
    (gDatabase->*add)(record);
    Handed();
  } else {
    (gDatabase->*modify)(OpeningName(), record);
  }
  Finish(wxID_OK);
}

template <class Record>
void GUI_ForceDialog::Revert(Record& record, void (DATABASE::*get)(const std::string&, Record&)) {
  if (createMode)
    Dropped();
  else
    (gDatabase->*get)(OpeningName(), record);
  Finish(wxID_CANCEL);
}

// ---- generic force ----

namespace {
enum {
  kGenericDialog = 10800,
  kGenericName,
  kGenericBody1,
  kGenericBody2,
  kGenericPoint1,
  kGenericPoint2,
  kGenericMode,
  kGenericExpression,
  kGenericDirection
};
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(Force_Generic, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Force_Generic, wxDialog)
  EVT_TEXT_ENTER(kGenericName, Force_Generic::OnNameEnter)
  EVT_CHOICE(kGenericBody1, Force_Generic::OnBody1Choice)
  EVT_CHOICE(kGenericBody2, Force_Generic::OnBody2Choice)
  EVT_TEXT_ENTER(kGenericPoint1, Force_Generic::OnPoint1Enter)
  EVT_TEXT_ENTER(kGenericPoint2, Force_Generic::OnPoint2Enter)
  EVT_CHOICE(kGenericMode, Force_Generic::OnModeChoice)
  EVT_TEXT_ENTER(kGenericExpression, Force_Generic::OnExpressionEnter)
  EVT_TEXT_ENTER(kGenericDirection, Force_Generic::OnDirectionEnter)
  EVT_BUTTON(wxID_OK, Force_Generic::OnOK)
  EVT_BUTTON(wxID_CANCEL, Force_Generic::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Force_Generic::Force_Generic(wxWindow* parent, const wxString& name)
    : GUI_ForceDialog(name) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kGenericDialog, wxGetTranslation("Generic Force"), wxDefaultPosition,
         wxSize(400, 300), kElementDialogStyle);
  LayoutControls();
  DATABASE& db = *gDatabase;
  if (createMode) {
    record.name = newName("new_force", db.CountElements().genericForces);
    const bool one = db.CountElements().rigidBodies == 1;
    record.body1 = one ? db.rigidBodyHead->name : "";
    record.body2 = one ? "GROUND" : "";
    record.mode = "Space fixed";
    for (int i = 0; i < 3; ++i)
      record.pointOfApplicationBody1[i] = record.pointOfApplicationBody2[i] = record.direction[i] =
          0;
    record.direction[0] = -0.0;
    record.forceExpression = kExampleExpression;
    record.markerActor = NewMarker();
  } else {
    db.GetGenericForce(OpeningName(), record);
  }
  nameCtrl->ChangeValue(wxString::FromUTF8(record.name));
  selectText(body1Choice, record.body1);
  selectText(body2Choice, record.body2);
  selectText(modeChoice, record.mode);
  expressionCtrl->ChangeValue(wxString::FromUTF8(record.forceExpression));
  numbers.Show(directionCtrl, record.direction, 3, "%lf");
  directionCtrl->Enable(record.mode != "In-line-of-sight");
  numbers.Show(point1Ctrl, record.pointOfApplicationBody1, 3, "%lf");
  numbers.Show(point2Ctrl, record.pointOfApplicationBody2, 3, "%lf");
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

void Force_Generic::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  const wxArrayString bodies = rigidBodyNames();
  wxArrayString bodies2 = bodies;
  bodies2.Add("GROUND");
  nameCtrl = GUI_addTextRow(this, grid, "Name:", kGenericName, 250);
  body1Choice = GUI_addChoiceRow(this, grid, "Body 1:", kGenericBody1, bodies);
  body2Choice = GUI_addChoiceRow(this, grid, "Body 2:", kGenericBody2, bodies2);
  modeChoice = GUI_addChoiceRow(this, grid, "Mode:", kGenericMode,
                                translated({"In-line-of-sight", "Space fixed", "Body fixed"}), 250);
  const int centred = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL;
  point1Ctrl =
      GUI_addTextRow(this, grid, "Point of application on Body 1:", kGenericPoint1, -1, centred);
  point2Ctrl =
      GUI_addTextRow(this, grid, "Point of application on Body 2", kGenericPoint2, -1, centred);
  directionCtrl = GUI_addTextRow(this, grid, "Direction:", kGenericDirection);
  expressionCtrl = GUI_addTextRow(this, grid, "Amplitude:", kGenericExpression, 250);

  auto* info =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Info:")), wxVERTICAL);
  top->Add(info, 0, wxEXPAND | wxALL, 5);
  auto* infoGrid = new wxFlexGridSizer(2, 0, 0);
  info->Add(infoGrid, 0, wxEXPAND | wxALL, 5);
  GUI_addLabel(this, infoGrid,
               "The force vector acting on body 1, is computed by scaling the force \n"
               "direction with the value of the expression!");
  GUI_addOkCancel(this, top);
}

void Force_Generic::OnNameEnter(wxCommandEvent&) {
  record.name = GUI_blanksToUnderscores(GUI_fieldText(nameCtrl));
  DATABASE& db = *gDatabase;
  const bool taken = GUI_findByName(db.genericForceHead, db.genericForceCursor, record.name) &&
                     record.name != OpeningName();
  CheckName(nameCtrl, record.name, taken);
}

void Force_Generic::OnBody1Choice(wxCommandEvent&) {
  CheckBodyPair(body1Choice, body2Choice, record.body1, record.body2, true, "Please select body 1!",
                false);
}

void Force_Generic::OnBody2Choice(wxCommandEvent&) {
  CheckBodyPair(body1Choice, body2Choice, record.body1, record.body2, false,
                "Please select body 2!", true);
}

namespace {
// a point field: accepted values are written back and stored, a refusal keeps the stored point
bool checkPoint(GUI_NumberFields& numbers, wxTextCtrl* field, double point[3], int which,
                bool& invalid) {
  double v[3];
  if (numbers.Read(field, v, 3)) {
    numbers.Show(field, v, 3, "%lf");
    GUI_markField(field, true);
    for (int i = 0; i < 3; ++i) point[i] = v[i];
    return true;
  }
  GUI_markField(field, false);
  GUI_fieldMessage(wxString::Format("App. point body %d: Three double values are requested "
                                    "separated by a comma",
                                    which),
                   "Error!");
  invalid = true;
  return false;
}
}  // namespace

void Force_Generic::OnPoint1Enter(wxCommandEvent&) {
  checkPoint(numbers, point1Ctrl, record.pointOfApplicationBody1, 1, invalid);
}

void Force_Generic::OnPoint2Enter(wxCommandEvent&) {
  checkPoint(numbers, point2Ctrl, record.pointOfApplicationBody2, 2, invalid);
}

void Force_Generic::OnModeChoice(wxCommandEvent& event) {
  record.mode = GUI_choiceText(modeChoice);
  OnPoint1Enter(event);
  OnPoint2Enter(event);
  if (record.mode == "In-line-of-sight") {
    double d[3];
    for (int i = 0; i < 3; ++i)
      d[i] = record.pointOfApplicationBody2[i] - record.pointOfApplicationBody1[i];
    if (isZero(d)) {
      GUI_fieldMessage(
          "In case of 'mode = In-line-of-sight' the two application points must be different",
          "Error!");
      invalid = true;
    } else {
      GUI_normalise(d);
    }
    for (int i = 0; i < 3; ++i) record.direction[i] = d[i];
    numbers.Show(directionCtrl, d, 3, "%lf");
    directionCtrl->Disable();
  } else if (record.mode == "Space fixed" || record.mode == "Body fixed") {
    directionCtrl->Enable();
  } else {
    GUI_fieldMessage("Please select a mode!", "Database info:");
    invalid = true;
  }
  directionCtrl->Refresh();
}

void Force_Generic::OnDirectionEnter(wxCommandEvent&) {
  double v[3];
  if (!numbers.Read(directionCtrl, v, 3)) {
    GUI_markField(directionCtrl, false);
    GUI_fieldMessage("Direction: Three double values are requested separated by a comma", "Error!");
    invalid = true;
    return;
  }
  if (isZero(v) || !GUI_normalise(v)) {
    GUI_fieldMessage(
        "It is not possible to set the three double values of the direction vector to zero",
        "Error!");
    invalid = true;
    v[0] = v[1] = v[2] = 0;
  }
  numbers.Show(directionCtrl, v, 3, "%lf");
  GUI_markField(directionCtrl, true);
  for (int i = 0; i < 3; ++i) record.direction[i] = v[i];
}

void Force_Generic::OnExpressionEnter(wxCommandEvent&) {
  record.forceExpression = GUI_fieldText(expressionCtrl);
  if (record.forceExpression.empty()) {
    GUI_fieldMessage("Please define an expression!", "Database info:");
    GUI_markField(expressionCtrl, false);
    invalid = true;
  } else {
    GUI_markField(expressionCtrl, true);
  }
}

void Force_Generic::OnOK(wxCommandEvent& event) {
  invalid = false;
  using Check = void (Force_Generic::*)(wxCommandEvent&);
  for (Check check :
       {&Force_Generic::OnNameEnter, &Force_Generic::OnBody1Choice, &Force_Generic::OnBody2Choice,
        &Force_Generic::OnPoint1Enter, &Force_Generic::OnPoint2Enter, &Force_Generic::OnModeChoice,
        &Force_Generic::OnDirectionEnter, &Force_Generic::OnExpressionEnter}) {
    (this->*check)(event);
    if (invalid) return;
  }
  Store(record, &DATABASE::AddGenericForce, &DATABASE::ModifyGenericForce);
}

void Force_Generic::OnCancel(wxCommandEvent&) { Revert(record, &DATABASE::GetGenericForce); }

// ---- contact force ----

namespace {
enum {
  kContactDialog = 10600,
  kContactNotebook,
  kGeneralPage,
  kComputationalPage,
  kContactName,
  kContactBody1,
  kContactBody2,
  kContactTask,
  kMaxPenetration,
  kDampingCompression,
  kDampingExpansion,
  kTransition,
  kTransitionDepth,
  kFriction,
  kFrictionVelocity,
  kSurface1,
  kYoungs1,
  kPoisson1,
  kLayer1,
  kSurface2,
  kYoungs2,
  kPoisson2,
  kLayer2,
  kJacobian
};

const int kContactNumbers[] = {kMaxPenetration,  kDampingCompression, kDampingExpansion,
                               kTransitionDepth, kFriction,           kFrictionVelocity,
                               kYoungs1,         kPoisson1,           kLayer1,
                               kYoungs2,         kPoisson2,           kLayer2};
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(Force_Contact, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Force_Contact, wxDialog)
  EVT_TEXT_ENTER(kContactName, Force_Contact::OnNameEnter)
  EVT_CHOICE(kContactBody1, Force_Contact::OnBody1Choice)
  EVT_CHOICE(kContactBody2, Force_Contact::OnBody2Choice)
  EVT_CHOICE(kContactTask, Force_Contact::OnTaskChoice)
  EVT_TEXT_ENTER(kMaxPenetration, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kDampingCompression, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kDampingExpansion, Force_Contact::OnNumberEnter)
  EVT_CHOICE(kTransition, Force_Contact::OnTransitionChoice)
  EVT_TEXT_ENTER(kTransitionDepth, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kFriction, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kFrictionVelocity, Force_Contact::OnNumberEnter)
  EVT_FILEPICKER_CHANGED(kSurface1, Force_Contact::OnSurface1Changed)
  EVT_TEXT_ENTER(kYoungs1, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kPoisson1, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kLayer1, Force_Contact::OnNumberEnter)
  EVT_FILEPICKER_CHANGED(kSurface2, Force_Contact::OnSurface2Changed)
  EVT_TEXT_ENTER(kYoungs2, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kPoisson2, Force_Contact::OnNumberEnter)
  EVT_TEXT_ENTER(kLayer2, Force_Contact::OnNumberEnter)
  EVT_CHECKBOX(kJacobian, Force_Contact::OnJacobianCheck)
  EVT_BUTTON(wxID_OK, Force_Contact::OnOK)
  EVT_BUTTON(wxID_CANCEL, Force_Contact::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Force_Contact::Force_Contact(wxWindow* parent, const wxString& name)
    : GUI_ForceDialog(name) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kContactDialog, wxGetTranslation("Contact Force"), wxDefaultPosition,
         wxSize(400, 300), kElementDialogStyle);
  LayoutControls();
  DATABASE& db = *gDatabase;
  ContactForceRecord& r = record;
  // also the start of a modify-mode dialog whose element has gone
  r.name = newName("new_force", db.CountElements().contactForces);
  const bool two = db.CountElements().rigidBodies == 2;
  r.body1 = two ? db.rigidBodyHead->name : "";
  r.body2 = two ? db.rigidBodyHead->next->name : "";
  r.task = "contact/intersection: 2-pass base/target";
  r.isNumericJacobiRequired = false;
  r.maxPenetration = 1.0;
  r.dampingCompression = r.dampingExpansion = 1e-6;
  r.modeOfDampingTransition = "Linear transition";
  r.depthOfDampingTransition = 1.0;
  r.slidingFrictionCoeff = 0.25;
  r.frictionRegularizationVelocity = 2.0;
  r.path2ContactSurface1.clear();
  r.path2ContactSurface2.clear();
  r.youngsModulus1 = r.youngsModulus2 = 210000.0;
  r.poissonsRatio1 = r.poissonsRatio2 = 0.3;
  r.layerThickness1 = r.layerThickness2 = 1.0;
  r.markerActor = nullptr;
  if (createMode)
    r.markerActor = NewMarker();
  else
    db.GetContactForce(OpeningName(), r);

  nameCtrl->ChangeValue(wxString::FromUTF8(r.name));
  selectText(body1Choice, r.body1);
  selectText(body2Choice, r.body2);
  selectText(taskChoice, r.task);
  jacobianBox->SetValue(r.isNumericJacobiRequired);
  selectText(transitionChoice, r.modeOfDampingTransition);
  surface1Picker->SetPath(wxString::FromUTF8(r.path2ContactSurface1));
  surface2Picker->SetPath(wxString::FromUTF8(r.path2ContactSurface2));
  for (int id : kContactNumbers)
    numbers.Show(static_cast<wxTextCtrl*>(FindWindow(id)), NumberField(id), 1, "%lf");
  if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  nameCtrl->SetFocus();  // rather than the notebook's tabs
}

void Force_Contact::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  top->Add(inner, 0, wxEXPAND | wxALL, 5);
  // sized by its pages: a fixed 450 x 550 cuts off the last rows of the second page
  notebook = new wxNotebook(this, kContactNotebook, wxDefaultPosition, wxDefaultSize, 0);
  inner->Add(notebook, 0, wxEXPAND | wxALL, 5);
  GUI_addOkCancel(this, inner);

  auto* general = new wxPanel(notebook, kGeneralPage, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER);
  notebook->AddPage(general, wxGetTranslation("General Settings"), false);
  auto* generalBox = new wxBoxSizer(wxVERTICAL);
  general->SetSizer(generalBox);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  generalBox->Add(grid, 0, wxEXPAND | wxALL, 5);
  const wxArrayString bodies = rigidBodyNames();
  nameCtrl = GUI_addTextRow(general, grid, "Name:", kContactName, 250);
  body1Choice = GUI_addChoiceRow(general, grid, "Body 1:", kContactBody1, bodies);
  body2Choice = GUI_addChoiceRow(general, grid, "Body 2:", kContactBody2, bodies);
  taskChoice = GUI_addChoiceRow(
      general, grid, "Boundary layer model:", kContactTask,
      translated({"collision detection", "contact/intersection: 2-pass base/target",
                  "contact/intersection: base/target = body1/body2",
                  "contact/intersection: base/target = body2/body1",
                  "contact/penetration: 2-pass base/target",
                  "contact/penetration: base/target = body1/body2",
                  "contact/penetration: base/target = body2/body1"}));
  // as wide as its longest item, which 250 pixels cut off
  taskChoice->SetMinSize(wxSize(std::max(250, taskChoice->GetBestSize().GetWidth()), -1));
  auto* jacobian = new wxStaticBoxSizer(
      new wxStaticBox(general, wxID_ANY, wxGetTranslation("Jacobian computation:")), wxVERTICAL);
  generalBox->Add(jacobian, 0, wxEXPAND | wxALL, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  jacobian->Add(row, 0, wxEXPAND | wxALL, 5);
  jacobianBox = new wxCheckBox(general, kJacobian, wxGetTranslation("consider jacobian"));
  row->Add(jacobianBox, 0, wxEXPAND | wxALL, 5);

  computationalPage = new wxPanel(notebook, kComputationalPage, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER);
  notebook->AddPage(computationalPage, wxGetTranslation("Computational Settings"), false);
  wxPanel* page = computationalPage;
  auto* pageBox = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(pageBox);
  grid = new wxFlexGridSizer(2, 0, 0);
  pageBox->Add(grid, 0, wxEXPAND | wxALL, 5);
  GUI_addTextRow(page, grid, "Max. penetration:", kMaxPenetration);
  GUI_addTextRow(page, grid, "Damping compression:", kDampingCompression);
  GUI_addTextRow(page, grid, "Damping expansion:", kDampingExpansion);
  transitionChoice = GUI_addChoiceRow(page, grid, "Mode of damping transition:", kTransition,
                                      translated({"No transition", "Linear transition"}), 250);
  GUI_addTextRow(page, grid, "Depth of damping transition:", kTransitionDepth);
  GUI_addTextRow(page, grid, "Sliding friction coeff:", kFriction);
  GUI_addTextRow(page, grid, "Friction regularization velocity:", kFrictionVelocity);
  GUI_addLabel(page, grid, "Path to obj body 1:");
  surface1Picker = newPicker(page, kSurface1);
  GUI_addField(grid, surface1Picker);
  GUI_addTextRow(page, grid, "Young's modulus body 1:", kYoungs1);
  GUI_addTextRow(page, grid, "Poissons ratio body 1:", kPoisson1);
  GUI_addTextRow(page, grid, "Layer thickness body 1:", kLayer1);
  GUI_addLabel(page, grid, "Path to obj body 2:");
  surface2Picker = newPicker(page, kSurface2);
  GUI_addField(grid, surface2Picker);
  GUI_addTextRow(page, grid, "Young's modulus body 2:", kYoungs2);
  GUI_addTextRow(page, grid, "Poissons ratio body 2:", kPoisson2);
  GUI_addTextRow(page, grid, "Layer thickness body 2:", kLayer2);
}

double* Force_Contact::NumberField(int id) {
  ContactForceRecord& r = record;
  switch (id) {
    case kMaxPenetration: return &r.maxPenetration;
    case kDampingCompression: return &r.dampingCompression;
    case kDampingExpansion: return &r.dampingExpansion;
    case kTransitionDepth: return &r.depthOfDampingTransition;
    case kFriction: return &r.slidingFrictionCoeff;
    case kFrictionVelocity: return &r.frictionRegularizationVelocity;
    case kYoungs1: return &r.youngsModulus1;
    case kPoisson1: return &r.poissonsRatio1;
    case kLayer1: return &r.layerThickness1;
    case kYoungs2: return &r.youngsModulus2;
    case kPoisson2: return &r.poissonsRatio2;
    default: return &r.layerThickness2;
  }
}

void Force_Contact::OnNameEnter(wxCommandEvent&) {
  record.name = GUI_blanksToUnderscores(GUI_fieldText(nameCtrl));
  DATABASE& db = *gDatabase;
  const bool taken = GUI_findByName(db.contactForceHead, db.contactForceCursor, record.name) &&
                     record.name != OpeningName();
  CheckName(nameCtrl, record.name, taken);
}

void Force_Contact::CheckBodies(bool first) {
  CheckBodyPair(body1Choice, body2Choice, record.body1, record.body2, first,
                first ? "Please select body 1!" : "Please select body 2!", true);
}

void Force_Contact::OnBody1Choice(wxCommandEvent&) { CheckBodies(true); }
void Force_Contact::OnBody2Choice(wxCommandEvent&) { CheckBodies(false); }
void Force_Contact::OnTaskChoice(wxCommandEvent&) { record.task = GUI_choiceText(taskChoice); }
void Force_Contact::OnTransitionChoice(wxCommandEvent&) {
  record.modeOfDampingTransition = GUI_choiceText(transitionChoice);
}
void Force_Contact::OnJacobianCheck(wxCommandEvent&) {
  record.isNumericJacobiRequired = jacobianBox->GetValue();
}
void Force_Contact::OnNumberEnter(wxCommandEvent& event) { ReadNumber(event.GetId()); }

void Force_Contact::ReadNumber(int id) {
  auto* field = static_cast<wxTextCtrl*>(FindWindow(id));
  double value = 0;
  if (!numbers.ReadNumber(field, value)) {
    // nan or an overflow cannot be written into the model files
    GUI_markField(field, false);
    invalid = true;
    return;
  }
  numbers.Show(field, &value, 1, "%lf");
  *NumberField(id) = value;
}

void Force_Contact::CheckSurface(int body) {
  wxFilePickerCtrl* picker = body == 1 ? surface1Picker : surface2Picker;
  std::string& stored = body == 1 ? record.path2ContactSurface1 : record.path2ContactSurface2;
  const wxString path = picker->GetPath();
  const std::string text(path.utf8_str());
  if (text.find(".obj") != std::string::npos && GUI_isPlainText(text)) {
    stored = text;
    return;
  }
  GUI_markField(picker, false);
  const wxString title = wxString::Format("Error while choosing OBJ Body %d:", body);
  if (text.find(".obj") == std::string::npos)
    GUI_fieldMessage("Only *.obj-Files are valid >>" + path + "<< !", title);
  else
    GUI_fieldMessage(kUnwritablePath, title);
  picker->SetPath(wxString::FromUTF8(stored));
  if (text.empty()) invalid = true;
}

// The pickers report every keystroke in their text fields: a path is judged once it names a
// file, and OK judges whatever the field holds.
void Force_Contact::OnSurface1Changed(wxFileDirPickerEvent&) {
  if (wxFileName::FileExists(surface1Picker->GetPath())) CheckSurface(1);
}
void Force_Contact::OnSurface2Changed(wxFileDirPickerEvent&) {
  if (wxFileName::FileExists(surface2Picker->GetPath())) CheckSurface(2);
}

void Force_Contact::OnOK(wxCommandEvent& event) {
  invalid = false;
  OnNameEnter(event);
  if (invalid) return;
  CheckBodies(true);
  if (invalid) return;
  CheckBodies(false);
  if (invalid) return;
  record.task = GUI_choiceText(taskChoice);
  record.isNumericJacobiRequired = jacobianBox->GetValue();
  CheckSurface(1);
  if (invalid) return;
  CheckSurface(2);
  if (invalid) return;
  for (int id : kContactNumbers) {
    if (id == kTransitionDepth) record.modeOfDampingTransition = GUI_choiceText(transitionChoice);
    ReadNumber(id);
  }
  // an unreadable number stops here rather than store a value the files cannot hold
  if (invalid) return;
  Store(record, &DATABASE::AddContactForce, &DATABASE::ModifyContactForce);
}

void Force_Contact::OnCancel(wxCommandEvent&) { Revert(record, &DATABASE::GetContactForce); }

// ---- external subroutine force ----

namespace {
enum {
  kExtSubDialog = 10700,
  kExtSubName,
  kExtSubBody1,
  kExtSubBody2,
  kExtSubPoint1,
  kExtSubPoint2,
  kExtSubMode,
  kDllPicker,
  kParameterFilePicker,
  kMeasureCount,
  kParameterFileBox,
  kMeasureNames
};
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ForceExtSub, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ForceExtSub, wxDialog)
  EVT_TEXT_ENTER(kExtSubName, ForceExtSub::OnNameEnter)
  EVT_CHOICE(kExtSubBody1, ForceExtSub::OnBody1Choice)
  EVT_CHOICE(kExtSubBody2, ForceExtSub::OnBody2Choice)
  EVT_TEXT_ENTER(kExtSubPoint1, ForceExtSub::OnPoint1Enter)
  EVT_TEXT_ENTER(kExtSubPoint2, ForceExtSub::OnPoint2Enter)
  EVT_CHOICE(kExtSubMode, ForceExtSub::OnModeChoice)
  EVT_FILEPICKER_CHANGED(kDllPicker, ForceExtSub::OnDllPicked)
  EVT_FILEPICKER_CHANGED(kParameterFilePicker, ForceExtSub::OnParameterFilePicked)
  EVT_TEXT_ENTER(kMeasureCount, ForceExtSub::OnMeasureCountEnter)
  EVT_CHECKBOX(kParameterFileBox, ForceExtSub::OnParameterFileCheck)
  EVT_TEXT_ENTER(kMeasureNames, ForceExtSub::OnMeasureNamesEnter)
  EVT_BUTTON(wxID_CANCEL, ForceExtSub::OnCancel)
  EVT_BUTTON(wxID_OK, ForceExtSub::OnOK)
wxEND_EVENT_TABLE()
    // clang-format on

    ForceExtSub::ForceExtSub(wxWindow* parent, const wxString& name)
    : GUI_ForceDialog(name) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kExtSubDialog, wxGetTranslation("External Subroutine Force"), wxDefaultPosition,
         wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  LayoutControls();
  DATABASE& db = *gDatabase;
  ExtSubForceRecord& r = record;
  // also the start of a modify-mode dialog whose element has gone
  r.name = newName("new_force_ext_sub", db.CountElements().extSubForces);
  const bool one = db.CountElements().rigidBodies == 1;
  r.body1 = one ? db.rigidBodyHead->name : "";
  r.body2 = one ? "GROUND" : "";
  for (int i = 0; i < 3; ++i) r.pointOfApplicationBody1[i] = r.pointOfApplicationBody2[i] = 0;
  r.mode = "Space fixed";
  r.path2dll.clear();
  r.path2par.clear();
  r.numofmea = 1;
  r.isPath2ParUsed = true;
  r.markerActor = nullptr;
  if (createMode)
    r.markerActor = NewMarker();
  else
    db.GetExtSubForce(OpeningName(), r);

  nameCtrl->ChangeValue(wxString::FromUTF8(r.name));
  selectText(body1Choice, r.body1);
  selectText(body2Choice, r.body2);
  selectText(modeChoice, r.mode);
  dllPicker->SetPath(wxString::FromUTF8(r.path2dll));
  parameterFileBox->SetValue(r.isPath2ParUsed);
  parameterFilePicker->SetPath(wxString::FromUTF8(r.path2par));
  parameterFilePicker->Enable(r.isPath2ParUsed);
  measureCountCtrl->ChangeValue(wxString::Format("%i", static_cast<int>(r.numofmea)));
  numbers.Show(point1Ctrl, r.pointOfApplicationBody1, 3, "%lf");
  numbers.Show(point2Ctrl, r.pointOfApplicationBody2, 3, "%lf");
  wxString names;
  for (unsigned i = 0; i < r.numofmea && i < ExtSubForceRecord::kMeasureSlots; ++i)
    names += (i == 0 ? "" : ",") + wxString::FromUTF8(r.measureNames[i]);
  measureNamesCtrl->ChangeValue(names);
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

void ForceExtSub::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  const wxArrayString bodies = rigidBodyNames();
  wxArrayString bodies2 = bodies;
  bodies2.Add("GROUND");
  nameCtrl = GUI_addTextRow(this, grid, "Name:", kExtSubName, 250);
  body1Choice = GUI_addChoiceRow(this, grid, "Body 1:", kExtSubBody1, bodies);
  body2Choice = GUI_addChoiceRow(this, grid, "Body 2:", kExtSubBody2, bodies2);
  modeChoice = GUI_addChoiceRow(this, grid, "Mode:", kExtSubMode,
                                translated({"Space fixed", "Body fixed"}), 250);
  const int centred = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL;
  point1Ctrl =
      GUI_addTextRow(this, grid, "Point of application on body 1:", kExtSubPoint1, -1, centred);
  point2Ctrl =
      GUI_addTextRow(this, grid, "Point of application on body 2", kExtSubPoint2, -1, centred);
  GUI_addLabel(this, grid, "Path to DLL:");
  dllPicker = newPicker(this, kDllPicker);
  GUI_addField(grid, dllPicker);
  parameterFileBox =
      new wxCheckBox(this, kParameterFileBox, wxGetTranslation("Path to parameter:"));
  GUI_addField(grid, parameterFileBox);
  parameterFilePicker = newPicker(this, kParameterFilePicker);
  GUI_addField(grid, parameterFilePicker);
  grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Number of measures:")), 0,
            wxEXPAND | wxALL, 5);
  measureCountCtrl = new wxTextCtrl(this, kMeasureCount, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_PROCESS_ENTER);
  grid->Add(measureCountCtrl, 0, wxEXPAND | wxALL, 5);
  measureNamesCtrl = GUI_addTextRow(this, grid, "Measure names:", kMeasureNames);
  GUI_addOkCancel(this, top);
}

void ForceExtSub::OnNameEnter(wxCommandEvent&) {
  const std::string opening = OpeningName();
  DATABASE& db = *gDatabase;
  if (!GUI_validateName(nameCtrl, record.name, [&](const std::string& n) -> wxString {
        if (GUI_findByName(db.extSubForceHead, db.extSubForceCursor, n) && n != opening)
          return kNameTaken;
        return wxString();
      }))
    invalid = true;
}

void ForceExtSub::CheckBodies(bool first) {
  CheckBodyPair(body1Choice, body2Choice, record.body1, record.body2, first, nullptr, true);
}

void ForceExtSub::OnBody1Choice(wxCommandEvent&) { CheckBodies(true); }
void ForceExtSub::OnBody2Choice(wxCommandEvent&) { CheckBodies(false); }

void ForceExtSub::CheckPoint(int which) {
  checkPoint(numbers, which == 1 ? point1Ctrl : point2Ctrl,
             which == 1 ? record.pointOfApplicationBody1 : record.pointOfApplicationBody2, which,
             invalid);
}

void ForceExtSub::OnPoint1Enter(wxCommandEvent&) { CheckPoint(1); }
void ForceExtSub::OnPoint2Enter(wxCommandEvent&) { CheckPoint(2); }

void ForceExtSub::OnModeChoice(wxCommandEvent&) {
  record.mode = GUI_choiceText(modeChoice);
  if (record.mode != "Space fixed" && record.mode != "Body fixed") {
    GUI_fieldMessage("Choose the mode of the force", "Error!");
    invalid = true;
  }
}

void ForceExtSub::TakePath(wxFilePickerCtrl* picker, std::string& stored) {
  const std::string path(picker->GetPath().utf8_str());
  if (GUI_isPlainText(path)) {
    stored = path;
    return;
  }
  GUI_fieldMessage(kUnwritablePath, "Error!");
  picker->SetPath(wxString::FromUTF8(stored));
}

// the pickers report every keystroke in their text fields: a path is taken once it names a file
void ForceExtSub::OnDllPicked(wxFileDirPickerEvent&) {
  if (wxFileName::FileExists(dllPicker->GetPath())) TakePath(dllPicker, record.path2dll);
}
void ForceExtSub::OnParameterFilePicked(wxFileDirPickerEvent&) {
  if (wxFileName::FileExists(parameterFilePicker->GetPath()))
    TakePath(parameterFilePicker, record.path2par);
}

void ForceExtSub::OnParameterFileCheck(wxCommandEvent&) {
  record.isPath2ParUsed = parameterFileBox->GetValue();
  parameterFilePicker->Enable(record.isPath2ParUsed);
}

void ForceExtSub::StoreMeasureCount() {
  int count = -1;
  const bool read = GUI_readInteger(GUI_fieldText(measureCountCtrl), count);
  GUI_markField(measureCountCtrl, read && count >= 0);
  // a text that is no count, or one out of range, fails the measure-names check
  record.numofmea = !read || count < 0 || count > static_cast<int>(ExtSubForceRecord::kMeasureSlots)
                        ? ExtSubForceRecord::kMeasureSlots + 1
                        : static_cast<unsigned>(count);
}

void ForceExtSub::OnMeasureCountEnter(wxCommandEvent&) { StoreMeasureCount(); }

void ForceExtSub::CheckMeasureNames() {
  StoreMeasureCount();
  const std::string text = GUI_fieldText(measureNamesCtrl);
  if (text.empty()) {
    GUI_fieldMessage("Insert measue names", "Error!");
    invalid = true;
  }
  const std::vector<std::string> names = GUI_splitNames(text);
  const bool tooLong = names.size() > ExtSubForceRecord::kMeasureSlots;
  if (tooLong || names.size() != record.numofmea) {
    GUI_markField(measureNamesCtrl, false);
    GUI_fieldMessage(measureCountCtrl->GetValue() + " names are requested for Measure Names",
                     "Error!");
    invalid = true;
    return;
  }
  if (text.empty()) {
    GUI_markField(measureNamesCtrl, false);
    return;
  }
  for (const std::string& name : names) {
    // an empty name would give the solver a measure without a name
    if (name.empty() || !GUI_isPlainText(name)) {
      GUI_markField(measureNamesCtrl, false);
      GUI_fieldMessage(name.empty() ? "Measure names must not be empty!"
                                    : "A name must not contain \"%\" or control characters!",
                       "Error!");
      invalid = true;
      return;
    }
  }
  GUI_markField(measureNamesCtrl, true);
  for (std::size_t i = 0; i < names.size(); ++i) record.measureNames[i] = names[i];
}

void ForceExtSub::OnMeasureNamesEnter(wxCommandEvent&) { CheckMeasureNames(); }

void ForceExtSub::OnOK(wxCommandEvent& event) {
  invalid = false;
  OnNameEnter(event);
  if (invalid) {
    GUI_fieldMessage("Set a name which is not already used!", "Database info:");
    return;
  }
  CheckBodies(true);
  if (invalid) {
    GUI_fieldMessage("Please select body 1!", "Database info:");
    return;
  }
  CheckBodies(false);
  if (invalid) {
    GUI_fieldMessage("Please select body 2!", "Database info:");
    return;
  }
  OnModeChoice(event);
  if (invalid) return;
  // a typed point is taken or refused, never dropped
  CheckPoint(1);
  if (invalid) return;
  CheckPoint(2);
  if (invalid) return;
  StoreMeasureCount();
  if (record.path2dll.empty()) {
    GUI_fieldMessage("Please select a dll!", "Database info:");
    invalid = true;
  }
  record.isPath2ParUsed = parameterFileBox->GetValue();
  if (record.isPath2ParUsed && record.path2par.empty()) {
    GUI_fieldMessage("Please select a parameter file (*.txt)!", "Database info:");
    invalid = true;
  }
  CheckMeasureNames();
  if (invalid) return;
  Store(record, &DATABASE::AddExtSubForce, &DATABASE::ModifyExtSubForce);
}

void ForceExtSub::OnCancel(wxCommandEvent&) { Revert(record, &DATABASE::GetExtSubForce); }
