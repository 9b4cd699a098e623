/*
 * Runs the modal dialog that edits the solver settings of the model database. The constructor
 * copies the database into a working SolverSettings, builds the controls and fills them, and from
 * then on the check and read methods move field contents into that copy. Events run these methods
 * one at a time, and OK runs them all again in a fixed order, because later checks use values that
 * earlier ones stored. A refused field raises the shared `invalid` flag, and the database is
 * written in one go only when no check has raised it. The pages of the two solvers exist side by
 * side, but just the chosen one sits in the notebook.
 */
#include "GUI_Solver.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DATABASE.h"
#include "GUI_DialogRules.h"
#include "GUI_FieldValidation.h"
#include "GUI_Globals.h"

namespace {
enum {
  // Every identifier must stay unique in the dialog: the event table routes by it, the shared
  // handlers pass it on to the checks, and CheckNumber and ReadNewtonField find their control with
  // FindWindow(id).
  kDialog = 11700,
  kNotebook,
  kSimulationPage,
  kHhtPage,
  kDebugPage,
  kAnalysisName,
  kTimeEnd,
  kOutputBegin,
  kOutputStep,
  kMinStep,
  kMaxStep,
  kSolverChoice,
  kExactOutput,
  kForceFile,
  kVelocityFile,
  kStateFile,
  kAccelerationFile,
  kMeasureFile,
  kStatesFromFile,
  kVelocitiesFromFile,
  kStatesPicker,
  kVelocitiesPicker,
  kDebugLevel,
  kDebugBegin,
  kDebugEnd,
  kSimInterval,
  kAlpha,
  kInnerIterations,
  kTolerance,
  kNewmark,
  kReuse,
  kAccuracy,
  kNewtonPage,
  kMode,
  kForceError,
  kConstraintError,
  kNewtonIterations,
  kReductions
};

// wxString to UTF-8 bytes, the form in which names and paths go into the database; FromUTF8 is the
// way back.
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// atoi without its overflow: the leading integer, clamped to int
int readInt(const wxString& text) {
  // strtol gives 0 for a text without leading digits and saturates at the limits of long. Where
  // long is 64 bits wide the clamp below matters: "3000000000" becomes 2147483647 instead of being
  // cut to a wrong int.
  const long value = std::strtol(std::string(text.utf8_str()).c_str(), nullptr, 10);
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// Adds one label and one field, which fill exactly one row of the two-column grid. The field needs
// wxTE_PROCESS_ENTER, as without it the control sends no EVT_TEXT_ENTER and the table's handlers
// for it would not run.
wxTextCtrl* addTextRow(wxWindow* page, wxFlexGridSizer* grid, const char* label, int id) {
  grid->Add(new wxStaticText(page, wxID_STATIC, wxGetTranslation(label)), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* field =
      new wxTextCtrl(page, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  grid->Add(field, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  return field;
}

// The items are translated for display but keep their order, so code that works with the selection
// index does not depend on the language.
wxChoice* addChoiceRow(wxWindow* page, wxFlexGridSizer* grid, const char* label, int id,
                       std::initializer_list<const char*> items) {
  grid->Add(new wxStaticText(page, wxID_STATIC, wxGetTranslation(label)), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxArrayString texts;
  for (const char* item : items) texts.Add(wxGetTranslation(item));
  auto* choice = new wxChoice(page, id, wxDefaultPosition, wxDefaultSize, texts);
  grid->Add(choice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  return choice;
}

// a page panel with its vertical box and two-column grid
wxPanel* makePage(wxNotebook* notebook, int id, wxBoxSizer** box, wxFlexGridSizer** grid) {
  // The notebook is the parent, but the page is not added as a tab here; ShowSettings does that. A
  // page without a tab can therefore still be reached through FindWindow.
  auto* page =
      new wxPanel(notebook, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  *box = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(*box);
  *grid = new wxFlexGridSizer(2, 0, 0);
  (*grid)->AddGrowableCol(1);
  (*box)->Add(*grid, 0, wxEXPAND | wxALL, 5);
  return page;
}

// The border also selects the layout: 10 is for boxes stacked in a page's vertical box, which take
// no further flags; another value, such as the 5 used beside the file pickers, makes the box fill
// and centre in its grid cell.
wxCheckBox* addBox(wxWindow* page, wxSizer* sizer, const char* label, int id, int border) {
  auto* box = new wxCheckBox(page, id, wxGetTranslation(label));
  sizer->Add(box, 0, (border == 10 ? 0 : wxEXPAND | wxALIGN_CENTER_VERTICAL) | wxALL, border);
  return box;
}
}  // namespace

// Reads the settings one by one into an independent copy, so edits stay out of the database until
// StoreInto. The two functions must list the same settings: one missing here would be written back
// with its default, one missing there would lose the user's change.
SolverSettings SolverSettings::FromDatabase(const DATABASE& db) {
  SolverSettings s;
  s.SimulationTimeEnd = db.SimulationTimeEnd;
  s.SimulationMinTimeStep = db.SimulationMinTimeStep;
  s.SimulationMaxTimeStep = db.SimulationMaxTimeStep;
  s.OutputTimeBegin = db.OutputTimeBegin;
  s.OutputTimeStepSize = db.OutputTimeStepSize;
  s.isExactOutputTimeEnforced = db.isExactOutputTimeEnforced;
  // No control of the dialog edits this flag or WriteExtConstraintLagrangeResultFile; both are
  // carried along so that storing leaves them as they were.
  s.WriteConstraintForceResultFile = db.WriteConstraintForceResultFile;
  s.WriteForceResultFile = db.WriteForceResultFile;
  s.WriteVelocityResultFile = db.WriteVelocityResultFile;
  s.WriteStateResultFile = db.WriteStateResultFile;
  s.WriteAccelerationResultFile = db.WriteAccelerationResultFile;
  s.WriteExtConstraintLagrangeResultFile = db.WriteExtConstraintLagrangeResultFile;
  s.WriteMeasureResultFile = db.WriteMeasureResultFile;
  s.IsInitialPositionFromFileUsed = db.IsInitialPositionFromFileUsed;
  s.IsInitialVelocityFromFileUsed = db.IsInitialVelocityFromFileUsed;
  // The database holds paths as UTF-8 strings while the pickers work with wxString, hence the
  // conversion here and its reverse in StoreInto.
  s.UsePositionIniConditionsFromFile = wxString::FromUTF8(db.UsePositionIniConditionsFromFile);
  s.UseVelocityIniConditionsFromFile = wxString::FromUTF8(db.UseVelocityIniConditionsFromFile);
  s.SolverType = db.analysisType;
  s.DebugLevel = db.DebugLevel;
  s.DebugTimeBegin = db.DebugTimeBegin;
  s.DebugTimeEnd = db.DebugTimeEnd;
  s.useSimTimeInterval = db.useSimTimeInterval;
  s.Alpha = db.Alpha;
  // Index 0 is the first number of the "LU+FBS, FBS" field, index 1 the second.
  s.MaxNumberOfInnerIterations[0] = db.MaxNumberOfInnerIterations[0];
  s.MaxNumberOfInnerIterations[1] = db.MaxNumberOfInnerIterations[1];
  s.GlobalErrorTolerance = db.GlobalErrorTolerance;
  s.ModifyNewmark = db.ModifyNewmark;
  s.MaxNumOfTimeStepsUsingSameFactorizedJacobian = db.MaxNumOfTimeStepsUsingSameFactorizedJacobian;
  s.UsePardisoScalingAndMatching = db.UsePardisoScalingAndMatching;
  s.Mode = db.Mode;
  s.EpsForNormOfForceResiduum = db.EpsForNormOfForceResiduum;
  s.EpsForNormOfConstraintResiduum = db.EpsForNormOfConstraintResiduum;
  s.MaxNumberOfIterations = db.MaxNumberOfIterations;
  s.MaxNumberOfStepSizeReductions = db.MaxNumberOfStepSizeReductions;
  s.AnalysisName = db.analysisName;
  return s;
}

// The counterpart of FromDatabase. It tests nothing itself, so it must run only after OnOK has
// found every field acceptable.
void SolverSettings::StoreInto(DATABASE& db) const {
  db.SimulationTimeEnd = SimulationTimeEnd;
  db.SimulationMinTimeStep = SimulationMinTimeStep;
  db.SimulationMaxTimeStep = SimulationMaxTimeStep;
  db.OutputTimeBegin = OutputTimeBegin;
  db.OutputTimeStepSize = OutputTimeStepSize;
  db.isExactOutputTimeEnforced = isExactOutputTimeEnforced;
  db.WriteConstraintForceResultFile = WriteConstraintForceResultFile;
  db.WriteForceResultFile = WriteForceResultFile;
  db.WriteVelocityResultFile = WriteVelocityResultFile;
  db.WriteStateResultFile = WriteStateResultFile;
  db.WriteAccelerationResultFile = WriteAccelerationResultFile;
  db.WriteExtConstraintLagrangeResultFile = WriteExtConstraintLagrangeResultFile;
  db.WriteMeasureResultFile = WriteMeasureResultFile;
  db.IsInitialPositionFromFileUsed = IsInitialPositionFromFileUsed;
  db.IsInitialVelocityFromFileUsed = IsInitialVelocityFromFileUsed;
  db.UsePositionIniConditionsFromFile = utf8(UsePositionIniConditionsFromFile);
  db.UseVelocityIniConditionsFromFile = utf8(UseVelocityIniConditionsFromFile);
  db.analysisType = SolverType;
  db.DebugLevel = DebugLevel;
  db.DebugTimeBegin = DebugTimeBegin;
  db.DebugTimeEnd = DebugTimeEnd;
  db.useSimTimeInterval = useSimTimeInterval;
  db.Alpha = Alpha;
  db.MaxNumberOfInnerIterations[0] = MaxNumberOfInnerIterations[0];
  db.MaxNumberOfInnerIterations[1] = MaxNumberOfInnerIterations[1];
  db.GlobalErrorTolerance = GlobalErrorTolerance;
  db.ModifyNewmark = ModifyNewmark;
  db.MaxNumOfTimeStepsUsingSameFactorizedJacobian = MaxNumOfTimeStepsUsingSameFactorizedJacobian;
  db.UsePardisoScalingAndMatching = UsePardisoScalingAndMatching;
  db.Mode = Mode;
  db.EpsForNormOfForceResiduum = EpsForNormOfForceResiduum;
  db.EpsForNormOfConstraintResiduum = EpsForNormOfConstraintResiduum;
  db.MaxNumberOfIterations = MaxNumberOfIterations;
  db.MaxNumberOfStepSizeReductions = MaxNumberOfStepSizeReductions;
  db.analysisName = AnalysisName;
}

// Creation by class name uses the default constructor, which builds no controls. This is why the
// destructor tests solverChoice for null.
wxIMPLEMENT_DYNAMIC_CLASS(Solver, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Solver, wxDialog)
  EVT_TEXT_ENTER(kAnalysisName, Solver::OnAnalysisNameEnter)
  EVT_TEXT_ENTER(kTimeEnd, Solver::OnNumberEnter)
  EVT_TEXT_ENTER(kOutputBegin, Solver::OnNumberEnter)
  EVT_TEXT_ENTER(kOutputStep, Solver::OnNumberEnter)
  EVT_TEXT_ENTER(kMinStep, Solver::OnNumberEnter)
  EVT_TEXT_ENTER(kMaxStep, Solver::OnNumberEnter)
  EVT_CHOICE(kSolverChoice, Solver::OnSolverTypeChoice)
  EVT_CHECKBOX(kExactOutput, Solver::OnCheckBox)
  EVT_CHECKBOX(kForceFile, Solver::OnCheckBox)
  EVT_CHECKBOX(kVelocityFile, Solver::OnCheckBox)
  EVT_CHECKBOX(kStateFile, Solver::OnCheckBox)
  EVT_CHECKBOX(kAccelerationFile, Solver::OnCheckBox)
  EVT_CHECKBOX(kStatesFromFile, Solver::OnCheckBox)
  EVT_CHECKBOX(kVelocitiesFromFile, Solver::OnCheckBox)
  EVT_FILEPICKER_CHANGED(kStatesPicker, Solver::OnStatesFileChanged)
  EVT_FILEPICKER_CHANGED(kVelocitiesPicker, Solver::OnVelocitiesFileChanged)
  EVT_CHOICE(kDebugLevel, Solver::OnDebugLevelChoice)
  EVT_TEXT_ENTER(kDebugBegin, Solver::OnNumberEnter)
  EVT_TEXT_ENTER(kDebugEnd, Solver::OnNumberEnter)
  EVT_CHECKBOX(kSimInterval, Solver::OnCheckBox)
  EVT_TEXT_ENTER(kAlpha, Solver::OnNumberEnter)
  EVT_TEXT_ENTER(kInnerIterations, Solver::OnPairEnter)
  EVT_TEXT_ENTER(kTolerance, Solver::OnNumberEnter)
  EVT_CHECKBOX(kNewmark, Solver::OnCheckBox)
  EVT_TEXT_ENTER(kReuse, Solver::OnNumberEnter)
  EVT_CHECKBOX(kAccuracy, Solver::OnCheckBox)
  EVT_TEXT_ENTER(kForceError, Solver::OnNewtonEnter)
  EVT_TEXT_ENTER(kConstraintError, Solver::OnNewtonEnter)
  EVT_TEXT_ENTER(kNewtonIterations, Solver::OnNewtonEnter)
  EVT_TEXT_ENTER(kReductions, Solver::OnNewtonEnter)
  EVT_BUTTON(wxID_OK, Solver::OnOK)
  EVT_BUTTON(wxID_CANCEL, Solver::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    Solver::Solver() = default;

// Needs gDatabase to be set, as it is dereferenced at once. The order is fixed: the window must
// exist before controls can be its children, and the controls before they can be filled.
Solver::Solver(wxWindow* parent) {
  settings = SolverSettings::FromDatabase(*gDatabase);
  // Keeps command events of the controls from travelling past the dialog to its parent window. The
  // style is set before the window is created.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  Create(parent, kDialog, wxGetTranslation("Solver settings"), wxDefaultPosition, wxSize(400, 300),
         wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  LayoutControls();
  ShowSettings();
  // Comes after ShowSettings, since only then does the notebook have its pages. The sizer's
  // minimum replaces the 400 x 300 given above where more room is needed.
  if (GetSizer() != nullptr) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
}

// The selection tells which solver page is detached: 0 means the HHT page is in the notebook and
// the Newton page is out, anything else the reverse. This holds because ShowSettings and
// OnSolverTypeChoice keep page and selection in step. The controls can still be asked here, as the
// base class destroys them later.
Solver::~Solver() {
  // the solver page outside the notebook is not destroyed with it
  wxPanel* detached =
      solverChoice != nullptr && solverChoice->GetSelection() != 0 ? hhtPage : newtonPage;
  delete detached;
}

// Builds all controls, including those of both solver pages, but adds no page to the notebook and
// shows no setting.
void Solver::LayoutControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  top->Add(inner, 0, wxEXPAND | wxALL, 5);
  notebook = new wxNotebook(this, kNotebook);
  inner->Add(notebook, 0, wxEXPAND | wxALL, 5);

  // Both pointers are set anew by each makePage call, so all rows and boxes of a page have to be
  // added before the next page is made.
  wxBoxSizer* box;
  wxFlexGridSizer* grid;
  wxPanel* simulation = makePage(notebook, kSimulationPage, &box, &grid);
  analysisNameCtrl = addTextRow(simulation, grid, "Analysis name:", kAnalysisName);
  timeEndCtrl = addTextRow(simulation, grid, "Simulation time end:", kTimeEnd);
  outputBeginCtrl = addTextRow(simulation, grid, "Output time begin:", kOutputBegin);
  outputStepCtrl = addTextRow(simulation, grid, "Output time step size:", kOutputStep);
  minStepCtrl = addTextRow(simulation, grid, "Simulation min time step:", kMinStep);
  maxStepCtrl = addTextRow(simulation, grid, "Simulation max time step:", kMaxStep);
  solverChoice = addChoiceRow(simulation, grid, "Solver:", kSolverChoice,
                              {"DYNAMIC (HHT)", "STATIC (NEWTON)"});
  exactOutputBox = addBox(simulation, box, "Exact output time enforced", kExactOutput, 10);
  forceFileBox = addBox(simulation, box, "Write force result file", kForceFile, 10);
  stateFileBox = addBox(simulation, box, "Write state result file", kStateFile, 10);
  velocityFileBox = addBox(simulation, box, "Write velocity result file", kVelocityFile, 10);
  accelerationFileBox =
      addBox(simulation, box, "Write acceleration result file", kAccelerationFile, 10);
  measureFileBox = addBox(simulation, box, "Write measure result file", kMeasureFile, 10);
  auto* initial = new wxStaticBoxSizer(
      new wxStaticBox(simulation, wxID_ANY, wxGetTranslation("Initial values from file:")),
      wxVERTICAL);
  box->Add(initial, 0, wxEXPAND | wxALL, 5);
  auto* initialGrid = new wxFlexGridSizer(2, 0, 0);
  initialGrid->AddGrowableCol(1);  // the pickers take the width, so that a path shows whole
  initial->Add(initialGrid, 0, wxEXPAND | wxALL, 5);
  // The text field lets a path be typed as well as picked, which is why the change handlers see
  // unfinished paths.
  const long pickerStyle = wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST;
  statesFromFileBox =
      addBox(simulation, initialGrid, "Use initial states from file", kStatesFromFile, 5);
  statesPicker = new wxFilePickerCtrl(simulation, kStatesPicker, wxEmptyString, wxEmptyString,
                                      wxEmptyString, wxDefaultPosition, wxDefaultSize, pickerStyle);
  initialGrid->Add(statesPicker, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  velocitiesFromFileBox =
      addBox(simulation, initialGrid, "Use initial velocities from file", kVelocitiesFromFile, 5);
  velocitiesPicker =
      new wxFilePickerCtrl(simulation, kVelocitiesPicker, wxEmptyString, wxEmptyString,
                           wxEmptyString, wxDefaultPosition, wxDefaultSize, pickerStyle);
  initialGrid->Add(velocitiesPicker, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  debugPage = makePage(notebook, kDebugPage, &box, &grid);
  debugLevelChoice =
      addChoiceRow(debugPage, grid, "Debug level:", kDebugLevel, {"0", "1", "2", "3"});
  debugBeginCtrl = addTextRow(debugPage, grid, "Debug time begin:", kDebugBegin);
  debugEndCtrl = addTextRow(debugPage, grid, "Debug time end:", kDebugEnd);
  simIntervalBox =
      addBox(debugPage, box, "Use time interval of simulation settings", kSimInterval, 10);

  hhtPage = makePage(notebook, kHhtPage, &box, &grid);
  alphaCtrl = addTextRow(hhtPage, grid, "Alpha [-1/3, 0] :", kAlpha);
  iterationsCtrl =
      addTextRow(hhtPage, grid, "Max Number of Iterations (LU+FBS, FBS):", kInnerIterations);
  toleranceCtrl = addTextRow(hhtPage, grid, "Global Error Tolerance:", kTolerance);
  reuseCtrl = addTextRow(hhtPage, grid, "Max Number of Steps Reusing Factorization:", kReuse);
  // The two check boxes share one grid row, taking the label column and the field column.
  newmarkBox = new wxCheckBox(hhtPage, kNewmark,
                              wxGetTranslation("Modify Newmark (recommended for fast rotations)"));
  grid->Add(newmarkBox, 0, wxALL, 5);
  accuracyBox = new wxCheckBox(hhtPage, kAccuracy, wxGetTranslation("Improved Accuracy"));
  grid->Add(accuracyBox, 0, wxALL, 5);

  newtonPage = makePage(notebook, kNewtonPage, &box, &grid);
  modeChoice = addChoiceRow(newtonPage, grid, "Mode:", kMode, {"SVD", "Pardiso"});
  forceErrorCtrl = addTextRow(newtonPage, grid, "Max Error in Forces:", kForceError);
  constraintErrorCtrl = addTextRow(newtonPage, grid, "Max Error in Constraints:", kConstraintError);
  newtonIterationsCtrl =
      addTextRow(newtonPage, grid, "Max Number of Iterations:", kNewtonIterations);
  reductionsCtrl = addTextRow(newtonPage, grid, "Max Number of Step-Size Reductions:", kReductions);

  // Starting selections. Those for the debug level and the mode remain when the stored value has
  // no matching entry, since ShowSettings then leaves the choice alone.
  solverChoice->SetSelection(0);
  debugLevelChoice->SetSelection(1);
  modeChoice->SetSelection(1);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
  buttons->Realize();
  inner->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// Shows a single value through `numbers`, the same object that ReadNumber later reads the field
// with; it takes an array, hence the address and the count of 1.
void Solver::ShowNumber(wxTextCtrl* field, double value, const char* format) {
  numbers.Show(field, &value, 1, format);
}

// Fills the controls from `settings` and adds the notebook pages. It must run only once per
// dialog, because a second run would add the pages again.
void Solver::ShowSettings() {
  const SolverSettings& s = settings;
  analysisNameCtrl->SetValue(wxString::FromUTF8(s.AnalysisName));
  ShowNumber(timeEndCtrl, s.SimulationTimeEnd, "%lf");
  ShowNumber(outputBeginCtrl, s.OutputTimeBegin, "%lf");
  ShowNumber(outputStepCtrl, s.OutputTimeStepSize, "%e");
  ShowNumber(minStepCtrl, s.SimulationMinTimeStep, "%e");
  ShowNumber(maxStepCtrl, s.SimulationMaxTimeStep, "%e");
  exactOutputBox->SetValue(s.isExactOutputTimeEnforced);
  forceFileBox->SetValue(s.WriteForceResultFile);
  stateFileBox->SetValue(s.WriteStateResultFile);
  velocityFileBox->SetValue(s.WriteVelocityResultFile);
  accelerationFileBox->SetValue(s.WriteAccelerationResultFile);
  measureFileBox->SetValue(s.WriteMeasureResultFile);
  statesFromFileBox->SetValue(s.IsInitialPositionFromFileUsed);
  velocitiesFromFileBox->SetValue(s.IsInitialVelocityFromFileUsed);
  statesPicker->SetPath(s.UsePositionIniConditionsFromFile);
  velocitiesPicker->SetPath(s.UseVelocityIniConditionsFromFile);
  ShowNumber(alphaCtrl, s.Alpha, "%lf");
  iterationsCtrl->SetValue(
      wxString::Format("%d, %d", s.MaxNumberOfInnerIterations[0], s.MaxNumberOfInnerIterations[1]));
  ShowNumber(toleranceCtrl, s.GlobalErrorTolerance, "%e");
  reuseCtrl->SetValue(wxString::Format("%d", s.MaxNumOfTimeStepsUsingSameFactorizedJacobian));
  newmarkBox->SetValue(s.ModifyNewmark);
  accuracyBox->SetValue(s.UsePardisoScalingAndMatching);
  ShowNumber(forceErrorCtrl, s.EpsForNormOfForceResiduum, "%e");
  ShowNumber(constraintErrorCtrl, s.EpsForNormOfConstraintResiduum, "%e");
  newtonIterationsCtrl->SetValue(wxString::Format("%d", s.MaxNumberOfIterations));
  reductionsCtrl->SetValue(wxString::Format("%d", s.MaxNumberOfStepSizeReductions));
  ShowNumber(debugBeginCtrl, s.DebugTimeBegin, "%lf");
  ShowNumber(debugEndCtrl, s.DebugTimeEnd, "%lf");
  simIntervalBox->SetValue(s.useSimTimeInterval);

  // The simulation page has no member of its own and is found by its identifier. The order made
  // here, simulation 0, solver 1, debug 2, is what OnSolverTypeChoice relies on when it removes
  // pages by index.
  notebook->AddPage(notebook->FindWindow(kSimulationPage), wxGetTranslation("Simulation Settings"));
  if (s.SolverType == 0) {
    notebook->AddPage(hhtPage, wxGetTranslation("HHT Settings"));
  } else {
    notebook->AddPage(newtonPage, wxGetTranslation("NEWTON Settings"));
  }
  notebook->AddPage(debugPage, wxGetTranslation("Debug Settings"));
  // SetSelection sends no event, so OnSolverTypeChoice does not run and the matching page had to
  // be added above. A type other than 0 counts as Newton and is stored as 1 by OK.
  solverChoice->SetSelection(s.SolverType == 0 ? 0 : 1);
  statesPicker->Enable(s.IsInitialPositionFromFileUsed);
  velocitiesPicker->Enable(s.IsInitialVelocityFromFileUsed);
  // The level is looked up by its text. With a stored level of 7, for example, nothing is found,
  // the choice stays at "1", and OK stores 1.
  const int level = debugLevelChoice->FindString(wxString::Format("%d", s.DebugLevel));
  if (level != wxNOT_FOUND) debugLevelChoice->SetSelection(level);
  // The stored mode is itself the index into the choice, so it is used only within 0 to count - 1.
  if (s.Mode >= 0 && s.Mode < static_cast<int>(modeChoice->GetCount()))
    modeChoice->SetSelection(s.Mode);
  debugBeginCtrl->Enable(!s.useSimTimeInterval);
  debugEndCtrl->Enable(!s.useSimTimeInterval);
}

// ---- checks ----

void Solver::CheckAnalysisName() {
  const std::string name = utf8(analysisNameCtrl->GetValue());
  // A refused name stays in its field, marked, while the setting keeps the last accepted one. Like
  // the other checks, this one only raises `invalid`; OnOK is what clears it.
  const bool ok = GUI_isAnalysisName(name);
  GUI_markField(analysisNameCtrl, ok);
  if (ok)
    settings.AnalysisName = name;
  else
    invalid = true;
}

// One routine for all fields in the table below: read the text, judge the value by its rule,
// rewrite the field in its format, store it if accepted. A value that reads but breaks its rule is
// still rewritten, yet not stored. The minimum step has one more step: for 1e-20 the field shows
// 1.000000e-20, while the setting becomes 1e-15.
void Solver::CheckNumber(int id) {
  // Ties a field to its rule, its display format and the member it sets. A null target marks the
  // count of reused steps, whose setting is an int and cannot be reached through a pointer to a
  // double member.
  struct Field {
    int id;
    GUI_SolverNumber rule;
    const char* format;
    double SolverSettings::*target;
  };
  static const Field fields[] = {
      {kTimeEnd, GUI_SolverNumber::TimeEnd, "%lf", &SolverSettings::SimulationTimeEnd},
      {kOutputBegin, GUI_SolverNumber::OutputBegin, "%lf", &SolverSettings::OutputTimeBegin},
      {kOutputStep, GUI_SolverNumber::OutputStep, "%e", &SolverSettings::OutputTimeStepSize},
      {kMinStep, GUI_SolverNumber::MinStep, "%e", &SolverSettings::SimulationMinTimeStep},
      {kMaxStep, GUI_SolverNumber::MaxStep, "%e", &SolverSettings::SimulationMaxTimeStep},
      {kDebugBegin, GUI_SolverNumber::DebugBegin, "%lf", &SolverSettings::DebugTimeBegin},
      {kDebugEnd, GUI_SolverNumber::DebugEnd, "%lf", &SolverSettings::DebugTimeEnd},
      {kAlpha, GUI_SolverNumber::Alpha, "%lf", &SolverSettings::Alpha},
      {kTolerance, GUI_SolverNumber::Tolerance, "%e", &SolverSettings::GlobalErrorTolerance},
      {kReuse, GUI_SolverNumber::ReusedSteps, "%d", nullptr}};
  const Field* field = std::find_if(std::begin(fields), std::end(fields),
                                    [id](const Field& f) { return f.id == id; });
  // An identifier without a table entry is ignored and leaves `invalid` as it is.
  if (field == std::end(fields)) return;
  auto* control = static_cast<wxTextCtrl*>(FindWindow(id));
  SolverSettings& s = settings;
  double value = 0;
  int count = 0;
  // a text that is not a number in full (a whole one for the count of steps) stays as typed
  const bool read = field->target == nullptr ? GUI_readInteger(utf8(control->GetValue()), count)
                                             : numbers.ReadNumber(control, value);
  // The rule check takes a double, so the whole number is passed on in that form.
  if (field->target == nullptr) value = count;
  // The value is judged against the minimum step, debug begin and simulation end now in
  // `settings`, not against what their fields currently show. Whoever checks several fields must
  // therefore check those three before the fields that depend on them.
  const bool ok = read && GUI_solverAccepts(field->rule, value, s.SimulationMinTimeStep,
                                            s.DebugTimeBegin, s.SimulationTimeEnd);
  if (field->target == nullptr) {
    // ChangeValue replaces the text without sending a text event.
    if (read) control->ChangeValue(wxString::Format("%d", count));
    if (ok) s.MaxNumOfTimeStepsUsingSameFactorizedJacobian = count;
  } else {
    if (read) ShowNumber(control, value, field->format);
    if (ok) s.*(field->target) = value;
  }
  // the solver takes no smaller minimum step
  if (id == kMinStep && read && value <= 1e-15) s.SimulationMinTimeStep = 1e-15;
  if (!ok) invalid = true;
  GUI_markField(control, ok);
}

// Takes both iteration counts or neither: if the text does not read as a pair, the stored counts
// and the typed text stay. A pair is rewritten in one form, such as "20, 30".
void Solver::CheckPair() {
  int pair[2];
  const bool ok = GUI_readIntPair(utf8(iterationsCtrl->GetValue()), pair);
  if (ok) {
    iterationsCtrl->ChangeValue(wxString::Format("%d, %d", pair[0], pair[1]));
    settings.MaxNumberOfInnerIterations[0] = pair[0];
    settings.MaxNumberOfInnerIterations[1] = pair[1];
  } else {
    invalid = true;
  }
  GUI_markField(iterationsCtrl, ok);
}

// Serves the four number fields of the Newton page: the two error bounds are read as
// floating-point numbers, the two counts as integers. A text that does not read keeps the former
// setting, marks the field and raises `invalid`.
void Solver::ReadNewtonField(int id) {
  wxTextCtrl* field = static_cast<wxTextCtrl*>(FindWindow(id));
  if (id == kForceError || id == kConstraintError) {
    double value = 0;
    if (numbers.ReadNumber(field, value)) {
      ShowNumber(field, value, "%e");
    } else {
      invalid = true;
      GUI_markField(field, false);
      return;
    }
    (id == kForceError ? settings.EpsForNormOfForceResiduum
                       : settings.EpsForNormOfConstraintResiduum) = value;
  } else {
    int value = 0;
    const bool read = GUI_readInteger(utf8(field->GetValue()), value);
    GUI_markField(field, read);
    if (!read) {
      invalid = true;
      return;
    }
    field->ChangeValue(wxString::Format("%d", value));
    (id == kNewtonIterations ? settings.MaxNumberOfIterations
                             : settings.MaxNumberOfStepSizeReductions) = value;
  }
}

// Copies a box into its setting by identifier, so the event handler and OnOK share the same code.
// Boxes that govern other controls also update them here: the file boxes enable their picker, the
// interval box the debug times.
void Solver::ReadCheckBox(int id) {
  SolverSettings& s = settings;
  switch (id) {
    case kExactOutput: s.isExactOutputTimeEnforced = exactOutputBox->GetValue(); break;
    case kForceFile: s.WriteForceResultFile = forceFileBox->GetValue(); break;
    case kVelocityFile: s.WriteVelocityResultFile = velocityFileBox->GetValue(); break;
    case kStateFile: s.WriteStateResultFile = stateFileBox->GetValue(); break;
    case kAccelerationFile: s.WriteAccelerationResultFile = accelerationFileBox->GetValue(); break;
    // The event table has no entry for this box, so its setting changes only when OnOK reads it.
    case kMeasureFile: s.WriteMeasureResultFile = measureFileBox->GetValue(); break;
    case kStatesFromFile:
      s.IsInitialPositionFromFileUsed = statesFromFileBox->GetValue();
      statesPicker->Enable(s.IsInitialPositionFromFileUsed);
      break;
    case kVelocitiesFromFile:
      s.IsInitialVelocityFromFileUsed = velocitiesFromFileBox->GetValue();
      velocitiesPicker->Enable(s.IsInitialVelocityFromFileUsed);
      break;
    case kSimInterval:
      s.useSimTimeInterval = simIntervalBox->GetValue();
      ApplyDebugInterval();
      break;
    case kNewmark: s.ModifyNewmark = newmarkBox->GetValue(); break;
    case kAccuracy: s.UsePardisoScalingAndMatching = accuracyBox->GetValue(); break;
    default: break;
  }
}

namespace {
const char* const kUnwritablePath = "A path must not contain \"%\" or control characters!";

// the picked path when it names a result file of the kind and can be written into the model
bool checkResultPath(wxFilePickerCtrl* picker, const char* extension, wxString& stored,
                     bool& invalid) {
  // The extension is tested first, and each refusal returns at once, so one path yields at most
  // one message. In both refusals `stored` keeps the former path and `invalid` is raised.
  const wxString path = picker->GetPath();
  if (!path.Contains(extension)) {
    GUI_fieldMessage(wxString::Format("no file *%s has been selected!", extension), "Error!");
    invalid = true;
    return false;
  }
  if (!GUI_isPlainText(utf8(path))) {
    GUI_fieldMessage(kUnwritablePath, "Error!");
    invalid = true;
    return false;
  }
  stored = path;
  return true;
}
}  // namespace

void Solver::CheckStatesFile() {
  checkResultPath(statesPicker, ".srf", settings.UsePositionIniConditionsFromFile, invalid);
}

void Solver::CheckVelocitiesFile() {
  checkResultPath(velocitiesPicker, ".vrf", settings.UseVelocityIniConditionsFromFile, invalid);
}

// Brings the debug time fields in line with the interval box. Unticked, it only enables them and
// leaves their contents; ticked, it locks them and sets the interval from 0 to the simulation end.
void Solver::ApplyDebugInterval() {
  const bool useSimulation = simIntervalBox->GetValue();
  debugBeginCtrl->Enable(!useSimulation);
  debugEndCtrl->Enable(!useSimulation);
  if (!useSimulation) return;
  ShowNumber(debugBeginCtrl, 0.0, "%lf");
  // the end field shows the simulation end as its field reads now
  double end = 0;
  // An end time that does not read is copied as it stands, so the debug end field shows the same
  // text and CheckNumber refuses both during OK.
  if (numbers.ReadNumber(timeEndCtrl, end))
    ShowNumber(debugEndCtrl, end, "%lf");
  else
    debugEndCtrl->ChangeValue(timeEndCtrl->GetValue());
  settings.DebugTimeBegin = 0;
  // Takes the last accepted simulation end, which can differ from the field shown until that field
  // has been checked. OnOK checks it first.
  settings.DebugTimeEnd = settings.SimulationTimeEnd;
}

void Solver::StoreDebugLevel() {
  // The setting is the number in the selected text, not the index; without a selection the text is
  // empty and gives 0.
  settings.DebugLevel = readInt(debugLevelChoice->GetStringSelection());
}

// ---- events ----

void Solver::OnAnalysisNameEnter(wxCommandEvent&) { CheckAnalysisName(); }
// The event carries the identifier of its control, which is all CheckNumber needs to find field
// and rule.
void Solver::OnNumberEnter(wxCommandEvent& event) { CheckNumber(event.GetId()); }
void Solver::OnPairEnter(wxCommandEvent&) { CheckPair(); }
void Solver::OnNewtonEnter(wxCommandEvent& event) { ReadNewtonField(event.GetId()); }
void Solver::OnDebugLevelChoice(wxCommandEvent&) { StoreDebugLevel(); }
void Solver::OnCheckBox(wxCommandEvent& event) { ReadCheckBox(event.GetId()); }
// The picker reports every keystroke in its text field: a path is judged once it names a file.
void Solver::OnStatesFileChanged(wxFileDirPickerEvent&) {
  // Without this test, every key typed in the picker's text field could bring up an error message.
  // OnOK calls the check without it.
  if (wxFileName::FileExists(statesPicker->GetPath())) CheckStatesFile();
}
void Solver::OnVelocitiesFileChanged(wxFileDirPickerEvent&) {
  if (wxFileName::FileExists(velocitiesPicker->GetPath())) CheckVelocitiesFile();
}

void Solver::OnSolverTypeChoice(wxCommandEvent&) {
  // Swaps the solver page only; `settings.SolverType` follows when OK is pressed.
  const bool hht = solverChoice->GetSelection() == 0;
  wxPanel* shown = hht ? hhtPage : newtonPage;
  // Removing from the back keeps the indices right: with page 1 removed first, the debug page
  // would move to 1 and index 2 would no longer exist. RemovePage detaches without destroying, so
  // text typed on a page is still there when its solver is chosen again.
  notebook->RemovePage(2);
  notebook->RemovePage(1);
  // a hidden page would have no tab
  shown->Show();
  notebook->AddPage(shown, wxGetTranslation(hht ? "HHT Settings" : "NEWTON Settings"));
  // Added again last, to restore the order of simulation, solver and debug.
  notebook->AddPage(debugPage, wxGetTranslation("Debug Settings"));
}

// Reads every control again, since a text typed without Enter has not reached `settings` yet. The
// fields of both solvers are checked whichever is chosen, so an unreadable entry on the detached
// page also keeps the dialog open.
void Solver::OnOK(wxCommandEvent&) {
  // Taken before the checks, so that GUI_explainRefusal has the message count from before this
  // attempt.
  const unsigned messagesBefore = GUI_fieldMessageCount();
  invalid = false;
  CheckAnalysisName();
  // The simulation end and the minimum step are stored here, ahead of the debug times, alpha and
  // the rest, whose checks receive them.
  for (int id : {kTimeEnd, kOutputBegin, kOutputStep, kMinStep, kMaxStep}) CheckNumber(id);
  for (int id : {kExactOutput, kForceFile, kVelocityFile, kStateFile, kAccelerationFile,
                 kMeasureFile, kStatesFromFile})
    ReadCheckBox(id);
  // A path is judged only if its box is ticked, so the box has to be read first; an unused path
  // cannot block OK.
  if (settings.IsInitialPositionFromFileUsed) CheckStatesFile();
  ReadCheckBox(kVelocitiesFromFile);
  if (settings.IsInitialVelocityFromFileUsed) CheckVelocitiesFile();
  settings.SolverType = solverChoice->GetSelection() == 0 ? 0 : 1;
  StoreDebugLevel();
  // Must come between the check of the simulation end and those of the debug times: with the box
  // ticked it fills the two debug fields that the next checks read.
  ApplyDebugInterval();
  settings.useSimTimeInterval = simIntervalBox->GetValue();
  CheckNumber(kDebugBegin);
  CheckNumber(kDebugEnd);
  CheckNumber(kAlpha);
  CheckPair();
  CheckNumber(kTolerance);
  ReadCheckBox(kNewmark);
  CheckNumber(kReuse);
  ReadCheckBox(kAccuracy);
  // The index is stored as it is, 0 for SVD and 1 for Pardiso, matching how ShowSettings selects
  // it.
  settings.Mode = modeChoice->GetSelection();
  for (int id : {kForceError, kConstraintError, kNewtonIterations, kReductions})
    ReadNewtonField(id);
  // Values accepted in this run stay in the working copy, but the database is untouched and the
  // dialog remains open for correction.
  if (invalid) {
    GUI_explainRefusal(messagesBefore);
    return;
  }
  settings.StoreInto(*gDatabase);
  EndModal(wxID_OK);
}

// Skip passes the event on to wxDialog, whose own handling closes the dialog. Nothing needs
// undoing, as the edits live only in `settings`.
void Solver::OnCancel(wxCommandEvent& event) { event.Skip(); }
