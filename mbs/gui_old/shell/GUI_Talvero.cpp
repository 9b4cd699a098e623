/*
 * Runs the main window: it builds menus and panes, turns commands into calls on the shared
 * database and view, and runs the solver as a child process. The constructor leaves the globals
 * null; CreateMainMenus makes the panes that the layout handlers use, and the commands expect
 * gDatabase and gView to be set. A run goes from WriteSolverInput through RunSolverProgram to
 * ImportResultFiles. runPid, closeAfterRun and closeForced tie OnClose to a run in progress:
 * OnClose signals the solver, and OnRunSolver closes the window after the wait. hasModelFile
 * decides whether Save must ask for a name.
 */
#include "GUI_Talvero.h"

#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "DATABASE.h"
#include "GUI_FlexBodyDisplay.h"
#include "GUI_Globals.h"
#include "GUI_Gravity.h"
#include "GUI_Message.h"
#include "GUI_ResultWindows.h"
#include "GUI_Settings.h"
#include "GUI_Solver.h"
#include "GUI_SolverFiles.h"
#include "GUI_TreeCtrl.h"
#include "GUI_View.h"

// The frame's destructor deletes the view, the database, the postprocessing dialog and the plot
// window through these pointers, so they must point to heap objects that nothing else deletes.
Talvero* gMainFrame = nullptr;
VTK* gView = nullptr;
DATABASE* gDatabase = nullptr;
Postprocessing* gPostprocessingDialog = nullptr;
XYPlot* gXYPlotFrame = nullptr;
wxTextCtrl* gStatusOutput = nullptr;
// The width change in pixels for the next forced resize. Its sign flips after each use, so the
// frame goes 1280, 1279, 1280 and does not drift.
int gSizeNudge = -1;

wxWindow* gMainFrameWindow() { return gMainFrame; }

namespace {

// The three sash panes need consecutive numbers (11025 to 11027), because one event table entry
// covers the range from ID_LeftPane to ID_OutputPane. An entry put between them would fall into
// that range.
enum {
  ID_New = 11001,
  ID_Open,
  ID_SaveAs,
  ID_Save,
  ID_SavePicture,
  ID_Exit = 11007,
  ID_DisplaySettings,
  ID_Gravity,
  ID_FitView,
  ID_ViewXY,
  ID_ViewXZ,
  ID_ViewYZ,
  ID_ViewIso,
  ID_Perspective,
  ID_Postprocessing,
  ID_XYPlot,
  ID_SolverSettings,
  ID_ImportResults,
  ID_RunSolver,
  ID_WriteInputFile,
  ID_StatusBar,
  ID_ToolBar,
  ID_LeftPane = 11025,
  ID_TreePane,
  ID_OutputPane,
  ID_StatusOutput
};

const char* const kDatabaseWildcard = "Talvero Database (*.tvd)|*.tvd";

// The database takes and keeps its paths as UTF-8 in std::string. Text going there passes through
// here, and text coming back passes through wxString::FromUTF8, so that names with non-ASCII
// letters survive both ways.
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// An absolute path, so that the model directory is never empty or relative.
std::string absolutePath(const wxString& path) {
  wxFileName name(path);
  name.MakeAbsolute();
  return utf8(name.GetFullPath());
}

// The marker actors that the postprocessing mode takes out of the view, in the order of kinds.
std::vector<StudioProp*> forceAndConstraintMarkers(DATABASE& db) {
  // The list borrows the actors and owns none. It is built afresh at each call, so its pointers
  // need to hold just while the caller loops over them, with no record deleted meanwhile.
  std::vector<StudioProp*> markers;
  for (ConstraintRecord* r = db.constraintHead; r; r = r->next) markers.push_back(r->markerActor);
  for (ExtSubForceRecord* r = db.extSubForceHead; r; r = r->next) markers.push_back(r->markerActor);
  for (TireForceRecord* r = db.tireForceHead; r; r = r->next) markers.push_back(r->markerActor);
  for (GenericForceRecord* r = db.genericForceHead; r; r = r->next)
    markers.push_back(r->markerActor);
  for (GenericTorqueRecord* r = db.genericTorqueHead; r; r = r->next)
    markers.push_back(r->markerActor);
  for (ContactForceRecord* r = db.contactForceHead; r; r = r->next)
    markers.push_back(r->markerActor);
  return markers;
}

// The status bar speaks of the model in memory (imported results): a new model starts empty.
void clearStatusText(wxFrame& frame) {
  if (wxStatusBar* bar = frame.GetStatusBar())
    for (int field = 0; field < bar->GetFieldsCount(); ++field)
      bar->SetStatusText(wxEmptyString, field);
}

// The model file's name, with the extension ".tvd" when the chosen name has none.
wxString withModelExtension(const wxString& path) {
  wxFileName name(path);
  // "car" becomes "car.tvd", while "car.txt" keeps the extension that was typed.
  if (!name.HasExt()) name.SetExt("tvd");
  return name.GetFullPath();
}

// Shared by the three ways an editor can fail: not found, not started, or ended with a nonzero
// exit code. The reason is the one part that differs.
void showEditorFailure(wxWindow* parent, const wxString& editor, const wxString& path,
                       const wxString& reason) {
  GUI_showMessage(parent,
                  "Unable to open the solver status file >>" + path + "<< with the text editor >>" +
                      editor + "<<!\n" + reason +
                      "\nThe editor is named by the environment variable TALVERO_EDITOR.",
                  "Error:", wxOK | wxICON_EXCLAMATION);
}

// The text editor started for a status file; an editor that ends with a failure is reported.
class EditorProcess : public wxProcess {
 public:
  EditorProcess(const wxString& editor, const wxString& path) : editor_(editor), path_(path) {}
  void OnTerminate(int, int status) override {
    if (status != 0)
      showEditorFailure(gMainFrame, editor_, path_,
                        wxString::Format("The editor ended with exit code %d.", status));
    // An asynchronous process object has no other owner once the start has succeeded, and this
    // override replaces the base class's own cleanup. Nothing may touch members after this line.
    delete this;
  }

 private:
  // Copies, because the command handler that started the editor has long returned when the editor
  // ends.
  wxString editor_, path_;
};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Talvero, wxFrame)
  EVT_MENU(ID_New, Talvero::OnNew)
  EVT_MENU(ID_Open, Talvero::OnOpen)
  EVT_MENU(ID_SaveAs, Talvero::OnMenuSaveAs)
  EVT_MENU(ID_Save, Talvero::OnSave)
  EVT_MENU(ID_SavePicture, Talvero::OnSavePicture)
  EVT_MENU(ID_Exit, Talvero::OnExit)
  EVT_MENU(ID_DisplaySettings, Talvero::OnDisplaySettings)
  EVT_MENU(ID_Gravity, Talvero::OnGravity)
  EVT_MENU(ID_FitView, Talvero::OnFitView)
  EVT_MENU(ID_ViewXY, Talvero::OnViewXYPlane)
  EVT_MENU(ID_ViewXZ, Talvero::OnViewXZPlane)
  EVT_MENU(ID_ViewYZ, Talvero::OnViewYZPlane)
  EVT_MENU(ID_ViewIso, Talvero::OnViewIso)
  EVT_MENU(ID_Perspective, Talvero::OnPerspectiveProjection)
  EVT_MENU(ID_Postprocessing, Talvero::OnPostprocessing)
  EVT_MENU(ID_XYPlot, Talvero::OnXYPlot)
  EVT_MENU(ID_SolverSettings, Talvero::OnSolverSettings)
  EVT_MENU(ID_ImportResults, Talvero::OnImportResults)
  EVT_MENU(ID_RunSolver, Talvero::OnRunSolver)
  EVT_MENU(ID_WriteInputFile, Talvero::OnWriteInputFile)
  EVT_SASH_DRAGGED_RANGE(ID_LeftPane, ID_OutputPane, Talvero::OnSashDrag)
  EVT_SIZE(Talvero::OnSize)
  EVT_CLOSE(Talvero::OnClose)
wxEND_EVENT_TABLE()
    // clang-format on

    Talvero::Talvero(const wxString& title)
    : wxFrame(nullptr, 11000, title, wxDefaultPosition, wxSize(1280, 900),
              wxDEFAULT_FRAME_STYLE | wxMAXIMIZE),
      runKillTimer(this) {
  // a run stopped for a close that cannot wait: killed once it has had its time to end
  auto killStoppedRun = [this](wxTimerEvent&) {
    // The run may have ended before the timer fires; runPid is then 0 and no signal is sent.
    if (runPid > 0) wxProcess::Kill(static_cast<int>(runPid), wxSIGKILL);
  };
  // Bound by the timer's own id, so that another timer owned by this frame would not set off the
  // kill.
  Bind(wxEVT_TIMER, killStoppedRun, runKillTimer.GetId());
  // Null marks an object as not there yet. Handlers such as OnSize test for it, as size events can
  // arrive before the view exists.
  gMainFrame = nullptr;
  gView = nullptr;
  gDatabase = nullptr;
  gModelTree = nullptr;
  gPostprocessingDialog = nullptr;
  gStatusOutput = nullptr;
  gXYPlotFrame = nullptr;
  perspective = false;
  gSizeNudge = -1;
}

Talvero::~Talvero() {
  // element and settings dialogs go before the objects they use
  if (gModelTree != nullptr) gModelTree->CloseElementDialog();
  // The windows are collected first and deleted afterwards, because deleting a child takes it out
  // of the list that GetChildren returns. The postprocessing dialog is left out as it is deleted
  // by its own pointer below; otherwise it would be deleted twice.
  std::vector<wxWindow*> dialogs;
  for (wxWindow* child : GetChildren())
    if (child->IsTopLevel() && child != gPostprocessingDialog) dialogs.push_back(child);
  for (wxWindow* dialog : dialogs) delete dialog;
  // each pointer is null before its object goes, so that events raised while it is destroyed
  // (the tree's selection as the database clears it) find it gone
  delete std::exchange(gXYPlotFrame, nullptr);
  delete std::exchange(gPostprocessingDialog, nullptr);
  delete std::exchange(gDatabase, nullptr);
  delete std::exchange(gModelTree, nullptr);
  delete std::exchange(gView, nullptr);
  // The pointer is cleared just when it still names this frame, so that a different frame
  // registered there is kept.
  if (gMainFrame == this) gMainFrame = nullptr;
}

// Must run before any handler that uses the panes or the menu bar. The windows made here are
// children of the frame, which destroys them, so they are never deleted by hand.
void Talvero::CreateMainMenus() {
  auto* project = new wxMenu;
  project->Append(ID_Open, wxGetTranslation("&Open\tCtrl+O"));
  project->Append(ID_SaveAs, wxGetTranslation("Save As"));
  project->Append(ID_Save, wxGetTranslation("&Save\tCtrl+S"));
  project->Append(ID_New, wxGetTranslation("&New\tCtrl+N"));
  project->AppendSeparator();
  project->Append(ID_SavePicture, wxGetTranslation("&Save Picture\tCtrl+P"));
  project->AppendSeparator();
  project->Append(ID_Exit, wxGetTranslation("&Exit\tAlt+X"));
  auto* settings = new wxMenu;
  settings->Append(ID_DisplaySettings, wxGetTranslation("Display"));
  settings->Append(ID_Gravity, wxGetTranslation("Gravity"));
  settings->Append(ID_SolverSettings, wxGetTranslation("Solver settings"));
  auto* display = new wxMenu;
  display->Append(ID_FitView, wxGetTranslation("&Fit View\tCtrl+F"));
  display->Append(ID_ViewXY, wxGetTranslation("XY Plane"));
  display->Append(ID_ViewXZ, wxGetTranslation("XZ Plane"));
  display->Append(ID_ViewYZ, wxGetTranslation("YZ Plane"));
  display->Append(ID_ViewIso, wxGetTranslation("ISO View"));
  display->AppendCheckItem(ID_Perspective, wxGetTranslation("Perspective Projection"));
  display->Append(ID_Postprocessing, wxGetTranslation("Postprocessing"));
  display->Append(ID_XYPlot, wxGetTranslation("XYPlot"));
  auto* solver = new wxMenu;
  solver->Append(ID_ImportResults, wxGetTranslation("&Import results\tCtrl+I"));
  solver->Append(ID_RunSolver, wxGetTranslation("&Run\tCtrl+R"));
  solver->Append(ID_WriteInputFile, wxGetTranslation("Write input file"));
  auto* bar = new wxMenuBar;
  bar->Append(project, wxGetTranslation("Project"));
  bar->Append(settings, wxGetTranslation("Settings"));
  bar->Append(display, wxGetTranslation("Display"));
  bar->Append(solver, wxGetTranslation("Solver"));
  SetMenuBar(bar);

  auto* status = new wxStatusBar(this, ID_StatusBar, wxSTB_SIZEGRIP | wxBORDER_NONE);
  // Negative widths are shares of the free space, not pixels: with 600 pixels to divide, the
  // fields get 400 and 200.
  const int widths[2] = {-200, -100};
  status->SetFieldsCount(2, widths);
  SetStatusBar(status);

  wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, ID_ToolBar);
  tools->Realize();
  SetToolBar(tools);

  // Makes one sash pane docked to a side of the frame. The layout algorithm reads just the size
  // across the pane, the width of a vertical one or the height of a horizontal one, and stretches
  // the other to fit; hence the zeros in the sizes below.
  auto pane = [this](int id, wxLayoutAlignment alignment, wxLayoutOrientation orientation,
                     wxSize size, wxSashEdgePosition edge, bool shown) {
    auto* window = new wxSashLayoutWindow(this, id, wxDefaultPosition, wxDefaultSize,
                                          wxNO_BORDER | wxSW_3D | wxCLIP_CHILDREN, "layoutWindow");
    window->SetOrientation(orientation);
    window->SetAlignment(alignment);
    window->SetDefaultSize(size);
    window->SetBackgroundColour(wxColour(220, 220, 220));
    window->SetSashVisible(edge, true);
    window->SetExtraBorderSize(0);
    // The layout algorithm gives a hidden pane no room, so showing or hiding one takes effect in
    // the frame at the next layout.
    window->Show(shown);
    return window;
  };
  leftPane =
      pane(ID_LeftPane, wxLAYOUT_LEFT, wxLAYOUT_VERTICAL, wxSize(130, 0), wxSASH_RIGHT, false);
  treePane =
      pane(ID_TreePane, wxLAYOUT_RIGHT, wxLAYOUT_VERTICAL, wxSize(200, 0), wxSASH_LEFT, true);
  outputPane = pane(ID_OutputPane, wxLAYOUT_BOTTOM, wxLAYOUT_HORIZONTAL, wxSize(1000, 70),
                    wxSASH_TOP, false);

  // A child of the output pane and destroyed with it, which is why the frame's destructor does not
  // delete it.
  gStatusOutput = new wxTextCtrl(outputPane, ID_StatusOutput, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_MULTILINE | wxSUNKEN_BORDER);
  gStatusOutput->SetBackgroundColour(wxColour(220, 220, 220));
  gStatusOutput->SetValue(">> Status Output Window!\n>> no message pending.");
  // Matches the false that the constructor gives to perspective; the two must start out equal,
  // since the command toggles the flag and not the mark.
  GetMenuBar()->Check(ID_Perspective, false);
}

void Talvero::OnSashDrag(wxSashEvent& event) {
  // A drag beyond the allowed range carries no usable size, so the pane keeps the one it had.
  if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  const wxRect drag = event.GetDragRect();
  if (event.GetId() == ID_OutputPane) {
    // Just the height counts for a pane docked at the bottom; the large width is replaced by the
    // frame's when it is laid out. The side panes below do the same with their height.
    outputPane->SetDefaultSize(wxSize(3000, drag.height));
  } else if (event.GetId() == ID_TreePane) {
    treePane->SetDefaultSize(wxSize(drag.width, 2000));
    if (gModelTree != nullptr) gModelTree->paneSizedByUser = true;  // the user's width holds
  } else {
    leftPane->SetDefaultSize(wxSize(drag.width, 2000));
  }
  wxLayoutAlgorithm().LayoutFrame(this, viewWindow);
  const wxSize size = GetSize();
  // Changing the width by one pixel raises a real size event, so that the frame and its contents
  // are laid out again with the new pane size.
  SetSize(size.x + gSizeNudge, size.y);
  gSizeNudge = -gSizeNudge;
}

// The event is not skipped, so the frame's default size handling does not run and the sash layout
// alone places the panes and the view. Before the view exists there is nothing to give the
// remaining space to.
void Talvero::OnSize(wxSizeEvent&) {
  if (gView != nullptr) wxLayoutAlgorithm().LayoutFrame(this, viewWindow);
  Refresh(true);
}

// ---- project commands ----

bool Talvero::Ask(const wxString& question) {
  // The caption names the model that the question is about; without a database it stays empty.
  const wxString caption = gDatabase ? wxString::FromUTF8(gDatabase->modelPath) : wxString();
  return GUI_showMessage(this, question, caption, wxYES_NO | wxICON_QUESTION) == wxYES;
}

// Called before the database is cleared, because an open element dialog works on a record that the
// clearing would delete under it.
void Talvero::CloseElementDialog() {
  if (gModelTree != nullptr && gModelTree->dialogOpen) gModelTree->CloseElementDialog();
}

void Talvero::SetTitleFromModel() { SetTitle(wxString::FromUTF8(gDatabase->modelPath)); }

void Talvero::OnNew(wxCommandEvent&) {
  if (!Ask("Do you really want to clear current database?")) return;
  CloseElementDialog();
  gDatabase->ClearDatabase();
  clearStatusText(*this);
  // The next Save then asks for a name and does not write the empty model over the old file.
  hasModelFile = false;
  SetTitle(wxGetTranslation("Talvero"));
}

void Talvero::OnOpen(wxCommandEvent&) {
  // Only rigid and flexible bodies are counted here: a model that has neither is replaced without
  // a question.
  const StudioElementCounts counts = gDatabase->CountElements();
  if ((counts.rigidBodies > 0 || counts.flexibleBodies > 0) &&
      !Ask("Do you really want to clear current database?"))
    return;
  wxFileDialog dialog(this, "Select Talvero Model Database File",
                      wxString::FromUTF8(gDatabase->modelDirectory), wxEmptyString,
                      kDatabaseWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  dialog.Centre(wxBOTH);
  // the model is cleared only once a file was chosen
  if (dialog.ShowModal() != wxID_OK) return;
  CloseElementDialog();
  gDatabase->ClearDatabase();
  clearStatusText(*this);
  // dialog is the local file dialog, so its path is still there after the old model has been
  // cleared.
  gDatabase->LoadModelDatabase(absolutePath(dialog.GetPath()));
  SetTitleFromModel();
  hasModelFile = true;
}

void Talvero::OnMenuSaveAs(wxCommandEvent&) { OnSaveAs(); }

void Talvero::OnSave(wxCommandEvent&) {
  if (!hasModelFile) {
    OnSaveAs();
    return;
  }
  // A copy is passed so that the argument does not refer to the very member that the call may
  // assign while it is still reading the path.
  gDatabase->SaveModelDatabase(std::string(gDatabase->modelPath));
  SetTitleFromModel();
}

void Talvero::OnSaveAs() {
  wxFileDialog dialog(this, "Save As", wxString::FromUTF8(gDatabase->modelDirectory), wxEmptyString,
                      kDatabaseWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.Centre(wxBOTH);
  if (dialog.ShowModal() != wxID_OK) {
    hasModelFile = false;
    return;
  }
  // The extension goes on before the path is made absolute, so the database receives the final
  // name: "car" chosen in /m arrives as "/m/car.tvd".
  gDatabase->SaveModelDatabase(absolutePath(withModelExtension(dialog.GetPath())));
  SetTitleFromModel();
  hasModelFile = true;
}

void Talvero::OnSavePicture(wxCommandEvent&) {
  wxFileDialog dialog(this, "Save file as", wxString::FromUTF8(gDatabase->modelDirectory),
                      wxEmptyString,
                      "Portable network graphics file (*.png)|*.png|Tagged image file format "
                      "(*.tiff)|*.tiff",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.Centre(wxBOTH);
  if (dialog.ShowModal() == wxID_OK) gView->SaveScreenshot(utf8(dialog.GetPath()), 5);
}

void Talvero::OnExit(wxCommandEvent&) {
  if (!Ask("Do you really want to exit?")) return;
  if (Ask("Save Model?")) OnSaveAs();
  // Destroy raises no close event, so OnClose does not run and the save question is not put a
  // second time.
  Destroy();
}

void Talvero::OnClose(wxCloseEvent& event) {
  // During a run the window closes once the stopped run has ended: destroyed now, it would be
  // deleted under the run's wait. A close that cannot be vetoed (the session ends) asks nothing.
  if (runPid > 0 && !event.CanVeto()) {
    // Returning without Skip keeps the default handler from destroying the window, although the
    // request itself cannot be vetoed.
    StopRunForClose(true);
    return;
  }
  if (runPid > 0) {
    // Vetoed whatever the answer will be: even after a yes the window has to stay until the wait
    // in RunSolverProgram has returned.
    event.Veto();
    if (closeAfterRun) {
      // asked again: a second signal ends a run that its step keeps from stopping
      wxProcess::Kill(static_cast<int>(runPid), wxSIGTERM);
    } else if (Ask("A solver run is going on.\nStop the run and close?")) {
      StopRunForClose(false);
    }
    return;
  }
  if (gDatabase != nullptr && Ask("Save Model?")) OnSaveAs();
  // Hands the event on to the default handler, which destroys the window. Without it the window
  // would stay open.
  event.Skip();
}

// Needs a run in progress, since it signals runPid. It returns at once and does not wait for the
// solver; the closing itself happens in OnRunSolver, which finds closeAfterRun set.
void Talvero::StopRunForClose(bool forced) {
  constexpr int kKillAfterMs = 5000;
  closeAfterRun = true;
  wxProcess::Kill(static_cast<int>(runPid), wxSIGTERM);
  // The timer starts at the first forced request alone. A second one after 4 seconds would
  // otherwise move the kill from 5 to 9 seconds. An unforced stop followed by a forced one still
  // gets its timer.
  if (forced && !closeForced) {
    closeForced = true;
    runKillTimer.StartOnce(kKillAfterMs);
  }
}

// Loads a model by path, without dialog or question. Unlike OnOpen it does not clear the database
// first, so it suits a start with an empty model; it also fits the camera to what was loaded.
void Talvero::OpenModelDatabase(const wxString& path) {
  gDatabase->LoadModelDatabase(absolutePath(path));
  SetTitleFromModel();
  hasModelFile = true;
  gView->ResetCamera();
  gView->Render();
}

// ---- settings, view and mode commands ----

void Talvero::OnDisplaySettings(wxCommandEvent&) {
  Settings dialog(this);
  dialog.ShowModal();
}

void Talvero::OnGravity(wxCommandEvent&) {
  Gravity dialog(this);
  dialog.CentreOnParent(wxBOTH);
  dialog.ShowModal();
}

void Talvero::OnSolverSettings(wxCommandEvent&) {
  Solver dialog(this);
  dialog.Centre(wxBOTH);
  dialog.ShowModal();
}

void Talvero::OnFitView(wxCommandEvent&) {
  gView->ResetCamera();
  gView->Render();
}

void Talvero::OnViewXYPlane(wxCommandEvent&) { gView->SetStandardView("XY"); }
void Talvero::OnViewXZPlane(wxCommandEvent&) { gView->SetStandardView("XZ"); }
void Talvero::OnViewYZPlane(wxCommandEvent&) { gView->SetStandardView("YZ"); }
void Talvero::OnViewIso(wxCommandEvent&) { gView->SetStandardView("ISO"); }

void Talvero::OnPerspectiveProjection(wxCommandEvent&) {
  // The flag is the master: the view takes its opposite as parallel projection, and the menu mark
  // is set from it, so the three cannot drift apart.
  perspective = !perspective;
  gView->SetParallelProjection(!perspective);
  GetMenuBar()->Check(ID_Perspective, perspective);
}

// Everything that can refuse the mode is tested before the first pane is hidden, so a refusal
// leaves the window as it was. LeavePostprocessingMode is the counterpart and must put back what
// is changed here.
void Talvero::OnPostprocessing(wxCommandEvent&) {
  if (!gDatabase->stateResultsLoaded) {
    GUI_showMessage(
        this, "Unable to switch to postprocessing mode!\nNo solver results found in database.",
        "Information:", wxOK | wxICON_WARNING);
    return;
  }
  if (gPostprocessingDialog->IsShown()) return;
  std::string problem;
  // Results may be loaded and still not match the bodies now in the model, for instance after one
  // was added; problem then receives the text for the user.
  if (!gDatabase->ResultsFitBodies(problem)) {
    GUI_showMessage(this,
                    "Unable to switch to postprocessing mode!\n" + wxString::FromUTF8(problem),
                    "Information:", wxOK | wxICON_WARNING);
    return;
  }
  treePane->Hide();
  outputPane->Hide();
  wxLayoutAlgorithm().LayoutFrame(this, viewWindow);
  gPostprocessingDialog->Show();
  // Puts each rigid body at the frame stored in its record, the same start position that leaving
  // the mode restores.
  for (RigidBodyRecord* b = gDatabase->rigidBodyHead; b; b = b->next) {
    double m[16];
    GUI_bodyFrameMatrix(*b, m);
    gView->SetUserTransform(b->bodyActor, m);
  }
  for (StudioProp* marker : forceAndConstraintMarkers(*gDatabase)) {
    gView->RemoveProp(marker);
    gView->Render();
  }
  gView->Render();
  // Comes last, when the dialog is shown, the bodies stand at their model frames and the markers
  // are gone.
  gPostprocessingDialog->InitFromResults();
}

// Returns the view to the model: the results moved the bodies, so their transforms are computed
// anew from the records, and flexible bodies go back to their plain display.
void Talvero::LeavePostprocessingMode() {
  treePane->Show();
  for (RigidBodyRecord* b = gDatabase->rigidBodyHead; b; b = b->next) {
    double m[16];
    GUI_bodyFrameMatrix(*b, m);
    gView->SetUserTransform(b->bodyActor, m);
  }
  // The list of flexible bodies can hold null entries, and the display object may not exist.
  for (FlexibleBodyModel* body : gDatabase->flexibleBodies)
    if (body != nullptr && gFlexDisplay != nullptr) gFlexDisplay->ShowPlain(*body);
  for (StudioProp* marker : forceAndConstraintMarkers(*gDatabase)) gView->AddProp(marker);
  gView->Render();
  const wxSize size = GetSize();
  // The resize raises a size event, and OnSize then makes room for the tree pane shown above; no
  // direct layout call is needed.
  SetSize(size.x + gSizeNudge, size.y);
  gSizeNudge = -gSizeNudge;
}

void Talvero::OnXYPlot(wxCommandEvent&) {
  if (!gDatabase->stateResultsLoaded) {
    GUI_showMessage(this, "Unable to switch to XY Plot mode!\nNo solver results found in database.",
                    "Information:", wxOK | wxICON_WARNING);
    return;
  }
  // A window that is already open keeps its tree. After it was closed, the next showing rebuilds
  // the tree from the results loaded by then.
  if (gXYPlotFrame->IsShown()) return;
  gXYPlotFrame->Show();
  gXYPlotFrame->RebuildResultTree();
  gXYPlotFrame->SetTitle(wxString::FromUTF8(gDatabase->lastStateResultPath));
}

// ---- solver commands ----

bool Talvero::MayWriteRunFiles() {
  // An empty name means that no other model claims the run files, so nothing has to be asked.
  const std::string other = gDatabase->OtherModelOfRunFiles();
  if (other.empty()) return true;
  const wxString question = wxString::FromUTF8(
      "The run files of the analysis \"" + gDatabase->analysisName + "\" belong to the model >>" +
      other + "<<.\nDo you really want to overwrite them?");
  // No unless the user says otherwise: the files are another model's
  return GUI_showMessage(this, question, wxString::FromUTF8(gDatabase->modelPath),
                         wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

void Talvero::OnRunSolver(wxCommandEvent&) {
  // The order matters: the input file is written only after the user has agreed, because writing
  // it already replaces another model's file.
  if (!MayWriteRunFiles() || !gDatabase->WriteSolverInput()) return;
  // Joined without a separator, so modelDirectory has to end with a slash. With "/m/" and "car"
  // the run reads "/m/car.tvs" and its messages are looked up in "/m/car.status".
  const std::string base = gDatabase->modelDirectory + gDatabase->solverInputBaseName;
  const std::string input = base + ".tvs";
  // The solver is looked for in the folder of this program's own executable, not in the search
  // path.
  wxFileName program(wxStandardPaths::Get().GetExecutablePath());
  program.SetName("talvero");
  program.ClearExt();
  const wxString programPath = program.GetFullPath();
  const wxString inputArg = wxString::FromUTF8(input);
  // The array holds bare pointers into programPath and inputArg, so both strings must stay alive
  // and unchanged until the process has been started. The null ends the list.
  const wxChar* argv[] = {programPath.wc_str(), inputArg.wc_str(), L"SCREENANDFILE", nullptr};
  // -1 stands for a solver that never started. It stays when the program is missing and is also
  // what RunSolverProgram returns for a failed start.
  long code = -1;
  const wxDateTime started = wxDateTime::Now();
  if (wxFileName::IsFileExecutable(programPath)) {
    SetStatusText(wxGetTranslation("Solver run in progress: ") + inputArg, 0);
    code = RunSolverProgram(argv);
    SetStatusText(wxEmptyString, 0);
  }
  if (closeAfterRun) {  // stopped: its files are no results
    // The flags are copied and reset before Close, because Close runs OnClose again at once. With
    // runPid back at 0 that call takes the ordinary path, and a forced close stays one that cannot
    // be vetoed.
    const bool forced = closeForced;
    closeAfterRun = closeForced = false;
    Close(forced);
    return;
  }
  // 2 is the one exit code taken as success here; any other, 0 included, leads to the error
  // message.
  if (code == 2) {
    ImportResultFiles(wxString::FromUTF8(base));
    return;
  }
  const std::string statusPath = base + ".status";
  wxString message =
      wxString::Format(wxGetTranslation("Solver terminated with error-code: %ld!"), code);
  if (!wxFileName::IsFileExecutable(programPath))
    message += "\n\nThe solver program " + programPath + " was not found.";
  else if (code == -1)
    message += "\n\nThe solver program " + programPath + " could not be started.";
  // a status file left by an earlier run says nothing of this one
  wxDateTime written;
  const wxFileName status(wxString::FromUTF8(statusPath));
  // The second of tolerance allows for file times cut to whole seconds. A run started at
  // 10:00:05.7 may leave a file stamped 10:00:05, which would look older than the run; against
  // 10:00:04.7 it counts as fresh.
  const bool fresh = status.FileExists() && status.GetTimes(nullptr, &written, nullptr) &&
                     !written.IsEarlierThan(started.Subtract(wxTimeSpan::Seconds(1)));
  const std::string errors = fresh ? GUI_statusFileErrors(statusPath, 5) : std::string();
  if (!errors.empty()) message += "\n\n" + wxString::FromUTF8(errors);
  // The two buttons carry their own labels: wxNO is the answer that opens the status file, and any
  // other answer ends the command.
  const int answer =
      GUI_showMessage(this, message, "Error:", wxYES_NO | wxICON_ERROR, wxGetTranslation("&Cancel"),
                      wxGetTranslation("&Open solver status file"));
  if (answer != wxNO) return;
  const char* editorSetting = std::getenv("TALVERO_EDITOR");
  // A variable that is set but empty counts as unset, and the desktop's default opener is used.
  const wxString editor =
      editorSetting && *editorSetting ? wxString::FromUTF8(editorSetting) : wxString("xdg-open");
  const wxString statusArg = wxString::FromUTF8(statusPath);
  // a program that is not there is found out before the start: the started child cannot tell
  wxPathList searchPath;
  searchPath.AddEnvList("PATH");
  // A name with a slash is taken as a path as it stands. A bare name such as "gedit" is searched
  // for in PATH and gives an empty string when it is not found.
  const wxString editorPath =
      editor.Contains("/") ? editor : searchPath.FindAbsoluteValidPath(editor);
  if (editorPath.empty() || !wxFileName::IsFileExecutable(editorPath)) {
    showEditorFailure(this, editor, statusArg, "The editor was not found.");
    return;
  }
  const wxChar* editorArgv[] = {editorPath.wc_str(), statusArg.wc_str(), nullptr};
  auto* process = new EditorProcess(editor, statusArg);
  // Keeps the library's own log window away, since a failed start is reported by the message
  // below.
  wxLogNull quiet;
  if (wxExecute(editorArgv, wxEXEC_ASYNC, process) <= 0) {
    // No process was started, so OnTerminate will never come to delete the object. After a
    // successful start it must not be deleted here.
    delete process;
    showEditorFailure(this, editor, statusArg, "The editor could not be started.");
  }
}

namespace {

// The solver as a child: its end leaves the event loop that waits for it.
class SolverProcess : public wxProcess {
 public:
  // Lives on the stack of RunSolverProgram, so unlike the editor's process it must not delete
  // itself. The loop it refers to is declared before it and therefore outlives it.
  explicit SolverProcess(wxEventLoopBase& loop) : loop_(loop) {}
  void OnTerminate(int, int status) override {
    // Both values are set before the loop is told to exit, because RunSolverProgram reads them as
    // soon as the wait returns.
    code = status;
    ended = true;
    // the end may come while a dialog's loop runs inside this one
    if (loop_.IsRunning())
      loop_.Exit();
    else
      loop_.ScheduleExit();
  }
  bool ended = false;
  int code = -1;

 private:
  wxEventLoopBase& loop_;
};

}  // namespace

// Starts the solver and waits in an event loop of its own, so the window still repaints and can
// receive a close request. Returns the exit code, or -1 if the start failed; the null-ended argv
// is needed only for the start.
long Talvero::RunSolverProgram(const wxChar** argv) {
  wxGUIEventLoop loop;
  SolverProcess process(loop);
  {
    wxLogNull quiet;  // a failed start is reported by the caller's message, not by a log window
    // From here on a positive runPid tells OnClose and the kill timer that a run is going on.
    runPid = wxExecute(argv, wxEXEC_ASYNC, &process);
  }
  if (runPid <= 0) {
    // The failed start may have left a negative number; 0 is the value that means no run.
    runPid = 0;
    return -1;
  }
  // this window stays open to a close request; its panes and menus wait with the others
  wxWindowDisabler others(this);
  // The frame itself is left enabled so that it can be closed, which means its menus and panes
  // have to be disabled one by one. Otherwise a command could change or clear the model during the
  // run.
  wxMenuBar* menus = GetMenuBar();
  for (size_t i = 0; menus != nullptr && i < menus->GetMenuCount(); ++i) menus->EnableTop(i, false);
  for (wxWindow* pane :
       {static_cast<wxWindow*>(treePane), static_cast<wxWindow*>(leftPane),
        static_cast<wxWindow*>(outputPane), viewWindow, static_cast<wxWindow*>(GetToolBar())})
    if (pane != nullptr) pane->Disable();
  // If the end has already been reported, entering the loop would wait for an exit that nobody
  // requests any more.
  if (!process.ended) loop.Run();
  for (wxWindow* pane :
       {static_cast<wxWindow*>(treePane), static_cast<wxWindow*>(leftPane),
        static_cast<wxWindow*>(outputPane), viewWindow, static_cast<wxWindow*>(GetToolBar())})
    if (pane != nullptr) pane->Enable();
  for (size_t i = 0; menus != nullptr && i < menus->GetMenuCount(); ++i) menus->EnableTop(i, true);
  // Stopped before the function returns, so that a timer left from this run cannot kill a later
  // one.
  runKillTimer.Stop();
  runPid = 0;
  return process.code;
}

void Talvero::OnWriteInputFile(wxCommandEvent&) {
  // Two quiet exits: the user refused to overwrite, or the writing succeeded. The message is left
  // for a failed write.
  if (!MayWriteRunFiles() || gDatabase->WriteSolverInput()) return;
  GUI_showMessage(nullptr, "Failed writing solver input file!", "Error:", wxOK | wxCENTRE);
}

void Talvero::OnImportResults(wxCommandEvent&) {
  wxFileDialog dialog(this, "select Talvero Solver Result File",
                      wxString::FromUTF8(gDatabase->modelDirectory), wxEmptyString,
                      "state results file  (*.srf)|*.srf", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  dialog.Centre(wxBOTH);
  if (dialog.ShowModal() != wxID_OK) return;
  // The importer gets a base path, as it does after a run: choosing "/m/car.srf" passes "/m/car".
  ImportResultFiles(wxString::FromUTF8(GUI_resultBasePath(absolutePath(dialog.GetPath()))));
}
