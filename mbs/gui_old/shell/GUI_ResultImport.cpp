// The main window's result import: the result files of a run into the model database.
#include <wx/msgdlg.h>

#include <string>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_ResultWindows.h"
#include "GUI_Talvero.h"

void Talvero::ImportResultFiles(const wxString& basePath) {
  DATABASE& db = *gDatabase;
  if (!db.ImportResults(std::string(basePath.utf8_str()))) {
    GUI_showMessage(this, "Could not import results!\nOperation was terminated.", "Error!",
                    wxOK | wxICON_EXCLAMATION);
  } else {
    GUI_showMessage(nullptr, "Import of results successful", "Info", wxOK | wxICON_EXCLAMATION);
  }
  gXYPlotFrame->SetTitle(wxString::FromUTF8(db.lastStateResultPath));
  gXYPlotFrame->RebuildResultTree();
  // a dialog showing the results of before shows these
  if (gPostprocessingDialog != nullptr && gPostprocessingDialog->IsShown())
    gPostprocessingDialog->InitFromResults();
}
