#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SIM_Item.h"
#include "SIM_OutputTimes.h"
#include "runcontrol_export.h"

class DAT_ResultFrame;
class DAT_ResultManager;
class IO_DataModel;
class IO_DataModelBlock;
class IO_OutputManager;
class MBS_Model;
class MBS_ResultFileManager;
class SOL_Solver;

/// One simulation: builds the model, its solver and its result files from copies of
/// solver-input blocks and runs the solver. Runs are synchronous: start returns when the run
/// is over, with the outcome in getSimulationStatus. Every message goes to the status output
/// of the run's output manager, whose file is "<model directory>/<model name>.status".
///
/// Calling order: the settings and (through SIM_ModelInterface) the model blocks, create,
/// initialize, then start(false) for a run over the whole time span, or setEndTime and
/// start(true) to run on from the current state; reset goes back to the initial state.
class RUNCONTROL_API SIM_SimulationObject : public SIM_Item {
 public:
  /// Values of getSimulationStatus.
  enum Status { statusIdle = 0, statusRunning = 1, statusFinished = 2, statusFailed = 3 };

  /// Model name and directory name the output files ('\' reads as '/'). The output mode
  /// "SCREENANDFILE" echoes every message to the console; any other text writes the status
  /// file only. keepResultFrames keeps a result frame in the result store at every row of the
  /// result files. The status file is started empty.
  SIM_SimulationObject(std::string* modelName, std::string* modelDirectory, std::string* outputMode,
                       bool keepResultFrames);
  SIM_SimulationObject(const SIM_SimulationObject&) = delete;
  SIM_SimulationObject& operator=(const SIM_SimulationObject&) = delete;
  /// Deletes the solver (which prints its summary), the result files (closed), the model and
  /// the data model, then the output manager.
  ~SIM_SimulationObject();

  /// A copy of the "Simulation" block (null: none); a later call replaces it.
  void setSimulationSettings(IO_DataModelBlock* block);
  /// A copy of the "Solver" block (null: none); it is also the solver's debug block.
  void setSolverSettings(IO_DataModelBlock* block);
  /// A copy of a model block, in order; blocks added after create are not used.
  void addModelBlock(IO_DataModelBlock* block);
  /// As addModelBlock, taking the block itself over instead of a copy.
  void takeModelBlock(std::unique_ptr<IO_DataModelBlock> block);

  /// Builds the data model, the model, the solver and the result files, once. False, with the
  /// reason in the error text, when a settings block is missing or faulty (a value that does
  /// not read included), a body, measure, force, constraint or actor block has an empty or
  /// blank identifier (the missing-key text of its identifier key), the model has errors or
  /// no degrees of freedom, the solver block names no solver or is faulty, a result file
  /// cannot be opened, or the kept result frames laid out from the blocks do not fit the
  /// model. Warnings of the model go to the warning text.
  bool create();
  /// Takes the model's initial positions and velocities and lets the solver compute the
  /// consistent initial state at time 0; the stored frames start again. False, with the
  /// reason in the error text, when it fails.
  bool initialize();
  /// Back to the initial state: the next start(false) initialises again, unless nothing has
  /// been run since the last initialize.
  void reset();
  /// continueRun false: from the initial state to the end time of the "Simulation" block.
  /// continueRun true: on from the current state to the time of setEndTime. Rows of the result
  /// files are written at the start (once per initial state) and at every output time. A state
  /// that is not finite after the initialisation or a solver step stops the run with an error
  /// naming the element and the time.
  void start(bool continueRun);
  /// Nothing runs between calls, so there is nothing to stop.
  void stop();
  /// Asks every run of the process to end after its current solver step; the run then fails
  /// with a text naming the signal, the time reached and the time of the last result row.
  /// Async-signal-safe: a signal handler may call it.
  static void requestInterrupt(int signalNumber);
  /// The signal of the first requestInterrupt; 0 when none came.
  static int interruptSignal();
  /// End time of the next start(true).
  void setEndTime(double endTime);
  int getSimulationStatus() const { return status; }

  /// Prints the text through the status output and appends it, with a line end, to the error
  /// text.
  void reportError(const std::string& text);
  /// Prints the text through the status output.
  void writeStatusMessage(const std::string& text);

  /// The model built by create; null before.
  MBS_Model* getModel() const { return model.get(); }
  /// The data model of the model blocks; null before create. Once create has succeeded it
  /// holds the data object blocks only (SIM_ModelInterface changes them); the other blocks are
  /// released.
  IO_DataModel* getDataModel() const { return dataModel.get(); }
  /// The solver made by create; null before or when none could be made.
  SOL_Solver* getSolver() const { return solver.get(); }
  IO_OutputManager* getOutputManager() const { return outputManager.get(); }
  /// The stored result frames of the latest run, laid out as getResultFrame; null unless
  /// keepResultFrames and create succeeded. A run from the initial state starts it empty.
  DAT_ResultManager* getResultManager() const { return resultManager.get(); }
  /// The layout of the stored frames, with the values of the latest stored frame; null as
  /// getResultManager.
  DAT_ResultFrame* getResultFrame() const { return resultFrame.get(); }

  /// For a process that ends right after this object: the model and its data model are not
  /// destroyed with it but left to the operating system (their destruction writes nothing);
  /// the solver, the result files and the output manager still are, and write what they
  /// write at their end. Nothing may use this object afterwards but its destructor.
  void leaveModelToProcessEnd();

  const std::string& getModelName() const { return modelName; }
  const std::string& getModelDirectory() const { return modelDirectory; }

 private:
  enum SolverKind { solverDynamic, solverStatic, solverKinematic };

  bool readTimeSettings();
  bool runDynamic();
  bool runStatic();
  bool runKinematic();
  // solveNextStep until it returns true, at most maxCalls times (0: no limit)
  bool stepUntilDone(unsigned maxCalls);
  bool writeResultRow(double t);
  // lays out the frames of the result store from the blocks and checks them against the model
  bool createResultStore();
  // after the build: keeps the data object blocks and the bodies' identifiers, frees the rest
  void releaseModelBlocks();
  // the current state as the next stored frame
  void storeResultFrame(double t);
  // false, with an error naming the element and the time, when a position (any solver), a
  // velocity, an acceleration or a Lagrange multiplier (dynamic solver) is not finite
  bool isStateFinite();
  // appends the text and, when it has none, a line end
  void appendErrorLine(const std::string& text);
  void finishRun(bool success);
  // true, with the run marked interrupted, when requestInterrupt was called
  bool isInterrupted();

  std::string modelName;
  std::string modelDirectory;
  std::string outputMode;
  bool keepResultFrames;

  std::unique_ptr<IO_OutputManager> outputManager;
  std::unique_ptr<IO_DataModelBlock> simulationBlock;
  std::unique_ptr<IO_DataModelBlock> solverBlock;
  std::vector<std::unique_ptr<IO_DataModelBlock>> modelBlocks;
  std::unique_ptr<IO_DataModel> dataModel;
  // identifiers of the body blocks in block order, taken when the blocks are released
  std::vector<std::string> bodyIdentifiers;
  std::unique_ptr<MBS_Model> model;
  std::unique_ptr<SOL_Solver> solver;
  std::unique_ptr<MBS_ResultFileManager> resultFileManager;
  std::unique_ptr<DAT_ResultFrame> resultFrame;
  std::unique_ptr<DAT_ResultManager> resultManager;

  SolverKind solverKind;
  SIM_OutputTimes outputTimes;
  double simulationTimeEnd;
  double runEndTime;
  bool exactOutputTime;
  bool created;
  bool initialized;
  // a step was taken since the last initialize
  bool advanced;
  // the row of the initial state is written (or not due) since the last initialize
  bool startRowWritten;
  // the stored frames of the current run
  uint32_t numOfStoredFrames;
  // time of the last row of the result files; negative before the first
  double lastRowTime;
  bool interrupted;
  int status;
};
