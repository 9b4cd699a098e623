/*
 * Creates or edits a tire force: a name, a rotating body, a parameter file and a length unit. All
 * entries go into the member record, and the database is written only in OnOK, so Cancel has no
 * values to restore. The handlers for single fields serve both the events and OnOK, which runs
 * them in order and stops at the first refusal. The file path has its own check, reached from
 * browsing, Enter, leaving the field and OK, and it compares with the last accepted path to avoid
 * repeated messages.
 */
#include "ForceTire.h"

#include <wx/choice.h>
#include <wx/filepicker.h>

#include <string>

#include "DATABASE.h"
#include "GUI_DialogLayout.h"
#include "GUI_ElementLists.h"
#include "GUI_Globals.h"
#include "GUI_TreeCtrl.h"

namespace {
// The numbers follow one another from 10900; the event table refers to the controls by them.
enum { kDialog = 10900, kName, kBody, kParameterFile, kUnit };
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ForceTire, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ForceTire, wxDialog)
  EVT_TEXT_ENTER(kName, ForceTire::ValidateName)
  EVT_CHOICE(kBody, ForceTire::ValidateBody1)
  EVT_FILEPICKER_CHANGED(kParameterFile, ForceTire::OnParameterFileChanged)
  EVT_CHOICE(kUnit, ForceTire::OnUnitChoice)
  EVT_BUTTON(wxID_OK, ForceTire::OnOK)
  EVT_BUTTON(wxID_CANCEL, ForceTire::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    ForceTire::ForceTire(wxWindow* parent, const wxString& name)
    : GUI_ForceDialog(name) {
  Create(parent, kDialog, wxGetTranslation("Tire Force"), wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  nameCtrl = GUI_addTextRow(this, grid, "Name:", kName);
  bodyChoice = GUI_addChoiceRow(this, grid, "Rotating Body:", kBody, GUI_rigidBodyNames());
  GUI_addLabel(this, grid, "Path to Parameter-File:");
  parameterPicker = new wxFilePickerCtrl(this, kParameterFile, wxEmptyString, wxEmptyString,
                                         wxEmptyString, wxDefaultPosition, wxSize(300, -1),
                                         wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
  GUI_addField(grid, parameterPicker);
  wxArrayString units;
  units.Add(wxGetTranslation("millimeter"));
  units.Add(wxGetTranslation("meter"));
  unitChoice = GUI_addChoiceRow(this, grid, "Length unit in Talvero:", kUnit, units);
  unitChoice->SetSelection(0);
  GUI_addOkCancel(this, top);
  // typing only edits the path; it is checked on Enter, on leaving the field and at OK
  if (wxTextCtrl* text = parameterPicker->GetTextCtrl()) {
    // The picker creates its text control itself, so the style can only be added afterwards; it is
    // needed for the Enter event bound below.
    text->SetWindowStyleFlag(text->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
    text->Bind(wxEVT_TEXT_ENTER, &ForceTire::OnParameterFileEnter, this);
    text->Bind(wxEVT_KILL_FOCUS, &ForceTire::OnParameterFileLeft, this);
  }

  DATABASE& db = *gDatabase;
  if (createMode) {
    // The suffix is the current number of tire forces, so the fourth one is proposed as
    // new_force_tire_3. Whether that name is free is checked at OK.
    record.name = std::string(
        wxString::Format("new_force_tire_%d", db.CountElements().tireForces).utf8_str());
    record.body1.clear();
    record.path2par.clear();
    record.unit = "millimeter";
    record.markerActor = NewMarker();
  } else {
    // Fills the dialog's own record from the stored force; edits stay in it until OK.
    db.GetTireForce(OpeningName(), record);
  }
  nameCtrl->ChangeValue(wxString::FromUTF8(record.name));
  GUI_selectEntry(bodyChoice, record.body1, true);
  GUI_selectEntry(unitChoice, record.unit, true);
  parameterPicker->SetPath(wxString::FromUTF8(record.path2par));
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

// Writes the converted name back to the field, so the user sees exactly what will be stored.
void ForceTire::ValidateName(wxCommandEvent&) {
  record.name = GUI_blanksToUnderscores(GUI_fieldText(nameCtrl));
  nameCtrl->ChangeValue(wxString::FromUTF8(record.name));
  DATABASE& db = *gDatabase;
  // A name found in the list is no clash if it is the one the dialog was opened with, which lets
  // an edited force keep its name.
  const bool taken = GUI_findByName(db.tireForceHead, db.tireForceCursor, record.name) &&
                     record.name != OpeningName();
  CheckName(nameCtrl, record.name, taken);
}

void ForceTire::ValidateBody1(wxCommandEvent&) {
  record.body1 = GUI_choiceText(bodyChoice);
  GUI_markField(bodyChoice, !record.body1.empty());
  if (record.body1.empty()) invalid = true;
}

// Returns false only after a refusal it has already reported. An unchanged path passes at once,
// and that includes the empty path of a new force, which is why OnOK tests for an empty path
// separately.
bool ForceTire::CheckParameterFile() {
  // the picker keeps only paths of existing files; the typed text is what the user sees
  wxTextCtrl* field = parameterPicker->GetTextCtrl();
  const wxString path = field != nullptr ? field->GetValue() : parameterPicker->GetPath();
  const std::string text(path.utf8_str());
  if (text == record.path2par) return true;
  wxString refusal;
  if (text.find(".tir") == std::string::npos)
    refusal = wxString::Format("Only *.tir-Files are valid >>%s<< !", path);
  else if (!GUI_isPlainText(text))
    refusal = "A path must not contain \"%\" or control characters!";
  if (!refusal.empty()) {
    GUI_markField(parameterPicker, false);
    GUI_markField(field, false);
    GUI_fieldMessage(refusal, "Error while choosing parameter-file:");
    // Both the picker and its text go back to the last accepted path. The text then equals the
    // record again, so the next check passes without another message.
    parameterPicker->SetPath(wxString::FromUTF8(record.path2par));
    if (field != nullptr) field->ChangeValue(wxString::FromUTF8(record.path2par));
    return false;
  }
  record.path2par = text;
  GUI_markField(parameterPicker, true);
  GUI_markField(field, true);
  return true;
}

void ForceTire::OnParameterFileChanged(wxFileDirPickerEvent&) {
  // a keystroke in the text field also reports a change: only a browsed path is checked here
  wxTextCtrl* field = parameterPicker->GetTextCtrl();
  if (field == nullptr || !field->HasFocus()) CheckParameterFile();
}

void ForceTire::OnParameterFileEnter(wxCommandEvent&) { CheckParameterFile(); }

void ForceTire::OnParameterFileLeft(wxFocusEvent& event) {
  // Lets the text control carry out its own handling of the focus change.
  event.Skip();
  // a message box of its own takes the focus; the check is not repeated then
  CallAfter([this] {
    // If the dialog was closed before this queued call runs, there is nothing left to check.
    if (IsShown()) CheckParameterFile();
  });
}

void ForceTire::OnUnitChoice(wxCommandEvent&) { record.unit = GUI_choiceText(unitChoice); }

void ForceTire::OnOK(wxCommandEvent& event) {
  // ValidateBody1 only raises this flag, so a failure from an earlier event would otherwise block
  // OK for good.
  invalid = false;
  ValidateName(event);
  if (invalid) {
    GUI_fieldMessage("Set a name which is not already used!", "Database info:");
    return;
  }
  ValidateBody1(event);
  if (invalid) {
    GUI_fieldMessage("Please select body 1!", "Database info:");
    return;
  }
  // No message is needed here, since the check has shown its own.
  if (!CheckParameterFile()) return;
  if (record.path2par.empty()) {
    GUI_fieldMessage("Please select a tire parameter file!", "Database info:");
    return;
  }
  DATABASE& db = *gDatabase;
  if (createMode) {
    db.AddTireForce(record);
    // Called only after the database has been given the record; Cancel takes the Dropped() path
    // instead.
    Handed();
  } else if (TireForceRecord* found =
                 GUI_findByName(db.tireForceHead, db.tireForceCursor, OpeningName())) {
    // The entry was looked up by its opening name, which it carries until this line. Copying
    // member by member leaves everything else in the stored entry as it is.
    found->name = record.name;
    found->body1 = record.body1;
    found->path2par = record.path2par;
    found->unit = record.unit;
    found->markerActor = record.markerActor;
    if (gModelTree != nullptr)
      gModelTree->Upsert(StudioElementKind::TireForce, OpeningName(), record.name);
  }
  Finish(wxID_OK);
}

// Only a new force needs clean-up, as its marker was made when the dialog opened; a stored force
// has not been touched.
void ForceTire::OnCancel(wxCommandEvent&) {
  if (createMode) Dropped();
  Finish(wxID_CANCEL);
}
