/*
 * Turns a type choice and up to three size fields into a geometry text and keeps the owner's
 * picker and preview in step with it. The constructor builds the controls, saves the picker's
 * text, pre-fills the fields from it and then writes the first composed text. After that, a new
 * type, Enter in a size field and OK go through UpdateGeometry, which sets the picker before
 * asking the owner to reload. Cancel returns to the saved text, so that must be taken before the
 * first UpdateGeometry.
 */
#include "SimpleGeometry.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>

#include "GUI_FieldValidation.h"
#include "RigidBody.h"

namespace {

enum {
  ID_Dialog = 11600,
  ID_Type = 11601,
  ID_Diameter = 11602,
  ID_Length = 11603,
  ID_Width = 11604,
  ID_Height = 11605,
};

// The position in this list is the type number: the rows in PreFill and the enabling rules and
// switch in UpdateGeometry rely on 0 to 3 in this order. These names are translated for display,
// while the geometry text uses fixed English words.
const char* const kTypes[] = {"Sphere", "Cylinder", "Cone", "Box"};

// The number of an enabled size field; a text that is not a number above 0 marks the field.
bool fieldNumber(wxTextCtrl* field, double& value) {
  // A disabled field passes unread, so leftover text in it cannot block the shape, and value keeps
  // the caller's default.
  const bool ok = !field->IsEnabled() || (GUI_readNumber(GUI_fieldText(field), value) && value > 0);
  GUI_markField(field, ok);
  return ok;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SimpleGeometry, wxDialog)
  EVT_CHOICE(ID_Type, SimpleGeometry::OnChange)
  EVT_TEXT_ENTER(ID_Diameter, SimpleGeometry::OnChange)
  EVT_TEXT_ENTER(ID_Length, SimpleGeometry::OnChange)
  EVT_TEXT_ENTER(ID_Width, SimpleGeometry::OnChange)
  EVT_TEXT_ENTER(ID_Height, SimpleGeometry::OnChange)
  EVT_BUTTON(wxID_OK, SimpleGeometry::OnOK)
  EVT_BUTTON(wxID_CANCEL, SimpleGeometry::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    SimpleGeometry::SimpleGeometry(RigidBody* owner, wxFilePickerCtrl* geometryPicker)
    : m_geometryPicker(geometryPicker), m_owner(owner) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(owner, ID_Dialog, wxGetTranslation("Simple Geometry"), wxDefaultPosition, wxSize(400, 300),
         wxCAPTION | wxRESIZE_BORDER);
  SetName("simpleGeometryDialog");

  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  auto label = [&](const char* text) {
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text)), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
  };
  label("Type:");
  wxArrayString types;
  for (const char* type : kTypes) types.Add(wxGetTranslation(type));
  m_typeChoice = new wxChoice(this, ID_Type, wxDefaultPosition, wxDefaultSize, types);
  m_typeChoice->SetSelection(0);
  grid->Add(m_typeChoice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto field = [&](const char* text, int id) {
    label(text);
    // Without wxTE_PROCESS_ENTER the control sends no EVT_TEXT_ENTER, and Enter would not update
    // the preview.
    auto* t = new wxTextCtrl(this, id, "1.0", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    grid->Add(t, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return t;
  };
  m_diameterText = field("Diameter:", ID_Diameter);
  m_lengthText = field("Length (x):", ID_Length);
  m_widthText = field("Width (y):", ID_Width);
  m_heightText = field("Height (z):", ID_Height);
  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  top->SetSizeHints(this);
  CentreOnParent(wxBOTH);

  m_savedGeometryText = m_geometryPicker->GetPath();
  PreFill(std::string(m_savedGeometryText.utf8_str()));
  UpdateGeometry();
}

void SimpleGeometry::PreFill(const std::string& text) {
  // a mesh path or another text keeps the defaults
  double numbers[3];
  int count = 0;
  const GUI_Shape shape = GUI_readShape(text, numbers, count);
  if (shape == GUI_Shape::None) return;
  // sphere: diameter; cylinder: diameter, width; cone: diameter, length; box: the three edges
  wxTextCtrl* const targets[4][3] = {{m_diameterText, nullptr, nullptr},
                                     {m_diameterText, m_widthText, nullptr},
                                     {m_diameterText, m_lengthText, nullptr},
                                     {m_lengthText, m_widthText, m_heightText}};
  // Subtracting 1 gives both the row above and the choice entry: "Cone 2 5" selects entry 2 and
  // puts 2.000000 in the diameter and 5.000000 in the length.
  const int type = static_cast<int>(shape) - 1;
  m_typeChoice->SetSelection(type);
  // the fields of numbers that are missing keep "1.0"
  for (int i = 0; i < count; ++i)
    targets[type][i]->ChangeValue(wxString::Format("%lf", numbers[i]));
}

bool SimpleGeometry::UpdateGeometry() {
  const int type = m_typeChoice->GetSelection();
  // The enabled state is set first because fieldNumber uses it to decide which fields count.
  m_diameterText->Enable(type != 3);
  m_lengthText->Enable(type == 2 || type == 3);
  m_widthText->Enable(type == 1 || type == 3);
  m_heightText->Enable(type == 3);
  double diameter = 1, length = 1, width = 1, height = 1;
  bool ok = fieldNumber(m_diameterText, diameter);
  // The call stands left of && so that it runs even after an earlier refusal and each bad field
  // gets its mark.
  ok = fieldNumber(m_lengthText, length) && ok;
  ok = fieldNumber(m_widthText, width) && ok;
  ok = fieldNumber(m_heightText, height) && ok;
  if (!ok) return false;
  wxString text;
  switch (type) {
    case 1: text = wxString::Format("Cylinder %lf %lf", diameter, width); break;
    case 2: text = wxString::Format("Cone %lf %lf", diameter, length); break;
    case 3: text = wxString::Format("Box %lf %lf %lf", length, width, height); break;
    default: text = wxString::Format("Sphere %lf", diameter); break;
  }
  m_geometryPicker->SetPath(text);
  m_owner->LoadBodyGeometry();
  return true;
}

void SimpleGeometry::OnChange(wxCommandEvent&) { UpdateGeometry(); }

void SimpleGeometry::OnOK(wxCommandEvent&) {
  // Sizes typed without Enter have not been read yet, so the fields are read again here; a refused
  // one keeps the dialog open.
  if (!UpdateGeometry()) {
    GUI_fieldMessage("Every size must be a number larger than zero!", "Error!");
    return;
  }
  EndDialog(wxID_OK);
}

void SimpleGeometry::OnCancel(wxCommandEvent&) {
  // The constructor has already replaced the picker's text, so this restore is needed even if
  // nothing was edited.
  m_geometryPicker->SetPath(m_savedGeometryText);
  m_owner->LoadBodyGeometry();
  EndDialog(wxID_CANCEL);
}
