/*
 * Edits a working copy of one motion record in a modeless dialog and passes it to the database
 * only when OK accepts it. FillFromDatabase loads or presets m_motion, the constructor shows it,
 * and each validator reads one control back into it, marks the control and sets m_hasError on a
 * refusal. OnOK clears that flag and runs the validators in turn, stopping at the first failure,
 * so an earlier refusal during editing does not block a corrected dialog. Cancel has nothing to
 * undo, because editing changes only the copy.
 */
#include "Constraint_Mot.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_TreeCtrl.h"

namespace {

// These numbers link the controls to the event table, so a control and its table entry must use
// the same one.
enum {
  ID_Dialog = 10200,
  ID_Name = 10201,
  ID_Body1 = 10202,
  ID_Body2 = 10203,
  ID_Expression = 10204,
  ID_Measure = 10205,
  ID_PointBody1 = 10206,
  ID_PointBody2 = 10207,
  ID_ActivationPeriod = 10208,
};

// Stored as the body 2 name when the motion acts against the ground; it is offered in the second
// list only.
constexpr const char* kGround = "GROUND";
// Preset for a new motion. It is not empty, so OnExpressionEnter accepts it even if the user
// leaves it unchanged.
constexpr const char* kExampleExpression =
    "0.0%sin(2*pi/PARVAL[periodDuration]*SIMTIME[]) + "
    "AKISPL[SIMTIME[],mySpline]*STEP[SIMTIME[],t0,f0,t1,f1,hard/polynomial/cosine]";

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Constraint_Mot, wxDialog)
  EVT_TEXT_ENTER(ID_Name, Constraint_Mot::OnNameEnter)
  EVT_CHOICE(ID_Body1, Constraint_Mot::OnBody1Choice)
  EVT_CHOICE(ID_Body2, Constraint_Mot::OnBody2Choice)
  EVT_TEXT_ENTER(ID_Expression, Constraint_Mot::OnExpressionEnter)
  EVT_TEXT_ENTER(ID_Measure, Constraint_Mot::OnMeasureEnter)
  EVT_TEXT_ENTER(ID_PointBody1, Constraint_Mot::OnPointBody1Enter)
  EVT_TEXT_ENTER(ID_PointBody2, Constraint_Mot::OnPointBody2Enter)
  EVT_TEXT_ENTER(ID_ActivationPeriod, Constraint_Mot::OnActivationPeriodEnter)
  EVT_BUTTON(wxID_OK, Constraint_Mot::OnOK)
  EVT_BUTTON(wxID_CANCEL, Constraint_Mot::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Constraint_Mot::Constraint_Mot(wxWindow* parent, const wxString& motionName)
    : m_motionName(motionName) {
  // Runs before any control is filled, because the calls below display m_motion.
  FillFromDatabase();
  // Stops command events that are not handled here from propagating to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, ID_Dialog, wxGetTranslation("Motion Constraint"), wxDefaultPosition,
                   wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  SetName("motionDialog");
  CreateControls();
  m_nameText->ChangeValue(wxString::FromUTF8(m_motion.name));
  // If the name is not among the list entries, nothing is selected and the choice stays blank.
  m_body1Choice->SetStringSelection(wxString::FromUTF8(m_motion.body1));
  m_body2Choice->SetStringSelection(wxString::FromUTF8(m_motion.body2));
  m_fields.Show(m_pointBody1Text, m_motion.pointOfApplicationBody1, 3, "%lf");
  m_fields.Show(m_pointBody2Text, m_motion.pointOfApplicationBody2, 3, "%lf");
  m_expressionText->ChangeValue(wxString::FromUTF8(m_motion.motionExpression));
  m_measureText->ChangeValue(wxString::FromUTF8(m_motion.measure));
  m_fields.Show(m_activationPeriodText, &m_motion.activationPeriod, 1, "%lf");
  // Sizes the window to its contents and sets that as the minimum, so the size given to Create is
  // only provisional; centring then uses the final size.
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

void Constraint_Mot::FillFromDatabase() {
  DATABASE& db = *gDatabase;
  m_isCreateMode = m_motionName.empty();
  if (!m_isCreateMode) {
    // An existing motion is taken as stored, and the early return keeps the presets below from
    // overwriting it.
    db.GetMotion(std::string(m_motionName.utf8_str()), m_motion);
    return;
  }
  const StudioElementCounts counts = db.CountElements();
  // Numbered by the current motion count, so a count of 3 proposes new_motion_3; the user may
  // change it, and OnNameEnter checks it for duplicates at OK.
  m_motion.name = std::string(wxString::Format("new_motion_%d", counts.motions).utf8_str());
  // With a single rigid body the ground is the only possible partner, so both ends are preset.
  // With any other count the choice is left to the user, and the list head, which may be null, is
  // not touched.
  if (counts.rigidBodies == 1) {
    m_motion.body1 = db.rigidBodyHead->name;
    m_motion.body2 = kGround;
  }
  m_motion.motionExpression = kExampleExpression;
  m_motion.activationPeriod = 0;
  // The measure has no preset, and an empty one is refused, so a new motion cannot be stored until
  // the user enters a name here.
  m_motion.measure.clear();
}

void Constraint_Mot::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  DATABASE& db = *gDatabase;
  wxArrayString bodies;
  // Iterates with the database's shared cursor, which is null afterwards; do not call this from
  // inside another walk over the rigid bodies.
  for (db.rigidBodyCursor = db.rigidBodyHead; db.rigidBodyCursor != nullptr;
       db.rigidBodyCursor = db.rigidBodyCursor->next)
    bodies.Add(wxString::FromUTF8(db.rigidBodyCursor->name));
  // Copied before the ground is added, so that body 1 can only be a rigid body.
  wxArrayString secondBodies = bodies;
  secondBodies.Add(kGround);
  auto label = [&](const char* text, int extra = 0) {
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text)), 0,
              wxALIGN_CENTER_VERTICAL | extra | wxALL, 5);
  };
  const int fieldFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
  // Each call adds a label and a text control, one full row of the two-column grid, so the order
  // of the calls is the order on screen. The enter style is needed for the text-enter handlers to
  // be called.
  auto field = [&](const char* text, int id, int width = 250, int extra = 0) {
    label(text, extra);
    auto* t = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                             wxTE_PROCESS_ENTER);
    grid->Add(t, 0, fieldFlags, 5);
    return t;
  };
  m_nameText = field("Name:", ID_Name);
  label("Body1:");
  m_body1Choice = new wxChoice(this, ID_Body1, wxDefaultPosition, wxDefaultSize, bodies);
  grid->Add(m_body1Choice, 0, fieldFlags, 5);
  label("Body2:");
  m_body2Choice = new wxChoice(this, ID_Body2, wxDefaultPosition, wxDefaultSize, secondBodies);
  grid->Add(m_body2Choice, 0, fieldFlags, 5);
  m_pointBody1Text =
      field("Point of Application on Body1:", ID_PointBody1, 250, wxALIGN_CENTER_HORIZONTAL);
  m_pointBody2Text =
      field("Point of Application on Body2", ID_PointBody2, 250, wxALIGN_CENTER_HORIZONTAL);
  m_measureText = field("Measure:", ID_Measure);
  m_expressionText = field("Motion Expression:", ID_Expression);
  m_activationPeriodText = field("Activation Period:", ID_ActivationPeriod);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  // Arranges the buttons in the platform's order, so adding Cancel before OK does not decide their
  // positions.
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// ---- validators ----

void Constraint_Mot::OnNameEnter(wxCommandEvent&) {
  std::string name;
  // The callback's result is an error text, and an empty string means the name is free. The
  // motion's own name, held in m_motionName, is allowed so that an edit can keep it.
  const bool valid = GUI_validateName(m_nameText, name, [this](const std::string& candidate) {
    DATABASE& db = *gDatabase;
    for (db.motionCursor = db.motionHead; db.motionCursor != nullptr;
         db.motionCursor = db.motionCursor->next)
      if (db.motionCursor->name == candidate)
        return wxString::FromUTF8(candidate) == m_motionName
                   ? wxString()
                   : wxString("Motion name is already used in pDatabase!");
    return wxString();
  });
  // Stored whether valid or not; a bad name cannot reach the database because m_hasError makes
  // OnOK return first.
  m_motion.name = name;
  if (!valid) m_hasError = true;
}

void Constraint_Mot::OnBody1Choice(wxCommandEvent&) {
  // The record follows the selection even when it is refused, so OnBody2Choice compares against
  // the body now shown. Only the mark is set here; the message for body 1 comes from OnOK.
  m_motion.body1 = GUI_choiceText(m_body1Choice);
  const bool valid = !m_motion.body1.empty() && m_motion.body1 != m_motion.body2;
  GUI_markField(m_body1Choice, valid);
  if (!valid) m_hasError = true;
}

void Constraint_Mot::OnBody2Choice(wxCommandEvent&) {
  m_motion.body2 = GUI_choiceText(m_body2Choice);
  // Tested before the comparison, so that a missing selection gets its own message even when body
  // 1 is empty as well.
  if (m_motion.body2.empty()) {
    GUI_markField(m_body2Choice, false);
    GUI_fieldMessage("Error in body 2 selection!", "Database info:");
    m_hasError = true;
  } else if (m_motion.body2 == m_motion.body1) {
    GUI_fieldMessage("Body 1 and Body 2 must be different", "Error!");
    GUI_markField(m_body2Choice, false);
    m_hasError = true;
  } else {
    GUI_markField(m_body2Choice, true);
  }
}

void Constraint_Mot::ValidatePoint(wxTextCtrl* field, double point[3], const char* message) {
  // The local array keeps a failed read from altering the point; the record changes only once all
  // three numbers are read.
  double v[3];
  if (!m_fields.Read(field, v, 3)) {
    GUI_markField(field, false);
    GUI_fieldMessage(message, "Error!");
    m_hasError = true;
    return;
  }
  m_fields.Show(field, v, 3, "%lf");
  GUI_markField(field, true);
  std::copy(v, v + 3, point);
}

void Constraint_Mot::OnPointBody1Enter(wxCommandEvent&) {
  ValidatePoint(m_pointBody1Text, m_motion.pointOfApplicationBody1,
                "App. point body 1: Three double values are requested separated by a comma");
}

void Constraint_Mot::OnPointBody2Enter(wxCommandEvent&) {
  ValidatePoint(m_pointBody2Text, m_motion.pointOfApplicationBody2,
                "App. point body 2: Three double values are requested separated by a comma");
}

// Copies the text into the record first and then judges it. With plain set, the text must also
// pass GUI_isPlainText; otherwise any non-empty text is accepted.
void Constraint_Mot::ValidateRequiredText(wxTextCtrl* field, std::string& text, bool plain) {
  text = GUI_fieldText(field);
  // a measure is a name: no '%' or control characters, which the solver-input file cannot hold
  const bool valid = !text.empty() && (!plain || GUI_isPlainText(text));
  GUI_markField(field, valid);
  if (!valid) m_hasError = true;
}

void Constraint_Mot::OnMeasureEnter(wxCommandEvent&) {
  ValidateRequiredText(m_measureText, m_motion.measure, true);
}

void Constraint_Mot::OnExpressionEnter(wxCommandEvent&) {
  // Passes false because an expression may contain '%', as the preset for a new motion does; its
  // syntax is not checked here.
  ValidateRequiredText(m_expressionText, m_motion.motionExpression, false);
}

void Constraint_Mot::OnActivationPeriodEnter(wxCommandEvent&) {
  double value = 0;
  if (!m_fields.ReadNumber(m_activationPeriodText, value)) {
    GUI_markField(m_activationPeriodText, false);
    m_hasError = true;
    return;
  }
  m_fields.Show(m_activationPeriodText, &value, 1, "%lf");
  // Zero is allowed and is the preset for a new motion. A negative period, such as -1, is
  // redisplayed and marked, but the record keeps its previous value.
  GUI_markField(m_activationPeriodText, value >= 0);
  if (value < 0) {
    m_hasError = true;
    return;
  }
  m_motion.activationPeriod = value;
}

// ---- OK and Cancel ----

void Constraint_Mot::OnOK(wxCommandEvent&) {
  // The dialog object outlives EndDialog, which only hides a modeless dialog, so a second OK must
  // not add the motion again.
  if (m_ended) return;
  wxCommandEvent none;
  m_hasError = false;
  OnNameEnter(none);
  // Returning after each step limits the user to the first problem. Body 2 and the two points
  // report their own errors, so those returns are silent, whereas body 1, the measure, the
  // expression and the period only mark the field and get their message here.
  if (m_hasError) return;
  OnBody1Choice(none);
  if (m_hasError) return GUI_fieldMessage("Error in body1 selection!", "Database info:");
  OnBody2Choice(none);
  if (m_hasError) return;
  OnPointBody1Enter(none);
  if (m_hasError) return;
  OnPointBody2Enter(none);
  if (m_hasError) return;
  OnMeasureEnter(none);
  if (m_hasError)
    return GUI_fieldMessage("Error in measure field! Please insert a measure name.",
                            "Database info:");
  OnExpressionEnter(none);
  if (m_hasError)
    return GUI_fieldMessage("Error in expression field! Please insert an expression",
                            "Database info:");
  OnActivationPeriodEnter(none);
  if (m_hasError) return GUI_fieldMessage("Error in activation field!", "Database info:");
  // An edit is addressed by the name the dialog was opened with, because m_motion.name may have
  // been changed in the meantime.
  if (m_isCreateMode)
    gDatabase->AddMotion(m_motion);
  else
    gDatabase->ModifyMotion(std::string(m_motionName.utf8_str()), m_motion);
  m_ended = true;
  EndDialog(wxID_OK);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}

void Constraint_Mot::OnCancel(wxCommandEvent&) {
  // Ignores a Cancel that arrives after the dialog has ended, so the model tree is notified once
  // only.
  if (m_ended) return;
  m_ended = true;
  EndDialog(wxID_CANCEL);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}
