#pragma once

// Layout pieces and list walks shared by the data-object and force dialogs.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

/// Style of the element dialogs opened from the model tree.
constexpr long kElementDialogStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

inline void GUI_addLabel(wxWindow* parent, wxFlexGridSizer* grid, const char* label,
                         int flags = wxALIGN_CENTER_VERTICAL) {
  grid->Add(new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label)), 0, flags | wxALL, 5);
}

inline void GUI_addField(wxFlexGridSizer* grid, wxWindow* field) {
  grid->Add(field, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

/// A label and a single-line text field that reports Enter; width -1 for the default.
inline wxTextCtrl* GUI_addTextRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label,
                                  int id, int width = -1,
                                  int labelFlags = wxALIGN_CENTER_VERTICAL) {
  GUI_addLabel(parent, grid, label, labelFlags);
  auto* field = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                               wxTE_PROCESS_ENTER);
  GUI_addField(grid, field);
  return field;
}

inline wxChoice* GUI_addChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label,
                                  int id, const wxArrayString& items, int width = -1) {
  GUI_addLabel(parent, grid, label);
  auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxSize(width, -1), items);
  GUI_addField(grid, choice);
  return choice;
}

/// "&Cancel" and "&OK" in the platform's order, right-aligned.
inline void GUI_addOkCancel(wxDialog* dialog, wxSizer* sizer) {
  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(dialog, wxID_CANCEL, wxGetTranslation("&Cancel")));
  buttons->AddButton(new wxButton(dialog, wxID_OK, wxGetTranslation("&OK")));
  buttons->Realize();
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

/// The first record of a list with that name, walking with the list's cursor.
template <class Record>
Record* GUI_findByName(Record* head, Record*& cursor, const std::string& name) {
  for (cursor = head; cursor != nullptr; cursor = cursor->next)
    if (cursor->name == name) return cursor;
  return nullptr;
}
