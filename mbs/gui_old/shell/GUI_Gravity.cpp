/*
 * Edits gravity in member copies taken from gDatabase on construction and written back only by
 * OnOK. Enter in a field runs that field's check, which updates the copy and rewrites the text.
 * The vector check reports a refusal through `invalid`, so OnOK clears the flag, runs the check
 * again and stays open when it is set. gDatabase must exist before a dialog is constructed, while
 * gView may be null.
 */
#include "GUI_Gravity.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "DATABASE.h"
#include "GUI_FieldValidation.h"
#include "GUI_Globals.h"
#include "GUI_View.h"

namespace {
constexpr int kDialog = 12300;
constexpr int kVectorField = 12301;
constexpr int kActivationField = 12302;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(Gravity, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Gravity, wxDialog)
  EVT_TEXT_ENTER(kVectorField, Gravity::ValidateVector)
  EVT_TEXT_ENTER(kActivationField, Gravity::ValidateActivationEnd)
  EVT_BUTTON(wxID_OK, Gravity::OnOK)
  EVT_CLOSE(Gravity::OnClose)
wxEND_EVENT_TABLE()
    // clang-format on

    Gravity::Gravity() {
  for (int i = 0; i < 3; ++i) gravityVector[i] = gDatabase->gravityVector[i];
  activationEnd = gDatabase->endOfActivationPeriod;
}

// The delegated constructor fills the working copy first, because the fields are formatted from it
// further down. It creates no window, so Create has to come before any child control.
Gravity::Gravity(wxWindow* parent) : Gravity() {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kDialog, wxGetTranslation("Gravity"), wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
  SetName("gravityDialog");

  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Gravity:")),
                                   wxVERTICAL);
  top->Add(box, 0, wxEXPAND | wxALL, 5);
  auto addRow = [&](const char* label, int id, bool growing) {
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    if (growing) grid->AddGrowableCol(1);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, wxGetTranslation(label)), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* field = new wxTextCtrl(box->GetStaticBox(), id, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_PROCESS_ENTER);
    grid->Add(field, 1, wxEXPAND | wxALL, 5);
    return field;
  };
  vectorField = addRow("vector:", kVectorField, true);
  activationField = addRow("End of Activation Period:", kActivationField, false);
  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

  // Three decimals are also what OK reads back: a model value of 9.80665 shows as 9.807, and OK
  // stores 9.807 even without an edit.
  vectorField->ChangeValue(wxString::Format("%.3lf, %.3lf, %.3lf", gravityVector[0],
                                            gravityVector[1], gravityVector[2]));
  activationField->ChangeValue(wxString::Format("%lf", activationEnd));
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

void Gravity::ValidateVector(wxCommandEvent&) {
  double v[3];
  // A refused text leaves gravityVector at the last accepted values and stays in the field for
  // correction.
  if (!GUI_readNumbers(GUI_fieldText(vectorField), 3, v)) {
    invalid = true;
    GUI_markField(vectorField, false);
    return;
  }
  // the shown text is the value: what OK stores reads back from it
  const wxString shown = wxString::Format("%.3lf, %.3lf, %.3lf", v[0], v[1], v[2]);
  GUI_readNumbers(std::string(shown.utf8_str()), 3, v);
  for (int i = 0; i < 3; ++i) gravityVector[i] = v[i];
  vectorField->ChangeValue(shown);
  GUI_markField(vectorField, true);
  // The arrow previews the working copy; the database still holds the old vector until OK.
  if (gView != nullptr) {
    gView->ShowGravityArrow(gravityVector);
    gView->Render();
  }
}

// Unlike the vector check this leaves `invalid` alone, so a refused value becomes 0 and does not
// hold the dialog open.
void Gravity::ValidateActivationEnd(wxCommandEvent&) {
  double value = 0;
  if (!GUI_readNumber(GUI_fieldText(activationField), value) || value <= 0) {
    GUI_fieldMessage("Only values larger than zero are allowed!", "Database info:");
    value = 0;
  }
  activationEnd = value;
  activationField->ChangeValue(wxString::Format("%lf", value));
  activationField->Refresh();
}

void Gravity::OnOK(wxCommandEvent& event) {
  // An earlier refusal by Enter may have left the flag set; without the reset a corrected vector
  // could never be accepted.
  invalid = false;
  ValidateVector(event);
  if (invalid) return;
  for (int i = 0; i < 3; ++i) gDatabase->gravityVector[i] = gravityVector[i];
  gDatabase->endOfActivationPeriod = activationEnd;
  EndModal(wxID_OK);
}

void Gravity::OnClose(wxCloseEvent& event) {
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  OnOK(ok);
  // OnOK has already ended the dialog when the vector was accepted. A close that cannot be vetoed
  // goes through even with a refused one.
  if (invalid && event.CanVeto()) event.Veto();
}
