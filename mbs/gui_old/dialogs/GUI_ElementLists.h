#pragma once

// Choice contents shared by the measure, torque and tyre dialogs.
#include <wx/arrstr.h>
#include <wx/choice.h>

#include <string>

#include "DATABASE.h"
#include "GUI_Globals.h"

/// The rigid bodies' names in the order of the model's list.
inline wxArrayString GUI_rigidBodyNames() {
  wxArrayString names;
  DATABASE& db = *gDatabase;
  for (db.rigidBodyCursor = db.rigidBodyHead; db.rigidBodyCursor != nullptr;
       db.rigidBodyCursor = db.rigidBodyCursor->next)
    names.Add(wxString::FromUTF8(db.rigidBodyCursor->name));
  return names;
}

/// Selects the first entry equal to the text (ignoring case when asked); none for an empty
/// text or one no entry matches.
inline void GUI_selectEntry(wxChoice* choice, const std::string& text, bool caseSensitive) {
  choice->SetSelection(text.empty() ? wxNOT_FOUND
                                    : choice->FindString(wxString::FromUTF8(text), caseSensitive));
}
