/*
 * Moves numbers between dialog fields and doubles without changing a value that the user leaves
 * alone. The formatter checks its own text by reading it back, and the vector formatter writes the
 * two-comma form that the vector reader takes.
 */
#include "GUI_DialogText.h"

#include <wx/colour.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GUI_Message.h"

void GUI_markField(wxWindow* control, bool accepted) {
  if (control == nullptr) return;
  control->SetBackgroundColour(wxColour(accepted ? "WHITE" : "YELLOW"));
  control->Update();
  control->Refresh();
}

namespace {
bool readsBack(const char* text, double value) {
  return std::strtod(text, nullptr) == value;
}
}  // namespace

wxString GUI_formatKeep(double value, const char* fmt) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, value);
  // NaN never equals itself and would fail every read-back, so non-finite values leave before the
  // search.
  if (!std::isfinite(value) || readsBack(text, value)) return wxString::FromAscii(text);
  const bool exponent = std::strchr(fmt, 'e') != nullptr;
  // Seventeen significant digits identify any double. "%e" counts decimals and "%g" significant
  // digits, hence the extra one: both start at two significant digits.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, exponent ? "%.*e" : "%.*g", exponent ? digits : digits + 1,
                  value);
    if (readsBack(text, value)) break;
  }
  return wxString::FromAscii(text);
}

wxString GUI_formatVector(const double v[3]) {
  return GUI_formatKeep(v[0], "%lf") + ", " + GUI_formatKeep(v[1], "%lf") + ", " +
         GUI_formatKeep(v[2], "%lf");
}

bool GUI_readVector(const wxString& text, double v[3]) {
  const std::string s = GUI_utf8(text);
  int commas = 0;
  for (char c : s) commas += c == ',';
  // sscanf stops after the third number, so the fourth in "1,2,3,4" shows only in the comma count.
  if (commas != 2) return false;
  double r[3];
  if (std::sscanf(s.c_str(), "%lf,%lf,%lf", &r[0], &r[1], &r[2]) != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(r[i])) return false;
  for (int i = 0; i < 3; ++i) v[i] = r[i];
  return true;
}

std::string GUI_utf8(const wxString& text) { return std::string(text.utf8_str()); }

bool GUI_hasUnwritableChar(const std::string& text) {
  // As signed char, UTF-8 bytes from 0x80 up could be negative and pass for control characters.
  for (unsigned char c : text)
    if (c == '%' || c < 0x20 || c == 0x7f) return true;
  return false;
}

void GUI_refuseUnwritable(const wxString& what) {
  GUI_warn(what + " must not contain '%' or control characters!", "Error!");
}

void GUI_warn(const wxString& text, const wxString& title) {
  GUI_showMessage(nullptr, text, title, wxOK | wxICON_EXCLAMATION);
}
