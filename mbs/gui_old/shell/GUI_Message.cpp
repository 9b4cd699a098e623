/*
 * Answers a message from the log branch without a window, or through wxWidgets, and gives both the
 * same set of return values.
 */
#include "GUI_Message.h"

#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>

namespace {

// wxYES_NO alone gives wxYES; wxOK with wxCANCEL gives wxOK unless wxCANCEL_DEFAULT is set.
int defaultAnswer(long style) {
  if (style & wxYES_NO) return (style & wxNO_DEFAULT) ? wxNO : wxYES;
  if ((style & wxCANCEL) && (style & wxCANCEL_DEFAULT)) return wxCANCEL;
  return wxOK;
}

}  // namespace

int GUI_showMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style,
                    const wxString& yesLabel, const wxString& noLabel) {
  if (const char* log = std::getenv("TALVERO_STUDIO_MESSAGE_LOG"); log != nullptr && *log) {
    // If the log cannot be opened the record is dropped, but still no box appears.
    if (std::FILE* file = std::fopen(log, "a")) {
      const std::string record =
          "--- " + std::string(caption.utf8_str()) + "\n" + std::string(text.utf8_str()) + "\n";
      std::fwrite(record.data(), 1, record.size(), file);
      std::fflush(file);
      std::fclose(file);
    }
    return defaultAnswer(style);
  }
  if ((style & wxYES_NO) == 0 && yesLabel.empty())
    return wxMessageBox(text, caption, style, parent);
  wxMessageDialog dialog(parent, text, caption, style);
  if (!yesLabel.empty() || !noLabel.empty()) dialog.SetYesNoLabels(yesLabel, noLabel);
  // ShowModal returns wxID_ values, which differ from the wxYES family callers compare with.
  switch (dialog.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_CANCEL: return wxCANCEL;
    default: return wxOK;
  }
}
