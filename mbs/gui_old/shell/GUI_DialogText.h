#pragma once

// Small helpers of the element and settings dialogs: field marks, number texts that keep
// their value, the three-number vector fields, names and paths that the model files can hold.
#include <wx/string.h>

#include <string>

class wxWindow;

/// Background "WHITE" (accepted) or "YELLOW" (refused), repainted at once.
void GUI_markField(wxWindow* control, bool accepted);

/// The value in the C format fmt ("%lf", "%e") when that text reads back as the same double,
/// otherwise the shortest text that does (1e-07 rather than 0.000000).
wxString GUI_formatKeep(double value, const char* fmt);
/// Three values with GUI_formatKeep("%lf") joined by ", ".
wxString GUI_formatVector(const double v[3]);

/// A vector field's text: exactly two commas and three numbers read with "%lf,%lf,%lf".
bool GUI_readVector(const wxString& text, double v[3]);

/// The text as UTF-8 bytes.
std::string GUI_utf8(const wxString& text);

/// True when the text holds '%' (a comment in the model files) or a control character (a line
/// break splits a record), so it cannot be written into the model files.
bool GUI_hasUnwritableChar(const std::string& text);
/// The refusal of such a name or path, titled "Error!".
void GUI_refuseUnwritable(const wxString& what);

/// A message box with OK and the warning icon, no parent window.
void GUI_warn(const wxString& text, const wxString& title);
