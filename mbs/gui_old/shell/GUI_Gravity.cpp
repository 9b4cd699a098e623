#include "GUI_Gravity.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_View.h"

namespace {
constexpr int kVectorField = 12301;
constexpr int kEndField = 12302;

// Exactly two commas and three numbers that use up their pieces.
bool parseVector(const std::string& text, double v[3]) {
  if (std::count(text.begin(), text.end(), ',') != 2) return false;
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = i < 2 ? text.find(',', start) : text.size();
    const std::string piece = text.substr(start, comma - start);
    char* end = nullptr;
    v[i] = std::strtod(piece.c_str(), &end);
    if (end == piece.c_str() || piece.find_first_not_of(" \t", end - piece.c_str()) != std::string::npos)
      return false;
    start = comma + 1;
  }
  return true;
}
}  // namespace

Gravity::Gravity(wxWindow* parent) {
  for (int i = 0; i < 3; ++i) gravity[i] = gDatabase->gravityVector[i];
  endOfActivationPeriod = gDatabase->endOfActivationPeriod;
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, 12300, wxGetTranslation("Gravity"), wxDefaultPosition, wxSize(400, 300),
         wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
  SetName("gravityDialog");

  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxGetTranslation("Gravity:")),
                                   wxVERTICAL);
  top->Add(box, 0, wxEXPAND | wxALL, 5);
  auto* vectorGrid = new wxFlexGridSizer(2, 0, 0);
  vectorGrid->AddGrowableCol(1);
  box->Add(vectorGrid, 0, wxEXPAND | wxALL, 5);
  vectorGrid->Add(new wxStaticText(this, 5105, wxGetTranslation("vector:")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
  vectorField = new wxTextCtrl(this, kVectorField, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER);
  vectorGrid->Add(vectorField, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* endGrid = new wxFlexGridSizer(2, 0, 0);
  box->Add(endGrid, 0, wxEXPAND | wxALL, 5);
  endGrid->Add(new wxStaticText(this, 5105, wxGetTranslation("End of Activation Period:")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 5);
  endField = new wxTextCtrl(this, kEndField, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_PROCESS_ENTER);
  endGrid->Add(endField, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

  vectorField->SetValue(wxString::Format("%.3lf, %.3lf, %.3lf", gravity[0], gravity[1], gravity[2]));
  endField->SetValue(wxString::Format("%lf", endOfActivationPeriod));
  for (int i = 0; i < 3; ++i) gDatabase->gravityVector[i] = gravity[i];
  gDatabase->endOfActivationPeriod = endOfActivationPeriod;
  gDatabase->UpdateBoundingGeometry();

  Bind(wxEVT_TEXT_ENTER, &Gravity::OnVectorEnter, this, kVectorField);
  Bind(wxEVT_TEXT_ENTER, &Gravity::OnEndEnter, this, kEndField);
  Bind(wxEVT_BUTTON, &Gravity::OnOK, this, wxID_OK);
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

bool Gravity::CheckVector() {
  double v[3];
  if (!parseVector(std::string(vectorField->GetValue().utf8_str()), v)) {
    vectorField->SetBackgroundColour(wxColour("YELLOW"));
    vectorField->Refresh();
    invalidInput = true;
    return false;
  }
  for (int i = 0; i < 3; ++i) gravity[i] = v[i];
  vectorField->SetValue(wxString::Format("%.3lf, %.3lf, %.3lf", v[0], v[1], v[2]));
  vectorField->SetBackgroundColour(wxColour("WHITE"));
  vectorField->Refresh();
  invalidInput = false;
  if (gView != nullptr) {
    gView->ShowGravityArrow(gravity);
    gView->Render();
  }
  return true;
}

void Gravity::OnVectorEnter(wxCommandEvent&) { CheckVector(); }

void Gravity::OnEndEnter(wxCommandEvent&) {
  const std::string text(endField->GetValue().utf8_str());
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || value <= 0) {
    GUI_showMessage(nullptr, "Only values larger than zero are allowed!", "Database info:",
                    wxOK | wxICON_WARNING);
    value = 0;
  }
  endOfActivationPeriod = value;
  endField->SetValue(wxString::Format("%lf", value));
}

void Gravity::OnOK(wxCommandEvent&) {
  if (!CheckVector()) return;
  for (int i = 0; i < 3; ++i) gDatabase->gravityVector[i] = gravity[i];
  gDatabase->endOfActivationPeriod = endOfActivationPeriod;
  EndModal(wxID_OK);
}
