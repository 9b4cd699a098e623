#pragma once

// Field validation shared by the studio's element dialogs: marking a field "YELLOW" (rejected)
// or "WHITE" (accepted), the dialogs' message boxes, the name rule, and number fields that keep
// the exact values behind the text the program wrote into them. The text rules themselves are
// in GUI_FieldRules.h.
#include <wx/string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GUI_FieldRules.h"

class wxChoice;
class wxTextCtrl;
class wxWindow;

/// Background "WHITE" when valid, else "YELLOW"; the control is repainted at once.
void GUI_markField(wxWindow* field, bool valid);

/// A message box with an OK button and the warning icon, without a parent window.
void GUI_fieldMessage(const wxString& text, const wxString& title);

/// The number of GUI_fieldMessage calls so far.
unsigned GUI_fieldMessageCount();

/// A refused OK that showed no message since GUI_fieldMessageCount() was messagesBefore says
/// that the yellow fields were refused.
void GUI_explainRefusal(unsigned messagesBefore);

/// The control's text as UTF-8.
std::string GUI_fieldText(const wxTextCtrl* field);
/// The selected entry of a choice as UTF-8; empty when nothing is selected.
std::string GUI_choiceText(const wxChoice* choice);

/// What a name is refused for, given the name after the blanks were replaced: the message to
/// show, or an empty text when the name may be used.
using GUI_NameConflict = std::function<wxString(const std::string& name)>;

/// The name rule: the field's text with every blank replaced by '_' is written back into the
/// field and stored in `name`, whatever follows. An empty name is rejected without a message; a
/// name holding '%' or a control character is rejected with a message (title "Database info:");
/// otherwise `conflict` decides, and a non-empty answer is shown (title "Database info:") and
/// rejects. The field is marked; returns true when accepted.
bool GUI_validateName(wxTextCtrl* field, std::string& name, const GUI_NameConflict& conflict);

/// The number fields of one dialog: for each field the text the program last wrote into it and
/// the exact values behind it. Reading a field whose text is still that text gives those values
/// back unchanged, so that a value survives being shown and read again (1e-9 stays 1e-9); a text
/// the user changed is read anew.
class GUI_NumberFields {
 public:
  /// Writes the values into the field (GUI_formatNumbers with the printf format) and remembers
  /// them.
  void Show(wxTextCtrl* field, const double* values, int count, const char* format);
  /// `count` comma-separated numbers (GUI_readNumbers); false for a text that does not hold
  /// them, values unchanged.
  bool Read(const wxTextCtrl* field, double* values, int count) const;
  /// A direction: three numbers as Read, scaled to length 1 when the user typed them (a text
  /// the program wrote is taken as it stands, a computed axis too); false for a zero or
  /// non-finite vector.
  bool ReadDirection(const wxTextCtrl* field, double values[3]) const;
  /// One number in full (GUI_readNumber).
  bool ReadNumber(const wxTextCtrl* field, double& value) const;
  /// True while the field shows the text that Show last wrote into it.
  bool Unchanged(const wxTextCtrl* field) const;

 private:
  bool Remembered(const wxTextCtrl* field, double* values, int count) const;

  struct Shown {
    wxString text;
    std::vector<double> values;
  };
  std::map<const wxTextCtrl*, Shown> shown_;
};
