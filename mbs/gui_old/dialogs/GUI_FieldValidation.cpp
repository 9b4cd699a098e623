/*
 * Writes text into the dialogs' controls, reads it back, and marks and explains what is refused.
 * Show keeps a field's text together with the doubles behind it; Read, ReadNumber and
 * ReadDirection go through Remembered, which returns those doubles while the text is untouched,
 * and parse the text otherwise. Refusal messages pass through one counter shared by the dialogs,
 * so a caller can tell whether a refusal has already been explained.
 */
#include "GUI_FieldValidation.h"

#include <wx/choice.h>
#include <wx/colour.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "GUI_Message.h"

void GUI_markField(wxWindow* field, bool valid) {
  if (field == nullptr) return;
  field->SetBackgroundColour(wxColour(valid ? "WHITE" : "YELLOW"));
  field->Update();
  field->Refresh();
}

namespace {
unsigned gFieldMessages = 0;
}  // namespace

void GUI_fieldMessage(const wxString& text, const wxString& title) {
  ++gFieldMessages;
  GUI_showMessage(nullptr, text, title, wxOK | wxICON_EXCLAMATION);
}

unsigned GUI_fieldMessageCount() { return gFieldMessages; }

void GUI_explainRefusal(unsigned messagesBefore) {
  // An equal count means that no check since the caller's snapshot has opened a box; a refusal
  // that did explain itself gets no second message.
  if (gFieldMessages == messagesBefore)
    GUI_fieldMessage("The values of the yellow fields are refused; please correct them!",
                     "Database info:");
}

std::string GUI_fieldText(const wxTextCtrl* field) {
  return std::string(field->GetValue().utf8_str());
}

std::string GUI_choiceText(const wxChoice* choice) {
  return std::string(choice->GetStringSelection().utf8_str());
}

bool GUI_validateName(wxTextCtrl* field, std::string& name, const GUI_NameConflict& conflict) {
  name = GUI_blanksToUnderscores(GUI_fieldText(field));
  field->ChangeValue(wxString::FromUTF8(name));
  if (name.empty()) {
    GUI_markField(field, false);
    return false;
  }
  wxString refusal;
  if (!GUI_isPlainText(name))
    refusal = "A name must not contain \"%\" or control characters!";
  else if (conflict)
    refusal = conflict(name);
  if (!refusal.empty()) {
    GUI_markField(field, false);
    GUI_fieldMessage(refusal, "Database info:");
    return false;
  }
  GUI_markField(field, true);
  return true;
}

void GUI_NumberFields::Show(wxTextCtrl* field, const double* values, int count,
                            const char* format) {
  Shown& shown = shown_[field];
  shown.text = wxString::FromUTF8(GUI_formatNumbers(values, count, format));
  shown.values.assign(values, values + count);
  field->ChangeValue(shown.text);
}

bool GUI_NumberFields::Remembered(const wxTextCtrl* field, double* values, int count) const {
  const auto found = shown_.find(field);
  // A field asked for another number of values than Show wrote is parsed like typed text, which
  // also keeps the copy below within the caller's array.
  if (found == shown_.end() || static_cast<int>(found->second.values.size()) != count ||
      found->second.text != field->GetValue())
    return false;
  std::copy(found->second.values.begin(), found->second.values.end(), values);
  return true;
}

bool GUI_NumberFields::Read(const wxTextCtrl* field, double* values, int count) const {
  if (Remembered(field, values, count)) return true;
  return GUI_readNumbers(GUI_fieldText(field), count, values);
}

bool GUI_NumberFields::ReadNumber(const wxTextCtrl* field, double& value) const {
  if (Remembered(field, &value, 1)) return true;
  return GUI_readNumber(GUI_fieldText(field), value);
}

bool GUI_NumberFields::Unchanged(const wxTextCtrl* field) const {
  const auto found = shown_.find(field);
  return found != shown_.end() && found->second.text == field->GetValue();
}

bool GUI_NumberFields::ReadDirection(const wxTextCtrl* field, double values[3]) const {
  double v[3];
  if (!Read(field, v, 3)) return false;
  // Scaling again could change the last digits of a direction the program wrote, so that one is
  // only tested; a typed "0, 3, 4" becomes 0, 0.6, 0.8.
  if (Unchanged(field)) {
    const double length = GUI_length(v);
    if (!std::isfinite(length) || !(length > 0)) return false;
  } else if (!GUI_normalise(v)) {
    return false;
  }
  std::copy(v, v + 3, values);
  return true;
}
