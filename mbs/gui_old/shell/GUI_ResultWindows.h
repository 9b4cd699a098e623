#pragma once

// The postprocessing dialog and the XY plot window as the shell holds them: created hidden at
// start-up, shown by the main window's mode commands. Their controls come with the result
// playback and the XY plots.
#include <wx/dialog.h>

#include "XYPlot.h"

class Postprocessing : public wxDialog {
 public:
  Postprocessing() = default;
  void Init();
  void LayoutControls();
  /// Fills the dialog from the imported results.
  void InitFromResults();

 private:
  void OnClose(wxCloseEvent& event);
};
