#pragma once

// The postprocessing dialog and the XY plot window as the shell holds them: created hidden at
// start-up, shown by the main window's mode commands. Their controls come with the result
// playback and the XY plots.
#include <wx/dialog.h>
#include <wx/frame.h>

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

class XYPlot : public wxFrame {
 public:
  XYPlot(const wxString& title, const wxSize& size);
  /// Rebuilds the result tree from the model database's imported results.
  void RebuildResultTree();

 private:
  void OnClose(wxCloseEvent& event);
};
