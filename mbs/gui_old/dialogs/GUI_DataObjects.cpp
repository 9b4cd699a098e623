/*
 * Runs the parameter and spline dialogs, moving values between the input fields, a working record
 * and gDatabase. A constructor fills the record from the database, or with defaults for an empty
 * name, and shows it. Enter in a field runs its check, which keeps an accepted value in the record
 * and otherwise raises `invalid`; a chosen path is judged at once. OK lowers the flag, runs the
 * checks in order and stores the record only when they pass, while Cancel stores nothing. Either
 * way the dialog ends first and the model tree is told afterwards.
 */
#include "GUI_DataObjects.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "DATABASE.h"
#include "GUI_DialogLayout.h"
#include "GUI_DialogRules.h"
#include "GUI_Globals.h"
#include "GUI_TreeCtrl.h"

namespace {
enum { kParamDialog = 10300, kParamName, kParamValue };
enum { kSplineDialog = 10400, kSplineName, kSplinePath, kHeaderLines, kColumnX, kColumnY };
}  // namespace

// Without a model tree there is nothing to unlock, so a null pointer makes this a no-op.
void GUI_elementDialogEnded() {
  if (gModelTree != nullptr) gModelTree->ElementDialogEnded();
}

// ---- parameter ----

wxIMPLEMENT_DYNAMIC_CLASS(Data_Object_Param, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Data_Object_Param, wxDialog)
  EVT_TEXT_ENTER(kParamName, Data_Object_Param::OnNameEnter)
  EVT_TEXT_ENTER(kParamValue, Data_Object_Param::OnValueEnter)
  EVT_BUTTON(wxID_OK, Data_Object_Param::OnOK)
  EVT_BUTTON(wxID_CANCEL, Data_Object_Param::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Data_Object_Param::Data_Object_Param(wxWindow* parent, const wxString& name)
    : createMode(name.empty()), originalName(name) {
  // Keeps command events of the fields from travelling on to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kParamDialog, wxGetTranslation("Parameter"), wxDefaultPosition, wxSize(400, 300),
         kElementDialogStyle);
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  nameCtrl = GUI_addTextRow(this, grid, "Name:", kParamName, 250);
  valueCtrl = GUI_addTextRow(this, grid, "Value:", kParamValue);
  GUI_addOkCancel(this, top);

  DATABASE& db = *gDatabase;
  if (createMode) {
    // The number is only a suggestion: a count of 3 proposes "new_param_3" even if that name is
    // taken, and CheckName settles the matter on OK.
    record.name =
        std::string(wxString::Format("new_param_%d", db.CountElements().parameters).utf8_str());
    record.initialValue = 0.0;
  } else {
    db.GetParameter(std::string(name.utf8_str()), record);
  }
  nameCtrl->ChangeValue(wxString::FromUTF8(record.name));
  numbers.Show(valueCtrl, &record.initialValue, 1, "%lf");
  // Fits the window to its rows, so it follows the last control and the filling of the fields;
  // centring then works with the final size.
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

// Only ever raises `invalid`, so a caller that wants a fresh verdict must clear the flag first.
// The lookup also moves the database's parameterCursor, so this must not run inside a walk that
// uses it.
void Data_Object_Param::CheckName() {
  const std::string opening(originalName.utf8_str());
  DATABASE& db = *gDatabase;
  if (!GUI_validateName(nameCtrl, record.name, [&](const std::string& n) -> wxString {
        // A dialog opened on "k1" may keep "k1", though the search finds it, but not take an
        // existing "k2". In create mode the opening name is empty, so it excuses no typed name.
        if (GUI_findByName(db.parameterHead, db.parameterCursor, n) != nullptr && n != opening)
          return "Param name is already used in pDatabase!";
        return wxString();
      }))
    invalid = true;
}

// Reads into a local first, so a refused text leaves record.initialValue at its last accepted
// number.
void Data_Object_Param::CheckValue() {
  double value = 0;
  // The comma test short-circuits: "1,5" is refused without reaching Read.
  const bool ok =
      GUI_fieldText(valueCtrl).find(',') == std::string::npos && numbers.Read(valueCtrl, &value, 1);
  if (ok) {
    // Rewrites the field in the same format the constructor used, so the user sees the number that
    // was taken.
    numbers.Show(valueCtrl, &value, 1, "%lf");
    record.initialValue = value;
  } else {
    invalid = true;
  }
  GUI_markField(valueCtrl, ok);
}

void Data_Object_Param::OnNameEnter(wxCommandEvent&) { CheckName(); }
void Data_Object_Param::OnValueEnter(wxCommandEvent&) { CheckValue(); }

// Checks name before value and returns at the first failure with the dialog still open, so the
// message fits the field that was refused.
void Data_Object_Param::OnOK(wxCommandEvent&) {
  // An earlier Enter may have left the flag raised, and the checks never lower it; without this
  // reset a corrected field could not be confirmed.
  invalid = false;
  CheckName();
  if (invalid) {
    GUI_fieldMessage("Set a name which is not already used!", "Database info:");
    return;
  }
  CheckValue();
  if (invalid) {
    GUI_fieldMessage("Set initial value for the parameter!", "Database info:");
    return;
  }
  DATABASE& db = *gDatabase;
  if (createMode) {
    db.AddParameter(record);
  } else if (ParameterRecord* stored = GUI_findByName(db.parameterHead, db.parameterCursor,
                                                      std::string(originalName.utf8_str()))) {
    // Found by the opening name, since record.name may already hold a new one. The fields are
    // copied singly because assigning the whole record would also overwrite the stored `next` link
    // and break the list.
    stored->name = record.name;
    stored->initialValue = record.initialValue;
    // The record was changed in place, not through a database call, so the tree is updated here
    // with both the old and the new name.
    if (gModelTree != nullptr) {
      gModelTree->Upsert(StudioElementKind::Parameter, std::string(originalName.utf8_str()),
                         record.name);
      gModelTree->UpdateTreeCounts();
    }
  }
  EndDialog(wxID_OK);
  GUI_elementDialogEnded();
}

// The edits live in the dialog's own record, so dropping them needs no undo; the tree still has to
// be told that the dialog is gone.
void Data_Object_Param::OnCancel(wxCommandEvent&) {
  EndDialog(wxID_CANCEL);
  GUI_elementDialogEnded();
}

// ---- spline ----

wxIMPLEMENT_DYNAMIC_CLASS(Data_Object_Spline, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Data_Object_Spline, wxDialog)
  EVT_TEXT_ENTER(kSplineName, Data_Object_Spline::OnNameEnter)
  EVT_FILEPICKER_CHANGED(kSplinePath, Data_Object_Spline::OnPathChanged)
  EVT_TEXT_ENTER(kHeaderLines, Data_Object_Spline::OnHeaderLinesEnter)
  EVT_TEXT_ENTER(kColumnX, Data_Object_Spline::OnColumnXEnter)
  EVT_TEXT_ENTER(kColumnY, Data_Object_Spline::OnColumnYEnter)
  EVT_BUTTON(wxID_OK, Data_Object_Spline::OnOK)
  EVT_BUTTON(wxID_CANCEL, Data_Object_Spline::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Data_Object_Spline::Data_Object_Spline(wxWindow* parent, const wxString& name)
    : createMode(name.empty()), originalName(name) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kSplineDialog, wxGetTranslation("Spline"), wxDefaultPosition, wxSize(400, 300),
         kElementDialogStyle);
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  top->Add(grid, 0, wxEXPAND | wxALL, 5);
  nameCtrl = GUI_addTextRow(this, grid, "Name:", kSplineName, 250);
  GUI_addLabel(this, grid, "Path to file:");
  // The text field lets a path be typed as well as browsed for, which is why OnPathChanged tests
  // for the file itself.
  pathPicker = new wxFilePickerCtrl(this, kSplinePath, wxEmptyString, wxEmptyString, wxEmptyString,
                                    wxDefaultPosition, wxDefaultSize,
                                    wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
  GUI_addField(grid, pathPicker);
  headerLinesCtrl = GUI_addTextRow(this, grid, "Number of header lines:", kHeaderLines);
  columnXCtrl = GUI_addTextRow(this, grid, "Column index X-data (one-based):", kColumnX);
  columnYCtrl = GUI_addTextRow(this, grid, "Column index Y-data (one-based):", kColumnY);
  GUI_addOkCancel(this, top);

  DATABASE& db = *gDatabase;
  if (createMode) {
    record.name =
        std::string(wxString::Format("new_spline_%d", db.CountElements().splines).utf8_str());
    record.pathToSplineData.clear();
    // Defaults for a file without header lines, with X in the first column and Y in the second.
    record.numberOfHeaderLines = 0;
    record.columnXData = 1;
    record.columnYData = 2;
  } else {
    db.GetSpline(std::string(name.utf8_str()), record);
  }
  nameCtrl->ChangeValue(wxString::FromUTF8(record.name));
  pathPicker->SetPath(wxString::FromUTF8(record.pathToSplineData));
  headerLinesCtrl->ChangeValue(wxString::Format("%u", record.numberOfHeaderLines));
  columnXCtrl->ChangeValue(wxString::Format("%u", record.columnXData));
  columnYCtrl->ChangeValue(wxString::Format("%u", record.columnYData));
  // Needs all rows in place, since the window takes its size from them.
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

// Follows the parameter dialog's rule on the spline list: the opening name stays allowed, another
// spline's name raises `invalid`. It moves splineCursor on the way.
void Data_Object_Spline::CheckName() {
  const std::string opening(originalName.utf8_str());
  DATABASE& db = *gDatabase;
  if (!GUI_validateName(nameCtrl, record.name, [&](const std::string& n) -> wxString {
        if (GUI_findByName(db.splineHead, db.splineCursor, n) != nullptr && n != opening)
          return "Spline name is already used in pDatabase!";
        return wxString();
      }))
    invalid = true;
}

// Serves all three number fields: the minimum is 0 for header lines and 1 for the one-based
// columns. A typed "+07" is accepted, stored as 7 and shown as "7"; a "0" for a column is refused
// and the record keeps its former index.
void Data_Object_Spline::CheckCount(wxTextCtrl* field, unsigned& target, unsigned minimum) {
  unsigned value = 0;
  const bool ok = GUI_readCount(GUI_fieldText(field), value) && value >= minimum;
  if (ok) {
    field->ChangeValue(wxString::Format("%u", value));
    target = value;
  } else {
    invalid = true;
  }
  GUI_markField(field, ok);
}

void Data_Object_Spline::OnNameEnter(wxCommandEvent&) { CheckName(); }
void Data_Object_Spline::OnHeaderLinesEnter(wxCommandEvent&) {
  CheckCount(headerLinesCtrl, record.numberOfHeaderLines, 0);
}
void Data_Object_Spline::OnColumnXEnter(wxCommandEvent&) {
  CheckCount(columnXCtrl, record.columnXData, 1);
}
void Data_Object_Spline::OnColumnYEnter(wxCommandEvent&) {
  CheckCount(columnYCtrl, record.columnYData, 1);
}

// Either takes the picker's path into the record or refuses it with a message; it does not touch
// `invalid`, so a refused path leaves the former one in force.
void Data_Object_Spline::OnPathChanged(wxFileDirPickerEvent&) {
  const wxString path = pathPicker->GetPath();
  // the picker reports every keystroke in its text field: a path is judged once it names a file
  if (!wxFileName::FileExists(path)) return;
  const std::string text(path.utf8_str());
  if (text.find(".txt") != std::string::npos && GUI_isPlainText(text)) {
    record.pathToSplineData = text;
    return;
  }
  GUI_markField(pathPicker, false);
  if (text.find(".txt") == std::string::npos)
    GUI_fieldMessage("Only *.txt-Files are valid >>" + path + "<< !",
                     "Error while choosing txt-file:");
  else
    GUI_fieldMessage("A path must not contain \"%\" or control characters!",
                     "Error while choosing txt-file:");
  // Brings the picker back in line with the record, which still holds the last accepted path.
  pathPicker->SetPath(wxString::FromUTF8(record.pathToSplineData));
}

// Reuses the Enter handlers as checks. The table's order decides which message appears when
// several fields are wrong, because the loop returns at the first failure. Values accepted before
// that stay in the working record, not in the database.
void Data_Object_Spline::OnOK(wxCommandEvent&) {
  invalid = false;
  struct Step {
    void (Data_Object_Spline::*check)(wxCommandEvent&);
    const char* message;
  };
  const Step steps[] = {
      {&Data_Object_Spline::OnNameEnter, "Set a name which is not already used!"},
      {&Data_Object_Spline::OnHeaderLinesEnter, "Set number of header lines in txt-file!"},
      {&Data_Object_Spline::OnColumnXEnter, "Set X-Data column index in txt-file!"},
      {&Data_Object_Spline::OnColumnYEnter, "Set Y-Data column index in txt-file!"}};
  // The handlers ignore their event, so one empty event serves them all.
  wxCommandEvent none;
  for (const Step& step : steps) {
    (this->*step.check)(none);
    if (invalid) {
      GUI_fieldMessage(step.message, "Database info:");
      return;
    }
  }
  // The path has no step in the table: OnPathChanged judged it when it was chosen, so only a
  // missing one is left to catch.
  if (record.pathToSplineData.empty()) {
    GUI_fieldMessage("Please select a txt-file!", "Database info:");
    return;
  }
  // An existing spline is addressed by its opening name, because record.name may hold the new one.
  if (createMode)
    gDatabase->AddSpline(record);
  else
    gDatabase->ModifySpline(std::string(originalName.utf8_str()), record);
  EndDialog(wxID_OK);
  GUI_elementDialogEnded();
}

void Data_Object_Spline::OnCancel(wxCommandEvent&) {
  EndDialog(wxID_CANCEL);
  GUI_elementDialogEnded();
}
