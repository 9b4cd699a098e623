/*
 * Runs the dialogs that create or modify force elements: one class serves generic and
 * external-subroutine forces, another contact forces. A constructor fills a record with defaults
 * or from the database and shows it in the controls; event handlers then check single fields and
 * write accepted input into that record. OK clears the shared flag invalid, repeats the checks in
 * a fixed order and passes the record to Store, while Cancel goes through Revert. In create mode
 * the dialog also holds a marker in the 3D view, which must be either handed over with the stored
 * record or dropped.
 */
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
// Start text of a new generic force. The solver-input reader cuts a value at '%', so this
// amplitude counts as 0.0 and the rest only shows the user what an expression can look like.
const char* const kExampleExpression =
    "0.0%sin(2*pi/PARVAL[periodDuration]*SIMTIME[]) + AKISPL[MEAVAL[distanceMeasure],mySpline]"
    "*STEP[SIMTIME[],t0,f0,t1,f1,hard/polynomial/cosine]";

// The walk uses the database's own rigidBodyCursor and leaves it null, so it must not be called
// from inside another loop that relies on that cursor.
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

// An empty text, or one that is not in the list in exactly this spelling and case, leaves the
// choice without a selection. A body that no longer exists therefore shows as empty, and the body
// check refuses it.
void selectText(wxChoice* choice, const std::string& text) {
  const int index = text.empty() ? wxNOT_FOUND : choice->FindString(wxString::FromUTF8(text), true);
  choice->SetSelection(index);
}

// Joins prefix and element count, so "new_force" and 3 give "new_force_3". This is only a
// proposal; the name check on OK decides whether it is free.
std::string newName(const char* prefix, int count) {
  return std::string(wxString::Format("%s_%d", prefix, count).utf8_str());
}

// Exact comparison without a tolerance: -0.0 counts as zero, while a component of 1e-300 does not.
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

// Without a view the dialog works without a marker and the record gets null. Otherwise ownMarker
// remembers the new prop, so that Revert or the destructor can take it out again through Dropped.
StudioProp* GUI_ForceDialog::NewMarker() {
  if (gView == nullptr) return nullptr;
  ownMarker = gView->CreateForceMarker();
  gView->Render();
  return ownMarker;
}

// Takes the marker out of the view and redraws before releasing the prop, so the last picture no
// longer uses it. Clearing ownMarker at the end makes a second call do nothing, which matters
// because the destructor still runs after a cancelled dialog has dropped its marker.
void GUI_ForceDialog::Dropped() {
  if (ownMarker == nullptr || gView == nullptr) return;
  gView->RemoveProp(ownMarker);
  gView->Render();
  gView->ReleaseProp(ownMarker);
  ownMarker = nullptr;
}

// Store ends here with wxID_OK and Revert with wxID_CANCEL, so GUI_elementDialogEnded is called
// for both outcomes.
void GUI_ForceDialog::Finish(int code) {
  EndDialog(code);
  GUI_elementDialogEnded();
}

// The caller has already replaced the blanks and looked the name up. An empty name only turns the
// field yellow; forbidden characters are reported before a name that is taken. Like the other
// checks it sets invalid but does not clear it, so one refusal survives the checks after it until
// OnOK starts anew.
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

// Both selections go into the record whatever the outcome, but only the side named by first is
// tested for being empty. With body 1 chosen and body 2 still empty, the call for body 1 accepts
// and marks both white; it takes the second call, with first false, to refuse body 2. OnOK
// therefore makes both calls.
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

// Modified is deduced from the modify method by itself, so that method may take the record in
// another form than add does. In modify mode the element is addressed by OpeningName(), the name
// the dialog was opened with, because the record may already carry a new one.
template <class Record, class Modified>
void GUI_ForceDialog::Store(const Record& record, void (DATABASE::*add)(const Record&),
                            void (DATABASE::*modify)(std::string, Modified)) {
  if (createMode) {
    (gDatabase->*add)(record);
    // The marker now belongs to the stored element. The destructor drops a marker the dialog still
    // holds, so it has to be given up before the dialog goes away.
    Handed();
  } else {
    (gDatabase->*modify)(OpeningName(), record);
  }
  Finish(wxID_OK);
}

// The checks write into the record as the user types, so cancelling a modification reads the
// element from the database again to undo them. In create mode nothing was stored, and only the
// marker has to go.
template <class Record>
void GUI_ForceDialog::Revert(Record& record, void (DATABASE::*get)(const std::string&, Record&)) {
  if (createMode)
    Dropped();
  else
    (gDatabase->*get)(OpeningName(), record);
  Finish(wxID_CANCEL);
}

// ---- generic and external-subroutine forces ----

namespace {
// control identifiers: the dialog's own plus these offsets; the first six are the same for both
// kinds
enum {
  kAtName = 1,
  kAtBody1,
  kAtBody2,
  kAtPoint1,
  kAtPoint2,
  kAtMode,
  kGenericExpression = 7,
  kGenericDirection,
  // Starts again at 7, like the generic offsets: a dialog builds the controls of one kind only, so
  // the two ranges do not meet within a window.
  kDllPicker = 7,
  kParameterFilePicker,
  kMeasureCount,
  kParameterFileBox,
  kMeasureNames
};

// what tells the two kinds apart in the shared steps
struct AtPointsKind {
  // Base of the control identifiers: 10800 + kAtName makes 10801 the generic name field. The
  // external-subroutine offsets reach 11, so its identifiers end at 10711 and stay clear of the
  // generic ones.
  int dialogId;
  const char* title;
  long style;
  const char* newName;  // "_%d" of the count follows
  const char* point1Label;
  const char* point2Label;
  const char* body1Empty;  // the body checks' messages, none when null
  const char* body2Empty;
  // Whether equal bodies also open a message when body 1 is checked. The check of body 2 opens it
  // for both kinds; without the message both choices still turn yellow and the input counts as
  // refused.
  bool sameBodiesMessageOnBody1;
};

const AtPointsKind kGenericKind = {10800,
                                   "Generic Force",
                                   kElementDialogStyle,
                                   "new_force",
                                   "Point of application on Body 1:",
                                   "Point of application on Body 2",
                                   "Please select body 1!",
                                   "Please select body 2!",
                                   false};
// The body checks of this kind stay silent about an empty choice, since its branch of OnOK adds
// its own request to select the body.
const AtPointsKind kExtSubKind = {10700,
                                  "External Subroutine Force",
                                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                                  "new_force_ext_sub",
                                  "Point of application on body 1:",
                                  "Point of application on body 2",
                                  nullptr,
                                  nullptr,
                                  true};

// a point field: accepted values are written back and stored, a refusal keeps the stored point
bool checkPoint(GUI_NumberFields& numbers, wxTextCtrl* field, double point[3], int which,
                bool& invalid) {
  double v[3];
  if (numbers.Read(field, v, 3)) {
    // Showing the accepted values again also records them exactly: 12.3456789 appears as
    // 12.345679, yet the next read of the untouched field returns 12.3456789.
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

wxIMPLEMENT_DYNAMIC_CLASS(Force_AtPoints, wxDialog);

Force_AtPoints::Force_AtPoints(wxWindow* parent, const wxString& name, StudioElementKind kind)
    : GUI_ForceDialog(name), generic_(kind != StudioElementKind::ExtSubForce) {
  const AtPointsKind& k = generic_ ? kGenericKind : kExtSubKind;
  baseId_ = k.dialogId;
  // shared_ points into the record of the chosen kind, so the checks common to both kinds write
  // straight into the record that Store passes on. The initialisers must stay in the order of the
  // struct's fields: name, both bodies, mode, both points, marker.
  if (generic_)
    shared_ = {&genericRecord.name,
               &genericRecord.body1,
               &genericRecord.body2,
               &genericRecord.mode,
               genericRecord.pointOfApplicationBody1,
               genericRecord.pointOfApplicationBody2,
               &genericRecord.markerActor};
  else
    shared_ = {&extSubRecord.name,
               &extSubRecord.body1,
               &extSubRecord.body2,
               &extSubRecord.mode,
               extSubRecord.pointOfApplicationBody1,
               extSubRecord.pointOfApplicationBody2,
               &extSubRecord.markerActor};
  // Keeps command events that this dialog does not handle from travelling on to its parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, baseId_, wxGetTranslation(k.title), wxDefaultPosition, wxSize(400, 300), k.style);
  // The controls have to exist before the record is loaded, because the rest of the constructor
  // writes the record's values into them.
  LayoutControls();
  BindControls();

  DATABASE& db = *gDatabase;
  const StudioElementCounts counts = db.CountElements();
  // the external-subroutine force starts from these also in modify mode, for an element that
  // has gone
  if (createMode || !generic_) {
    *shared_.name = newName(k.newName, generic_ ? counts.genericForces : counts.extSubForces);
    // With exactly one rigid body the pair can only be that body against the ground, so it is
    // filled in. With none or several, both names stay empty and the user has to choose.
    const bool one = counts.rigidBodies == 1;
    *shared_.body1 = one ? db.rigidBodyHead->name : "";
    *shared_.body2 = one ? "GROUND" : "";
    *shared_.mode = "Space fixed";
    for (int i = 0; i < 3; ++i) shared_.point1[i] = shared_.point2[i] = 0;
    *shared_.marker = nullptr;
  }
  if (generic_ && createMode) {
    for (double& d : genericRecord.direction) d = 0;
    // The negative zero still counts as zero in isZero. A new force in the default mode is
    // therefore refused on OK until the user types a direction or chooses line of sight, which
    // computes one.
    genericRecord.direction[0] = -0.0;
    genericRecord.forceExpression = kExampleExpression;
  } else if (!generic_) {
    extSubRecord.path2dll.clear();
    extSubRecord.path2par.clear();
    // With one measure as the start value, CheckMeasureNames asks for exactly one name until the
    // user changes the count.
    extSubRecord.numofmea = 1;
    extSubRecord.isPath2ParUsed = true;
  }
  // This comes after the defaults, so that the values of an existing element replace them. A new
  // element gets its marker here and keeps the defaults.
  if (createMode)
    *shared_.marker = NewMarker();
  else if (generic_)
    db.GetGenericForce(OpeningName(), genericRecord);
  else
    db.GetExtSubForce(OpeningName(), extSubRecord);

  nameCtrl->ChangeValue(wxString::FromUTF8(*shared_.name));
  selectText(body1Choice, *shared_.body1);
  selectText(body2Choice, *shared_.body2);
  selectText(modeChoice, *shared_.mode);
  if (generic_) {
    expressionCtrl->ChangeValue(wxString::FromUTF8(genericRecord.forceExpression));
    numbers.Show(directionCtrl, genericRecord.direction, 3, "%lf");
    // In line of sight the direction is computed from the two points by CheckMode, so the field is
    // locked against typing.
    directionCtrl->Enable(genericRecord.mode != "In-line-of-sight");
  } else {
    const ExtSubForceRecord& r = extSubRecord;
    dllPicker->SetPath(wxString::FromUTF8(r.path2dll));
    parameterFileBox->SetValue(r.isPath2ParUsed);
    parameterFilePicker->SetPath(wxString::FromUTF8(r.path2par));
    parameterFilePicker->Enable(r.isPath2ParUsed);
    measureCountCtrl->ChangeValue(wxString::Format("%i", static_cast<int>(r.numofmea)));
    wxString names;
    // The second bound keeps the loop inside measureNames whatever count the record holds. Two
    // names appear as "m1,m2", without a blank after the comma.
    for (unsigned i = 0; i < r.numofmea && i < ExtSubForceRecord::kMeasureSlots; ++i)
      names += (i == 0 ? "" : ",") + wxString::FromUTF8(r.measureNames[i]);
    measureNamesCtrl->ChangeValue(names);
  }
  // Show instead of ChangeValue, so that a point the user leaves alone is read back with all its
  // digits.
  numbers.Show(point1Ctrl, shared_.point1, 3, "%lf");
  numbers.Show(point2Ctrl, shared_.point2, 3, "%lf");
  // Fits the window to its controls and makes that its minimum size, in place of the 400 x 300
  // given to Create.
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

void Force_AtPoints::LayoutControls() {
  const AtPointsKind& k = generic_ ? kGenericKind : kExtSubKind;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  if (generic_) grid->AddGrowableCol(1);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  const wxArrayString bodies = rigidBodyNames();
  wxArrayString bodies2 = bodies;
  // Only the list of body 2 offers the ground, so body 1 has to be one of the rigid bodies.
  bodies2.Add("GROUND");
  nameCtrl = GUI_addTextRow(this, grid, "Name:", baseId_ + kAtName, 250);
  body1Choice = GUI_addChoiceRow(this, grid, "Body 1:", baseId_ + kAtBody1, bodies);
  body2Choice = GUI_addChoiceRow(this, grid, "Body 2:", baseId_ + kAtBody2, bodies2);
  // Line of sight is offered for the generic kind alone, since only that kind has a direction to
  // compute from the points.
  modeChoice =
      GUI_addChoiceRow(this, grid, "Mode:", baseId_ + kAtMode,
                       generic_ ? translated({"In-line-of-sight", "Space fixed", "Body fixed"})
                                : translated({"Space fixed", "Body fixed"}),
                       250);
  const int centred = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL;
  point1Ctrl = GUI_addTextRow(this, grid, k.point1Label, baseId_ + kAtPoint1, -1, centred);
  point2Ctrl = GUI_addTextRow(this, grid, k.point2Label, baseId_ + kAtPoint2, -1, centred);
  if (generic_) {
    directionCtrl = GUI_addTextRow(this, grid, "Direction:", baseId_ + kGenericDirection);
    expressionCtrl = GUI_addTextRow(this, grid, "Amplitude:", baseId_ + kGenericExpression, 250);
    auto* info = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Info:")),
                                      wxVERTICAL);
    top->Add(info, 0, wxEXPAND | wxALL, 5);
    auto* infoGrid = new wxFlexGridSizer(2, 0, 0);
    info->Add(infoGrid, 0, wxEXPAND | wxALL, 5);
    GUI_addLabel(this, infoGrid,
                 "The force vector acting on body 1, is computed by scaling the force \n"
                 "direction with the value of the expression!");
  } else {
    GUI_addLabel(this, grid, "Path to DLL:");
    dllPicker = newPicker(this, baseId_ + kDllPicker);
    GUI_addField(grid, dllPicker);
    // The box stands in place of a label for the picker after it, and BindControls lets it switch
    // that picker on and off.
    parameterFileBox =
        new wxCheckBox(this, baseId_ + kParameterFileBox, wxGetTranslation("Path to parameter:"));
    GUI_addField(grid, parameterFileBox);
    parameterFilePicker = newPicker(this, baseId_ + kParameterFilePicker);
    GUI_addField(grid, parameterFilePicker);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Number of measures:")), 0,
              wxEXPAND | wxALL, 5);
    // Without wxTE_PROCESS_ENTER the control would send no wxEVT_TEXT_ENTER, and the handler bound
    // to this field would not run.
    measureCountCtrl = new wxTextCtrl(this, baseId_ + kMeasureCount, wxEmptyString,
                                      wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    grid->Add(measureCountCtrl, 0, wxEXPAND | wxALL, 5);
    measureNamesCtrl = GUI_addTextRow(this, grid, "Measure names:", baseId_ + kMeasureNames);
  }
  GUI_addOkCancel(this, top);
}

void Force_AtPoints::BindControls() {
  // each control's event runs its check; the handlers need nothing of the event
  auto on = [this](const auto& type, int id, auto action) {
    // Bound on the dialog and filtered by identifier, which works because command events climb
    // from a control to its parent. The action is copied into the handler, as the parameter itself
    // ends with this call.
    Bind(
        type, [action](auto&) { action(); }, id);
  };
  on(wxEVT_TEXT_ENTER, baseId_ + kAtName, [this] { CheckForceName(); });
  on(wxEVT_CHOICE, baseId_ + kAtBody1, [this] { CheckBodies(true); });
  on(wxEVT_CHOICE, baseId_ + kAtBody2, [this] { CheckBodies(false); });
  on(wxEVT_TEXT_ENTER, baseId_ + kAtPoint1, [this] { CheckPoint(1); });
  on(wxEVT_TEXT_ENTER, baseId_ + kAtPoint2, [this] { CheckPoint(2); });
  on(wxEVT_CHOICE, baseId_ + kAtMode, [this] { CheckMode(); });
  if (generic_) {
    on(wxEVT_TEXT_ENTER, baseId_ + kGenericExpression, [this] { CheckExpression(); });
    on(wxEVT_TEXT_ENTER, baseId_ + kGenericDirection, [this] { CheckDirection(); });
  } else {
    on(wxEVT_FILEPICKER_CHANGED, baseId_ + kDllPicker,
       [this] { PathPicked(dllPicker, extSubRecord.path2dll); });
    on(wxEVT_FILEPICKER_CHANGED, baseId_ + kParameterFilePicker,
       [this] { PathPicked(parameterFilePicker, extSubRecord.path2par); });
    on(wxEVT_TEXT_ENTER, baseId_ + kMeasureCount, [this] { StoreMeasureCount(); });
    on(wxEVT_CHECKBOX, baseId_ + kParameterFileBox, [this] {
      extSubRecord.isPath2ParUsed = parameterFileBox->GetValue();
      parameterFilePicker->Enable(extSubRecord.isPath2ParUsed);
    });
    on(wxEVT_TEXT_ENTER, baseId_ + kMeasureNames, [this] { CheckMeasureNames(); });
  }
  // Neither button handler skips its event, so wxDialog's own handling of OK and Cancel does not
  // run: a refused OK leaves the dialog open, and an accepted one closes it through Finish.
  on(wxEVT_BUTTON, wxID_OK, [this] { OnOK(); });
  on(wxEVT_BUTTON, wxID_CANCEL, [this] { OnCancel(); });
}

void Force_AtPoints::CheckForceName() {
  // A reference into the record, so even a refused name is stored there. It goes no further,
  // because OnOK stops before Store and Cancel reads the element again or discards it.
  std::string& name = *shared_.name;
  name = GUI_blanksToUnderscores(GUI_fieldText(nameCtrl));
  // the external-subroutine force's field shows the name as taken, blanks as '_'
  if (!generic_) nameCtrl->ChangeValue(wxString::FromUTF8(name));
  DATABASE& db = *gDatabase;
  const bool found =
      generic_ ? GUI_findByName(db.genericForceHead, db.genericForceCursor, name) != nullptr
               : GUI_findByName(db.extSubForceHead, db.extSubForceCursor, name) != nullptr;
  // The lookup uses the name with its blanks replaced, so "my force" clashes with an existing
  // "my_force". Finding the name the dialog was opened with is no clash, as that is the element
  // being modified.
  GUI_ForceDialog::CheckName(nameCtrl, name, found && name != OpeningName(), kNameTaken);
}

void Force_AtPoints::CheckBodies(bool first) {
  const AtPointsKind& k = generic_ ? kGenericKind : kExtSubKind;
  CheckBodyPair(body1Choice, body2Choice, *shared_.body1, *shared_.body2, first,
                first ? k.body1Empty : k.body2Empty, !first || k.sameBodiesMessageOnBody1);
}

void Force_AtPoints::CheckPoint(int which) {
  checkPoint(numbers, which == 1 ? point1Ctrl : point2Ctrl,
             which == 1 ? shared_.point1 : shared_.point2, which, invalid);
}

// Stores the selected mode and tests it. For a generic force it also decides where the direction
// comes from: the two points in line of sight, the user's field otherwise. OnOK must therefore
// call it before CheckDirection.
void Force_AtPoints::CheckMode() {
  std::string& mode = *shared_.mode;
  mode = GUI_choiceText(modeChoice);
  if (!generic_) {
    if (mode != "Space fixed" && mode != "Body fixed") {
      GUI_fieldMessage("Choose the mode of the force", "Error!");
      invalid = true;
    }
    return;
  }
  // a generic force's direction follows the points in line of sight
  CheckPoint(1);
  // Both fields are read first, so that the direction follows what the user sees, even if Enter
  // was not pressed in them. A refused point sets invalid and leaves its earlier coordinates in
  // the record.
  CheckPoint(2);
  if (mode == "In-line-of-sight") {
    double d[3];
    // Points from the application point on body 1 to the one on body 2: (0, 0, 1) and (0, 0, 6)
    // give (0, 0, 5), which is scaled to (0, 0, 1).
    for (int i = 0; i < 3; ++i) d[i] = shared_.point2[i] - shared_.point1[i];
    if (isZero(d)) {
      GUI_fieldMessage(
          "In case of 'mode = In-line-of-sight' the two application points must be different",
          "Error!");
      invalid = true;
    } else {
      GUI_normalise(d);
    }
    // For coinciding points d is still zero here and is stored and shown as such, with invalid
    // already set.
    for (int i = 0; i < 3; ++i) genericRecord.direction[i] = d[i];
    numbers.Show(directionCtrl, d, 3, "%lf");
    directionCtrl->Disable();
  } else if (mode == "Space fixed" || mode == "Body fixed") {
    directionCtrl->Enable();
  } else {
    GUI_fieldMessage("Please select a mode!", "Database info:");
    invalid = true;
  }
  directionCtrl->Refresh();
}

void Force_AtPoints::CheckDirection() {
  double v[3];
  if (!numbers.Read(directionCtrl, v, 3)) {
    GUI_markField(directionCtrl, false);
    GUI_fieldMessage("Direction: Three double values are requested separated by a comma", "Error!");
    invalid = true;
    return;
  }
  // The zero test comes first and v is scaled in place, so a typed "0, 3, 4" is shown and stored
  // as 0, 0.6, 0.8. Unlike ReadDirection, this also scales again a direction the program wrote
  // itself.
  if (isZero(v) || !GUI_normalise(v)) {
    GUI_fieldMessage(
        "It is not possible to set the three double values of the direction vector to zero",
        "Error!");
    invalid = true;
    v[0] = v[1] = v[2] = 0;
  }
  numbers.Show(directionCtrl, v, 3, "%lf");
  GUI_markField(directionCtrl, true);
  for (int i = 0; i < 3; ++i) genericRecord.direction[i] = v[i];
}

// Only an empty text is refused. Any other passes without a look at its syntax, '%' included,
// which the example expression contains.
void Force_AtPoints::CheckExpression() {
  genericRecord.forceExpression = GUI_fieldText(expressionCtrl);
  if (genericRecord.forceExpression.empty()) {
    GUI_fieldMessage("Please define an expression!", "Database info:");
    GUI_markField(expressionCtrl, false);
    invalid = true;
  } else {
    GUI_markField(expressionCtrl, true);
  }
}

// The pickers report every keystroke in their text fields: a path is taken once it names a file.
void Force_AtPoints::PathPicked(wxFilePickerCtrl* picker, std::string& stored) {
  // Until the text names an existing file, the record keeps the path accepted last, and the user
  // can go on typing without a message.
  if (!wxFileName::FileExists(picker->GetPath())) return;
  const std::string path(picker->GetPath().utf8_str());
  if (GUI_isPlainText(path)) {
    stored = path;
    return;
  }
  GUI_fieldMessage(kUnwritablePath, "Error!");
  // Puts the last accepted path back, so that picker and record agree again after a refusal.
  picker->SetPath(wxString::FromUTF8(stored));
}

// Stores kMeasureSlots + 1 for every unusable count. CheckMeasureNames refuses lists longer than
// kMeasureSlots, so no list it accepts can match that number. The field turns yellow here only for
// a text that is no whole number or a negative one; a count that is too large is left to the names
// check.
void Force_AtPoints::StoreMeasureCount() {
  int count = -1;
  const bool read = GUI_readInteger(GUI_fieldText(measureCountCtrl), count);
  GUI_markField(measureCountCtrl, read && count >= 0);
  // a text that is no count, or one out of range, fails the measure-names check
  extSubRecord.numofmea =
      !read || count < 0 || count > static_cast<int>(ExtSubForceRecord::kMeasureSlots)
          ? ExtSubForceRecord::kMeasureSlots + 1
          : static_cast<unsigned>(count);
}

void Force_AtPoints::CheckMeasureNames() {
  // Reads the count anew, so the names are judged against the field as it stands and not against
  // the count last confirmed with Enter.
  StoreMeasureCount();
  const std::string text = GUI_fieldText(measureNamesCtrl);
  if (text.empty()) {
    GUI_fieldMessage("Insert measue names", "Error!");
    invalid = true;
  }
  const std::vector<std::string> names = GUI_splitNames(text);
  // The length needs its own test: kMeasureSlots + 1 names would equal the number stored for an
  // unusable count, and the copy at the end would then run past measureNames.
  const bool tooLong = names.size() > ExtSubForceRecord::kMeasureSlots;
  if (tooLong || names.size() != extSubRecord.numofmea) {
    GUI_markField(measureNamesCtrl, false);
    // Quotes the count as the user typed it, because numofmea may hold the substitute number by
    // now.
    GUI_fieldMessage(measureCountCtrl->GetValue() + " names are requested for Measure Names",
                     "Error!");
    invalid = true;
    return;
  }
  // An empty text has already been reported and has set invalid. This exit keeps it from the
  // checks below when its split happens to match the count.
  if (text.empty()) {
    GUI_markField(measureNamesCtrl, false);
    return;
  }
  // Every name is judged before the first is stored, so a refused list leaves the record's names
  // as they were.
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
  // Slots after the last name keep their old content; numofmea tells how many are in use.
  for (std::size_t i = 0; i < names.size(); ++i) extSubRecord.measureNames[i] = names[i];
}

void Force_AtPoints::OnOK() {
  // The checks only ever set this flag, so a refusal left over from an earlier edit would block OK
  // for good if it were not cleared here.
  invalid = false;
  if (generic_) {
    // every check in turn, up to the first refusal
    CheckForceName();
    if (!invalid) CheckBodies(true);
    if (!invalid) CheckBodies(false);
    if (!invalid) CheckPoint(1);
    if (!invalid) CheckPoint(2);
    // The order matters: the mode check may compute the direction from the points, and the
    // direction check then reads that result from its field.
    if (!invalid) CheckMode();
    if (!invalid) CheckDirection();
    if (!invalid) CheckExpression();
    if (invalid) return;
    Store(genericRecord, &DATABASE::AddGenericForce, &DATABASE::ModifyGenericForce);
    return;
  }
  CheckForceName();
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
  CheckMode();
  if (invalid) return;
  // a typed point is taken or refused, never dropped
  CheckPoint(1);
  if (invalid) return;
  CheckPoint(2);
  if (invalid) return;
  StoreMeasureCount();
  ExtSubForceRecord& r = extSubRecord;
  // From here on refusals are collected instead of ending the method: a missing DLL, a missing
  // parameter file and bad measure names can all be reported after one press of OK.
  if (r.path2dll.empty()) {
    GUI_fieldMessage("Please select a dll!", "Database info:");
    invalid = true;
  }
  r.isPath2ParUsed = parameterFileBox->GetValue();
  // The parameter file is required only while its box is ticked; otherwise a path may stay in the
  // record without being asked for.
  if (r.isPath2ParUsed && r.path2par.empty()) {
    GUI_fieldMessage("Please select a parameter file (*.txt)!", "Database info:");
    invalid = true;
  }
  CheckMeasureNames();
  if (invalid) return;
  Store(r, &DATABASE::AddExtSubForce, &DATABASE::ModifyExtSubForce);
}

void Force_AtPoints::OnCancel() {
  if (generic_)
    Revert(genericRecord, &DATABASE::GetGenericForce);
  else
    Revert(extSubRecord, &DATABASE::GetExtSubForce);
}

// ---- contact force ----

namespace {
// The identifiers run on from 10600 to 10623, below those of the other two force dialogs. The
// event table, FindWindow and NumberField all rely on them.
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

// The fields handled alike: shown by the constructor and read by OnOK. A further number needs an
// identifier, an entry here, a text row, a case in NumberField and a line in the event table. The
// entry kTransitionDepth must stay, because OnOK stores the transition mode when it reaches it.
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
  // Two bodies leave only one possible pair, so both are filled in, in list order. The count also
  // guarantees that head and next exist before their names are read; with any other number both
  // choices start empty.
  const bool two = db.CountElements().rigidBodies == 2;
  r.body1 = two ? db.rigidBodyHead->name : "";
  r.body2 = two ? db.rigidBodyHead->next->name : "";
  // selectText looks for exactly this wording among the entries that LayoutControls adds, so the
  // two places have to change together or the choice opens empty. The same holds for the
  // transition mode below.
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
  // In modify mode the element's stored values replace the defaults set above.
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
  // The number fields have no member pointers and are found by identifier. The cast relies on each
  // identifier in the list belonging to a text control.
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

  // The controls are children of the page and not of the dialog. Their command events climb
  // through page and notebook to the dialog, where the event table picks them up by identifier.
  auto* general = new wxPanel(notebook, kGeneralPage, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER);
  notebook->AddPage(general, wxGetTranslation("General Settings"), false);
  auto* generalBox = new wxBoxSizer(wxVERTICAL);
  general->SetSizer(generalBox);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  generalBox->Add(grid, 0, wxEXPAND | wxALL, 5);
  const wxArrayString bodies = rigidBodyNames();
  nameCtrl = GUI_addTextRow(general, grid, "Name:", kContactName, 250);
  // Both bodies choose from the rigid bodies alone; unlike in the other force dialog, the ground
  // is not added.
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
  // The variable is used again for the second page; the first grid stays alive because its page's
  // sizer owns it.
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

// Maps a control to its place in the record, for showing as well as for storing. Each identifier
// without a case of its own ends at the layer thickness of body 2, so a new number field without a
// case would overwrite that value.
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
  // The element being modified may keep its own name; only a match with another contact force
  // counts as taken.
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
// The task, the transition mode and the Jacobian box are stored without a test as soon as they
// change, and OnOK reads all three again.
void Force_Contact::OnTaskChoice(wxCommandEvent&) { record.task = GUI_choiceText(taskChoice); }
void Force_Contact::OnTransitionChoice(wxCommandEvent&) {
  record.modeOfDampingTransition = GUI_choiceText(transitionChoice);
}
void Force_Contact::OnJacobianCheck(wxCommandEvent&) {
  record.isNumericJacobiRequired = jacobianBox->GetValue();
}
void Force_Contact::OnNumberEnter(wxCommandEvent& event) { ReadNumber(event.GetId()); }

// A refused text turns its field yellow and leaves the number in the record as it was. No message
// is opened, so OnOK can go through all fields in one pass.
void Force_Contact::ReadNumber(int id) {
  auto* field = static_cast<wxTextCtrl*>(FindWindow(id));
  double value = 0;
  if (!numbers.ReadNumber(field, value)) {
    // nan or an overflow cannot be written into the model files
    GUI_markField(field, false);
    invalid = true;
    return;
  }
  // Writes the number back in the common form and remembers it exactly. A typed 2.5e-7 would read
  // 0.000000 with "%lf", so it is shown as 2.5e-07 instead.
  numbers.Show(field, &value, 1, "%lf");
  *NumberField(id) = value;
}

void Force_Contact::CheckSurface(int body) {
  wxFilePickerCtrl* picker = body == 1 ? surface1Picker : surface2Picker;
  std::string& stored = body == 1 ? record.path2ContactSurface1 : record.path2ContactSurface2;
  const wxString path = picker->GetPath();
  const std::string text(path.utf8_str());
  // The ending is searched for anywhere in the text and with its case, so "part.obj" passes and
  // "part.OBJ" does not. Whether the file exists is tested by the change handlers, not here.
  if (text.find(".obj") != std::string::npos && GUI_isPlainText(text)) {
    stored = text;
    return;
  }
  GUI_markField(picker, false);
  const wxString title = wxString::Format("Error while choosing OBJ Body %d:", body);
  // Two conditions can lead here; this test tells which one failed, and a wrong file type is named
  // before forbidden characters.
  if (text.find(".obj") == std::string::npos)
    GUI_fieldMessage("Only *.obj-Files are valid >>" + path + "<< !", title);
  else
    GUI_fieldMessage(kUnwritablePath, title);
  // The refused text gives way to the path accepted last, so the picker shows what the record
  // holds.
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
  // The handler ignores its event, so the button's event can stand in for the Enter key.
  OnNameEnter(event);
  if (invalid) return;
  CheckBodies(true);
  if (invalid) return;
  CheckBodies(false);
  if (invalid) return;
  // Choices and box are read again from the controls, so the record holds what is on screen when
  // OK is pressed.
  record.task = GUI_choiceText(taskChoice);
  record.isNumericJacobiRequired = jacobianBox->GetValue();
  CheckSurface(1);
  if (invalid) return;
  CheckSurface(2);
  if (invalid) return;
  // Unlike the checks above, this loop does not stop at the first refusal, so all unreadable
  // numbers turn yellow at once.
  for (int id : kContactNumbers) {
    if (id == kTransitionDepth) record.modeOfDampingTransition = GUI_choiceText(transitionChoice);
    ReadNumber(id);
  }
  // an unreadable number stops here rather than store a value the files cannot hold
  if (invalid) return;
  Store(record, &DATABASE::AddContactForce, &DATABASE::ModifyContactForce);
}

// In modify mode this undoes edits the handlers have already written into the record; in create
// mode it removes the marker.
void Force_Contact::OnCancel(wxCommandEvent&) { Revert(record, &DATABASE::GetContactForce); }
