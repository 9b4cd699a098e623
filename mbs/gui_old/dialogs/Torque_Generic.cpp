/*
 * Edits one generic torque in a working record and passes it to the database only on OK.
 * LayoutControls builds the rows, then fills the record with defaults for a new torque or loads
 * the existing one, and shows it. The validators carry single fields from the controls into the
 * record and raise the shared invalid flag on a refusal. OnOK clears that flag, runs the
 * validators again in row order and stores the record only if none objects.
 */
#include "Torque_Generic.h"

#include <wx/choice.h>
#include <wx/statbox.h>

#include <string>

#include "DATABASE.h"
#include "GUI_DialogLayout.h"
#include "GUI_ElementLists.h"
#include "GUI_Globals.h"

namespace {
enum { kDialog = 11800, kName, kBody1, kBody2, kAxisType, kExpression, kAxis };

// a new torque's amplitude is 0.0; the rest is a commented-out example of the syntax
const char* const kExampleExpression =
    "0.0%sin(2*pi/PARVAL[periodDuration]*SIMTIME[]) + AKISPL[MEAVAL[distanceMeasure],mySpline]"
    "*STEP[SIMTIME[],t0,f0,t1,f1,hard/polynomial/cosine]";
}  // namespace

// The macro needs the default constructor, which does not call LayoutControls; the control
// pointers stay null in an object made that way.
wxIMPLEMENT_DYNAMIC_CLASS(Torque_Generic, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Torque_Generic, wxDialog)
  EVT_TEXT_ENTER(kName, Torque_Generic::ValidateName)
  EVT_CHOICE(kBody1, Torque_Generic::ValidateBody1)
  EVT_CHOICE(kBody2, Torque_Generic::ValidateBody2)
  EVT_CHOICE(kAxisType, Torque_Generic::ValidateAxisType)
  EVT_TEXT_ENTER(kExpression, Torque_Generic::ValidateExpression)
  EVT_TEXT_ENTER(kAxis, Torque_Generic::ValidateAxis)
  EVT_BUTTON(wxID_OK, Torque_Generic::OnOK)
  EVT_BUTTON(wxID_CANCEL, Torque_Generic::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Torque_Generic::Torque_Generic(wxWindow* parent, const wxString& name)
    : GUI_ForceDialog(name) {
  LayoutControls(parent, wxGetTranslation("Generic Torque"), wxSize(400, 300));
}

void Torque_Generic::LayoutControls(wxWindow* parent, const wxString& title, const wxSize& size) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kDialog, title, wxDefaultPosition, size, kElementDialogStyle);
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  const wxArrayString bodies = GUI_rigidBodyNames();
  wxArrayString bodies2 = bodies;
  // The ground is offered for body 2 only, so body 1, on which the torque acts, has to be a rigid
  // body.
  bodies2.Add("GROUND");
  wxArrayString axisTypes;
  axisTypes.Add(wxGetTranslation("Space fixed"));
  axisTypes.Add(wxGetTranslation("Body fixed"));
  nameCtrl = GUI_addTextRow(this, grid, "Name:", kName, 250);
  body1Choice = GUI_addChoiceRow(this, grid, "Body 1:", kBody1, bodies);
  body2Choice = GUI_addChoiceRow(this, grid, "Body 2:", kBody2, bodies2);
  axisTypeChoice = GUI_addChoiceRow(this, grid, "Axis type:", kAxisType, axisTypes, 250);
  axisCtrl = GUI_addTextRow(this, grid, "Axis:", kAxis);
  expressionCtrl = GUI_addTextRow(this, grid, "Amplitude:", kExpression, 250);
  auto* info =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Info:")), wxVERTICAL);
  top->Add(info, 0, wxEXPAND | wxALL, 5);
  info->Add(new wxStaticText(info->GetStaticBox(), wxID_STATIC,
                             wxGetTranslation("The torque vector acting on body 1, is computed "
                                              "by scaling the torque \naxis with the value of "
                                              "the expression!")),
            0, wxALL, 5);
  GUI_addOkCancel(this, top);

  DATABASE& db = *gDatabase;
  if (createMode) {
    // The number is the current count of generic torques, so with three of them the suggestion is
    // "new_torque_3". It is not compared with existing names here; ValidateName does that on OK.
    record.name = std::string(
        wxString::Format("new_torque_%d", db.CountElements().genericTorques).utf8_str());
    // The pair is preset only when there is exactly one body, which leaves the ground as its
    // partner. The list head is read only in that case, so an empty list is not dereferenced.
    const bool one = db.CountElements().rigidBodies == 1;
    record.body1 = one ? db.rigidBodyHead->name : "";
    record.body2 = one ? "GROUND" : "";
    // The zero axis is a deliberate non-value: ValidateAxis refuses it, so a new torque cannot be
    // stored until an axis has been entered.
    for (double& c : record.direction) c = 0;
    record.torqueExpression = kExampleExpression;
    record.mode = "Space fixed";
    // A marker is made only for a new torque. OnOK follows the hand-over to the database with
    // Handed, and OnCancel calls Dropped instead.
    record.markerActor = NewMarker();
  } else {
    db.GetGenericTorque(OpeningName(), record);
  }
  nameCtrl->ChangeValue(wxString::FromUTF8(record.name));
  GUI_selectEntry(body1Choice, record.body1, true);
  GUI_selectEntry(body2Choice, record.body2, true);
  GUI_selectEntry(axisTypeChoice, record.mode, true);
  numbers.Show(axisCtrl, record.direction, 3, "%lf");
  expressionCtrl->ChangeValue(wxString::FromUTF8(record.torqueExpression));
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

void Torque_Generic::ValidateName(wxCommandEvent&) {
  record.name = GUI_blanksToUnderscores(GUI_fieldText(nameCtrl));
  DATABASE& db = *gDatabase;
  // Finding the torque's own opening name is no clash, so an edited torque can keep its name. The
  // search uses the converted name: "my torque" is looked up as "my_torque".
  const bool taken = GUI_findByName(db.genericTorqueHead, db.genericTorqueCursor, record.name) &&
                     record.name != OpeningName();
  CheckName(nameCtrl, record.name, taken, "Torque name is already used in database!");
}

// Both body handlers pass the two choices and both record fields, because the bodies are checked
// as a pair; the true or false after them tells which body is meant.
void Torque_Generic::ValidateBody1(wxCommandEvent&) {
  CheckBodyPair(body1Choice, body2Choice, record.body1, record.body2, true, "Please select body 1!",
                true);
}

void Torque_Generic::ValidateBody2(wxCommandEvent&) {
  CheckBodyPair(body1Choice, body2Choice, record.body1, record.body2, false,
                "Please select body 2!", true);
}

void Torque_Generic::ValidateAxisType(wxCommandEvent&) {
  record.mode = GUI_choiceText(axisTypeChoice);
  if (record.mode != "Space fixed" && record.mode != "Body fixed") {
    GUI_fieldMessage("Choose the mode of the torque", "Error!");
    invalid = true;
  }
}

void Torque_Generic::ValidateAxis(wxCommandEvent&) {
  // The numbers go into a local array first, so a refused entry leaves the record's last accepted
  // direction unchanged.
  double v[3];
  if (!numbers.Read(axisCtrl, v, 3)) {
    GUI_markField(axisCtrl, false);
    GUI_fieldMessage("Direction: Three double values are requested separated by a comma", "Error!");
    invalid = true;
    return;
  }
  // Scales v in place to length 1: 0, 3, 4 becomes 0, 0.6, 0.8. A zero vector has no direction to
  // scale and is refused.
  if (!GUI_normalise(v)) {
    GUI_fieldMessage(
        "It is not possible to set the three double values of the axis vector to "
        "zero",
        "Error!");
    invalid = true;
    const double zero[3] = {0, 0, 0};
    numbers.Show(axisCtrl, zero, 3, "%lf");
    GUI_markField(axisCtrl, false);
    return;
  }
  numbers.Show(axisCtrl, v, 3, "%lf");
  GUI_markField(axisCtrl, true);
  for (int i = 0; i < 3; ++i) record.direction[i] = v[i];
}

void Torque_Generic::ValidateExpression(wxCommandEvent&) {
  // The text is only tested for being empty; its syntax is not checked here.
  record.torqueExpression = GUI_fieldText(expressionCtrl);
  const bool ok = !record.torqueExpression.empty();
  if (!ok) {
    GUI_fieldMessage("Please define an expression!", "Database info:");
    invalid = true;
  }
  GUI_markField(expressionCtrl, ok);
}

void Torque_Generic::OnOK(wxCommandEvent& event) {
  // An earlier refusal after Enter may have left the flag set, and it would block OK even after
  // the entry was corrected.
  invalid = false;
  using Check = void (Torque_Generic::*)(wxCommandEvent&);
  for (Check check : {&Torque_Generic::ValidateName, &Torque_Generic::ValidateBody1,
                      &Torque_Generic::ValidateBody2, &Torque_Generic::ValidateAxisType,
                      &Torque_Generic::ValidateAxis, &Torque_Generic::ValidateExpression}) {
    (this->*check)(event);
    // Stopping at the first refusal shows one problem at a time and keeps the database untouched.
    if (invalid) return;
  }
  if (createMode) {
    gDatabase->AddGenericTorque(record);
    Handed();
  } else {
    // The record is addressed by the name it had at opening, since record.name may already hold a
    // new one.
    gDatabase->ModifyGenericTorque(OpeningName(), record);
  }
  Finish(wxID_OK);
}

void Torque_Generic::OnCancel(wxCommandEvent&) {
  if (createMode) Dropped();
  Finish(wxID_CANCEL);
}
