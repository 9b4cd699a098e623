#pragma once

// The studio's main window: menus, status bar, toolbar, the sash panes around the 3-D view, the
// project, settings, view, mode and solver commands.
#include <wx/frame.h>
#include <wx/laywin.h>
#include <wx/timer.h>

#include <string>

class wxTextCtrl;

class Talvero : public wxFrame {
 public:
  explicit Talvero(const wxString& title);
  ~Talvero() override;

  void CreateMainMenus();
  /// Opens a model database file named on the command line.
  void OpenModelDatabase(const wxString& path);
  /// Replaces the imported results by those of basePath + ".srf" and reports the outcome.
  void ImportResultFiles(const wxString& basePath);
  /// Shows the tree pane again and restores the model after the postprocessing dialog closed.
  void LeavePostprocessingMode();

  wxWindow* viewWindow = nullptr;
  wxSashLayoutWindow* treePane = nullptr;
  wxSashLayoutWindow* leftPane = nullptr;
  wxSashLayoutWindow* outputPane = nullptr;
  bool perspective = false;
  bool hasModelFile = false;

 private:
  void OnNew(wxCommandEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnMenuSaveAs(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnSavePicture(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnDisplaySettings(wxCommandEvent& event);
  void OnGravity(wxCommandEvent& event);
  void OnFitView(wxCommandEvent& event);
  void OnViewXYPlane(wxCommandEvent& event);
  void OnViewXZPlane(wxCommandEvent& event);
  void OnViewYZPlane(wxCommandEvent& event);
  void OnViewIso(wxCommandEvent& event);
  void OnPerspectiveProjection(wxCommandEvent& event);
  void OnPostprocessing(wxCommandEvent& event);
  void OnXYPlot(wxCommandEvent& event);
  void OnSolverSettings(wxCommandEvent& event);
  void OnImportResults(wxCommandEvent& event);
  void OnRunSolver(wxCommandEvent& event);
  void OnWriteInputFile(wxCommandEvent& event);
  void OnSashDrag(wxSashEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);

  void OnSaveAs();
  /// Runs the solver program and returns its exit code, -1 when it did not start; the other
  /// windows are disabled meanwhile, a close request of this one asks whether to stop it.
  long RunSolverProgram(const wxChar** argv);
  /// Asks the question with the model path as caption; true for Yes.
  bool Ask(const wxString& question);
  /// False when the run files belong to another model's file beside this one and the user
  /// does not want them overwritten.
  bool MayWriteRunFiles();
  /// Closes an element dialog opened from the tree before the model is replaced.
  void CloseElementDialog();
  void SetTitleFromModel();

  /// Signals the run to stop for a close; a forced close (one that cannot be vetoed) kills
  /// it if it has not ended after a while.
  void StopRunForClose(bool forced);

  long runPid = 0;             ///< the solver's while it runs
  bool closeAfterRun = false;  ///< the run was stopped for a close request
  bool closeForced = false;    ///< and that request could not be vetoed
  wxTimer runKillTimer;

  wxDECLARE_EVENT_TABLE();
};
