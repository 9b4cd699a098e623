/*
 * Edits a working copy of one gear record in a modeless dialog and writes it to the model only
 * when OK accepts it. FillFromDatabase loads or presets m_gear, and the constructor then shows it
 * in the controls. Enter in a text field, or a new choice, runs one validator, which reads the
 * control, marks it and updates m_gear. A refusal sets m_hasError, which stays set until OnOK
 * clears it and runs the validators again. m_ended records that OK or Cancel has already settled
 * what happens to the gear's marker in the 3-D view.
 */
#include "Constraint_Gear.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_TreeCtrl.h"
#include "GUI_View.h"

namespace {

// The event table routes by these numbers, so a control must be created with the identifier under
// which its handler is listed.
enum {
  ID_Dialog = 10100,
  ID_Name = 10101,
  ID_Body1 = 10102,
  ID_Body2 = 10103,
  ID_PositionBody1 = 10104,
  ID_PositionBody2 = 10105,
  ID_RotAxisBody1 = 10106,
  ID_RotAxisBody2 = 10107,
  ID_GearRatio = 10108,
};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Constraint_Gear, wxDialog)
  EVT_TEXT_ENTER(ID_Name, Constraint_Gear::OnNameEnter)
  EVT_CHOICE(ID_Body1, Constraint_Gear::OnBody1Choice)
  EVT_CHOICE(ID_Body2, Constraint_Gear::OnBody2Choice)
  EVT_TEXT_ENTER(ID_PositionBody1, Constraint_Gear::OnPositionBody1Enter)
  EVT_TEXT_ENTER(ID_PositionBody2, Constraint_Gear::OnPositionBody2Enter)
  EVT_TEXT_ENTER(ID_RotAxisBody1, Constraint_Gear::OnRotAxisBody1Enter)
  EVT_TEXT_ENTER(ID_RotAxisBody2, Constraint_Gear::OnRotAxisBody2Enter)
  EVT_TEXT_ENTER(ID_GearRatio, Constraint_Gear::OnGearRatioEnter)
  EVT_BUTTON(wxID_OK, Constraint_Gear::OnOK)
  EVT_BUTTON(wxID_CANCEL, Constraint_Gear::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Constraint_Gear::Constraint_Gear(wxWindow* parent, const wxString& gearName)
    : m_gearName(gearName) {
  // Must come before the controls are filled: it decides m_isCreateMode and loads the record that
  // the calls below display.
  FillFromDatabase();
  // Keeps command events that this dialog does not handle from travelling on to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, ID_Dialog, wxGetTranslation("Gear Constraint"), wxDefaultPosition,
                   wxSize(400, 300),
                   wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  SetName("gearDialog");
  CreateControls();
  m_nameText->ChangeValue(wxString::FromUTF8(m_gear.name));
  // A body name that is not in the list selects nothing, so the choice stays blank until the user
  // picks a body.
  m_body1Choice->SetStringSelection(wxString::FromUTF8(m_gear.body1));
  m_body2Choice->SetStringSelection(wxString::FromUTF8(m_gear.body2));
  m_fields.Show(m_rotAxisBody1Text, m_gear.rotVectorBody1, 3, "%lf");
  m_fields.Show(m_rotAxisBody2Text, m_gear.rotVectorBody2, 3, "%lf");
  m_fields.Show(m_positionBody1Text, m_gear.positionBody1, 3, "%lf");
  m_fields.Show(m_positionBody2Text, m_gear.positionBody2, 3, "%lf");
  m_fields.Show(m_gearRatioText, m_gear.gearRatio, 2, "%lf");
  // Fits the window around its controls and makes that the minimum size, replacing the 400 by 300
  // passed to Create. Centring follows because it depends on the final size.
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

// After OK the stored gear still uses the marker, and after Cancel a new one is already released,
// so m_ended excludes both. In edit mode the marker belongs to the stored gear and must outlive
// the dialog.
Constraint_Gear::~Constraint_Gear() {
  // destroyed without OK or Cancel (the model is being replaced): a new marker goes with it
  if (!m_ended && m_isCreateMode && gView != nullptr) gView->ReleaseProp(m_gear.markerActor);
}

void Constraint_Gear::FillFromDatabase() {
  DATABASE& db = *gDatabase;
  m_isCreateMode = m_gearName.empty();
  if (!m_isCreateMode) {
    db.GetGear(std::string(m_gearName.utf8_str()), m_gear);
  } else {
    const StudioElementCounts counts = db.CountElements();
    // The suffix is the current gear count, so a count of 2 proposes new_gear_2. OnNameEnter
    // checks the proposal at OK just like a typed name.
    m_gear.name = std::string(wxString::Format("new_gear_%d", counts.gears).utf8_str());
    // With exactly two rigid bodies there is only one possible pair, so it is preselected;
    // otherwise the user must choose. The count also ensures that the head and its successor exist
    // before they are dereferenced.
    if (counts.rigidBodies == 2) {
      m_gear.body1 = db.rigidBodyHead->name;
      m_gear.body2 = db.rigidBodyHead->next->name;
    }
    // The pair 1,1 passes the non-zero test in OnGearRatioEnter, so an untouched ratio is
    // accepted.
    m_gear.gearRatio[0] = m_gear.gearRatio[1] = 1.0;
    if (gView != nullptr) {
      // The marker exists before the gear is in the database, which is why both OnCancel and the
      // destructor have to deal with it in create mode.
      m_gear.markerActor = gView->CreateAxesMarker();
      gView->Render();
    }
  }
  if (gView != nullptr) gView->SetAxisLabels(m_gear.markerActor, true);
}

void Constraint_Gear::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* nameBox =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Name:")), wxVERTICAL);
  top->Add(nameBox, 0, wxGROW | wxALL, 5);
  // Without wxTE_PROCESS_ENTER the control sends no text-enter event, and OnNameEnter would run
  // only from OnOK.
  m_nameText = new wxTextCtrl(nameBox->GetStaticBox(), ID_Name, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, wxTE_PROCESS_ENTER);
  nameBox->Add(m_nameText, 0, wxGROW | wxALL, 5);

  auto* settingsBox = new wxStaticBoxSizer(
      new wxStaticBox(this, wxID_ANY, wxGetTranslation("Settings:")), wxVERTICAL);
  top->Add(settingsBox, 0, wxGROW | wxALL, 5);
  wxWindow* settings = settingsBox->GetStaticBox();
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  settingsBox->Add(grid, 0, wxGROW | wxALL, 5);
  DATABASE& db = *gDatabase;
  wxArrayString bodies;
  // The walk uses the database's shared cursor and leaves it null, so a caller cannot rely on its
  // earlier position.
  for (db.rigidBodyCursor = db.rigidBodyHead; db.rigidBodyCursor != nullptr;
       db.rigidBodyCursor = db.rigidBodyCursor->next)
    bodies.Add(wxString::FromUTF8(db.rigidBodyCursor->name));
  auto label = [&](wxSizer* sizer, const char* text, int flags) {
    sizer->Add(new wxStaticText(settings, wxID_STATIC, wxGetTranslation(text)), 0, flags | wxALL,
               5);
  };
  // Adds two cells, label and control, which make up one row of the two-column grid; adding a
  // single cell would shift the rows after it.
  auto choice = [&](const char* text, int id) {
    label(grid, text, wxALIGN_CENTER_VERTICAL);
    auto* c = new wxChoice(settings, id, wxDefaultPosition, wxDefaultSize, bodies);
    grid->Add(c, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return c;
  };
  auto field = [&](wxSizer* sizer, const char* text, int id, int width) {
    label(sizer, text, wxALIGN_CENTER_VERTICAL);
    auto* t = new wxTextCtrl(settings, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                             wxTE_PROCESS_ENTER);
    sizer->Add(t, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return t;
  };
  m_body1Choice = choice("Body 1:", ID_Body1);
  m_body2Choice = choice("Body 2:", ID_Body2);
  m_rotAxisBody1Text = field(grid, "Rot axis body1:", ID_RotAxisBody1, 250);
  m_rotAxisBody2Text = field(grid, "Rot axis body2:", ID_RotAxisBody2, 250);
  m_positionBody1Text = field(grid, "Position body 1:", ID_PositionBody1, 250);
  m_positionBody2Text = field(grid, "Position body 2:", ID_PositionBody2, 250);
  // The ratio has its own three-column row because the hint on the a,b notation follows the field.
  auto* ratioRow = new wxFlexGridSizer(3, 0, 0);
  settingsBox->Add(ratioRow, 0, wxGROW | wxALL, 5);
  m_gearRatioText = field(ratioRow, "Gear ratio:", ID_GearRatio, 160);
  label(ratioRow, "Insert: a,b <=> a/b", wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
  // The button sizer places its buttons only here, in the platform's usual order, whatever the
  // order of the AddButton calls.
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// ---- validators ----

void Constraint_Gear::OnNameEnter(wxCommandEvent&) {
  std::string name;
  // The callback returns an error text, or an empty string if the name may be used. A match with
  // m_gearName is the edited gear itself and passes; in create mode m_gearName is empty, so a
  // match is a clash.
  const bool valid = GUI_validateName(m_nameText, name, [this](const std::string& candidate) {
    DATABASE& db = *gDatabase;
    for (db.gearCursor = db.gearHead; db.gearCursor != nullptr; db.gearCursor = db.gearCursor->next)
      if (db.gearCursor->name == candidate)
        return wxString::FromUTF8(candidate) == m_gearName
                   ? wxString()
                   : wxString("Gear name is already used in pDatabase!");
    return wxString();
  });
  m_gear.name = name;
  if (!valid) m_hasError = true;
}

// Stores the selection even when it is refused, so the other choice is compared with what is on
// screen. To swap A,B into B,A, picking B for body 1 is refused, then picking A for body 2 is
// accepted, and OK rechecks both and passes.
void Constraint_Gear::ValidateBody(wxChoice* choice, std::string& body, const std::string& other) {
  body = GUI_choiceText(choice);
  const bool valid = !body.empty() && body != other;
  GUI_markField(choice, valid);
  if (!valid) m_hasError = true;
}

void Constraint_Gear::OnBody1Choice(wxCommandEvent&) {
  ValidateBody(m_body1Choice, m_gear.body1, m_gear.body2);
}

void Constraint_Gear::OnBody2Choice(wxCommandEvent&) {
  ValidateBody(m_body2Choice, m_gear.body2, m_gear.body1);
}

void Constraint_Gear::ValidatePosition(wxTextCtrl* field, double position[3]) {
  // Reads into a local array, so a failed read leaves the record's position untouched.
  double v[3];
  if (!m_fields.Read(field, v, 3)) {
    GUI_markField(field, false);
    m_hasError = true;
    return;
  }
  m_fields.Show(field, v, 3, "%lf");
  GUI_markField(field, true);
  std::copy(v, v + 3, position);
}

void Constraint_Gear::OnPositionBody1Enter(wxCommandEvent&) {
  ValidatePosition(m_positionBody1Text, m_gear.positionBody1);
}

void Constraint_Gear::OnPositionBody2Enter(wxCommandEvent&) {
  ValidatePosition(m_positionBody2Text, m_gear.positionBody2);
}

void Constraint_Gear::ValidateRotAxis(wxTextCtrl* field, double axis[3]) {
  double v[3];
  // a zero axis is refused; after an earlier refusal the record keeps its axis until OK
  if (!m_fields.ReadDirection(field, v)) {
    // Text that reads as three numbers, such as 0,0,0, is redisplayed in the standard format
    // although it is refused; unreadable text stays as typed.
    if (m_fields.Read(field, v, 3)) m_fields.Show(field, v, 3, "%lf");
    GUI_markField(field, false);
    m_hasError = true;
    return;
  }
  m_fields.Show(field, v, 3, "%lf");
  GUI_markField(field, true);
  // If an earlier field failed during OnOK, the axis is not copied, but OnOK then returns before
  // storing anything.
  if (!m_hasError) std::copy(v, v + 3, axis);
}

void Constraint_Gear::OnRotAxisBody1Enter(wxCommandEvent&) {
  ValidateRotAxis(m_rotAxisBody1Text, m_gear.rotVectorBody1);
}

void Constraint_Gear::OnRotAxisBody2Enter(wxCommandEvent&) {
  ValidateRotAxis(m_rotAxisBody2Text, m_gear.rotVectorBody2);
}

void Constraint_Gear::OnGearRatioEnter(wxCommandEvent&) {
  double ratio[2];
  if (!m_fields.Read(m_gearRatioText, ratio, 2)) {
    GUI_markField(m_gearRatioText, false);
    m_hasError = true;
    return;
  }
  m_fields.Show(m_gearRatioText, ratio, 2, "%lf");
  // Neither number may be zero: 3,2 is accepted as 3/2, while 0,2 and 3,0 are marked as wrong.
  // Negative values pass.
  const bool valid = ratio[0] != 0 && ratio[1] != 0;
  GUI_markField(m_gearRatioText, valid);
  if (!valid) {
    m_hasError = true;
    return;
  }
  if (!m_hasError) std::copy(ratio, ratio + 2, m_gear.gearRatio);
}

// ---- OK and Cancel ----

void Constraint_Gear::OnOK(wxCommandEvent&) {
  if (m_ended) return;
  wxCommandEvent none;
  // Clears refusals left from earlier editing; otherwise the axes and the ratio would not be
  // copied, and OK could not succeed after a corrected mistake.
  m_hasError = false;
  OnNameEnter(none);
  OnBody1Choice(none);
  OnBody2Choice(none);
  OnPositionBody1Enter(none);
  OnPositionBody2Enter(none);
  OnRotAxisBody1Enter(none);
  OnRotAxisBody2Enter(none);
  OnGearRatioEnter(none);
  if (m_hasError) {
    GUI_fieldMessage("One of the fields is not field correct!", "Database info:");
    return;
  }
  if (gView != nullptr) gView->SetAxisLabels(m_gear.markerActor, false);
  DATABASE& db = *gDatabase;
  if (m_isCreateMode) {
    db.AddGear(m_gear);
  } else {
    // The lookup uses the name the dialog was opened with, since m_gear.name may already hold a
    // new one.
    const std::string oldName(m_gearName.utf8_str());
    for (db.gearCursor = db.gearHead; db.gearCursor != nullptr;
         db.gearCursor = db.gearCursor->next) {
      GearRecord& stored = *db.gearCursor;
      if (stored.name != oldName) continue;
      // Assigning the whole record also overwrites its list links, so the stored neighbours are
      // saved and put back to keep the gear list intact.
      GearRecord* prev = stored.prev;
      GearRecord* next = stored.next;
      stored = m_gear;
      stored.prev = prev;
      stored.next = next;
      if (gModelTree != nullptr) gModelTree->Upsert(StudioElementKind::Gear, oldName, m_gear.name);
      break;
    }
  }
  if (gView != nullptr) gView->Render();
  // From here the marker belongs to the stored gear, and the destructor must leave it alone.
  m_ended = true;
  EndDialog(wxID_OK);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}

void Constraint_Gear::OnCancel(wxCommandEvent&) {
  // Closing a modeless dialog hides it without destroying it, so a further button event could
  // still arrive; it must not release the marker twice.
  if (m_ended) return;
  if (m_isCreateMode) {
    if (gView != nullptr) {
      // The marker is taken out of the view and the scene redrawn before it is released, and the
      // pointer is then cleared because it is no longer usable.
      gView->RemoveProp(m_gear.markerActor);
      gView->Render();
      gView->ReleaseProp(m_gear.markerActor);
    }
    m_gear.markerActor = nullptr;
  } else {
    // the stored gear was not changed; its marker's labels go off as before the dialog
    gDatabase->GetGear(std::string(m_gearName.utf8_str()), m_gear);
    if (gView != nullptr) {
      gView->SetAxisLabels(m_gear.markerActor, false);
      gView->Render();
    }
  }
  m_ended = true;
  EndDialog(wxID_CANCEL);
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}
