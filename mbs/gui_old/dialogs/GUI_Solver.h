/*
 * Declares a plain value type for the solver settings and the wxWidgets dialog that edits it.
 * FromDatabase and StoreInto are the struct's two links to the model, so the controls work on the
 * public settings member and not on DATABASE itself. The On... handlers carry the signatures
 * wxWidgets' event table requires, while the Check..., Read... and Show... methods are declared
 * without events and can be called from anywhere in the class.
 */
#pragma once

// The modal solver settings dialog: simulation and output times, the HHT or NEWTON solver and
// its parameters, result files, initial values from files and debug output. It edits a working
// copy that OK stores in the model database in one assignment.
#include <wx/dialog.h>

#include <string>

#include "GUI_FieldValidation.h"

// Forward declarations are enough because these types appear below only as pointers and
// references; a member held by value would need the full header.
class DATABASE;
class wxCheckBox;
class wxChoice;
class wxFilePickerCtrl;
class wxFileDirPickerEvent;
class wxNotebook;
class wxPanel;
class wxTextCtrl;

/// The model's solver settings as one value.
struct SolverSettings {
  // With these defaults the largest step equals the end time, 10.0, so it sets no tighter bound on
  // a step than the run itself. Output at 0.01 over 10.0 gives 1000 intervals.
  double SimulationTimeEnd = 10.0, SimulationMinTimeStep = 1e-14, SimulationMaxTimeStep = 10.0;
  double OutputTimeBegin = 0.0, OutputTimeStepSize = 0.01;
  bool isExactOutputTimeEnforced = true;
  // By default only the state and measure files are switched on. The dialog has five result file
  // boxes for these seven flags, so boxes and flags do not pair one to one.
  bool WriteConstraintForceResultFile = false, WriteForceResultFile = false,
       WriteVelocityResultFile = false, WriteStateResultFile = true,
       WriteAccelerationResultFile = false, WriteExtConstraintLagrangeResultFile = false,
       WriteMeasureResultFile = true;
  bool IsInitialPositionFromFileUsed = false, IsInitialVelocityFromFileUsed = false;
  wxString UsePositionIniConditionsFromFile, UseVelocityIniConditionsFromFile;
  int SolverType = 0;  ///< 0 HHT (dynamic), 1 NEWTON (static)
  int DebugLevel = 0;
  double DebugTimeBegin = 0.0, DebugTimeEnd = 10.0;
  bool useSimTimeInterval = true;
  double Alpha = -0.3;
  // An array member, not a pointer, so assigning the struct copies both numbers and two settings
  // objects never share them.
  int MaxNumberOfInnerIterations[2] = {10, 0};
  double GlobalErrorTolerance = 1e-5;
  bool ModifyNewmark = false;
  int MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0;
  bool UsePardisoScalingAndMatching = false;
  int Mode = 0;  ///< 0 svd, 1 pardiso
  double EpsForNormOfForceResiduum = 1e-5, EpsForNormOfConstraintResiduum = 1e-5;
  int MaxNumberOfIterations = 10, MaxNumberOfStepSizeReductions = 10;
  std::string AnalysisName;

  // Returns by value, so later edits to the result do not reach the database until StoreInto is
  // called.
  static SolverSettings FromDatabase(const DATABASE& db);
  void StoreInto(DATABASE& db) const;
};

class Solver : public wxDialog {
 public:
  // wxWidgets' dynamic class support creates objects through a constructor without arguments, so
  // this one has to stay.
  Solver();
  explicit Solver(wxWindow* parent);
  ~Solver() override;

  SolverSettings settings;  ///< the working copy
  bool invalid = false;

 private:
  void LayoutControls();
  void ShowSettings();
  void ShowNumber(wxTextCtrl* field, double value, const char* format);

  void OnAnalysisNameEnter(wxCommandEvent& event);
  void OnNumberEnter(wxCommandEvent& event);
  void OnPairEnter(wxCommandEvent& event);
  void OnNewtonEnter(wxCommandEvent& event);
  void OnSolverTypeChoice(wxCommandEvent& event);
  void OnDebugLevelChoice(wxCommandEvent& event);
  void OnCheckBox(wxCommandEvent& event);
  void OnStatesFileChanged(wxFileDirPickerEvent& event);
  void OnVelocitiesFileChanged(wxFileDirPickerEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  void CheckAnalysisName();
  void CheckNumber(int id);
  void CheckPair();
  void ReadNewtonField(int id);
  void ReadCheckBox(int id);
  void CheckStatesFile();
  void CheckVelocitiesFile();
  void ApplyDebugInterval();
  void StoreDebugLevel();

  GUI_NumberFields numbers;  ///< the exact values behind the number texts
  // The control pointers do not own anything: wxWidgets destroys child windows with their parent.
  // They are null until the controls are created.
  wxNotebook* notebook = nullptr;
  wxPanel* hhtPage = nullptr;
  wxPanel* newtonPage = nullptr;
  wxPanel* debugPage = nullptr;
  wxTextCtrl* analysisNameCtrl = nullptr;
  wxTextCtrl* timeEndCtrl = nullptr;
  wxTextCtrl* outputBeginCtrl = nullptr;
  wxTextCtrl* outputStepCtrl = nullptr;
  wxTextCtrl* minStepCtrl = nullptr;
  wxTextCtrl* maxStepCtrl = nullptr;
  wxChoice* solverChoice = nullptr;
  wxCheckBox* exactOutputBox = nullptr;
  wxCheckBox* forceFileBox = nullptr;
  wxCheckBox* stateFileBox = nullptr;
  wxCheckBox* velocityFileBox = nullptr;
  wxCheckBox* accelerationFileBox = nullptr;
  wxCheckBox* measureFileBox = nullptr;
  wxCheckBox* statesFromFileBox = nullptr;
  wxFilePickerCtrl* statesPicker = nullptr;
  wxCheckBox* velocitiesFromFileBox = nullptr;
  wxFilePickerCtrl* velocitiesPicker = nullptr;
  wxTextCtrl* alphaCtrl = nullptr;
  wxTextCtrl* iterationsCtrl = nullptr;
  wxTextCtrl* toleranceCtrl = nullptr;
  wxTextCtrl* reuseCtrl = nullptr;
  wxCheckBox* newmarkBox = nullptr;
  wxCheckBox* accuracyBox = nullptr;
  wxChoice* modeChoice = nullptr;
  wxTextCtrl* forceErrorCtrl = nullptr;
  wxTextCtrl* constraintErrorCtrl = nullptr;
  wxTextCtrl* newtonIterationsCtrl = nullptr;
  wxTextCtrl* reductionsCtrl = nullptr;
  wxChoice* debugLevelChoice = nullptr;
  wxTextCtrl* debugBeginCtrl = nullptr;
  wxTextCtrl* debugEndCtrl = nullptr;
  wxCheckBox* simIntervalBox = nullptr;

  wxDECLARE_DYNAMIC_CLASS(Solver);
  wxDECLARE_EVENT_TABLE();
};
