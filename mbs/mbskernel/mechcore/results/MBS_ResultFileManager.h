#pragma once

#include <string>
#include <vector>

#include "mechcore_export.h"

class IO_DataModelBlock;
class IO_OutputManager;
class MBS_InternalModel;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_ResultFileWriter;

/// The result files of one simulation run of a model. The settings block ("Write...ResultFile"
/// keys) decides which files exist; each is named after the output base of the output manager
/// and appended to when an earlier manager of the same output manager wrote it already. The
/// constructor creates the writers, opens the files and writes their headers; each
/// writeResultsToFile call appends one row block to every open file. The output times are the
/// caller's choice. Owns its writers.
class MECHCORE_API MBS_ResultFileManager {
 public:
  /// Creates the writers and opens them (openAllResultFiles). Open failures leave error text:
  /// check isErrorOccured afterwards. Keeps neither the output manager nor the settings block.
  MBS_ResultFileManager(MBS_InternalModel* model, IO_OutputManager* outputs,
                        IO_DataModelBlock* settings);
  MBS_ResultFileManager(const MBS_ResultFileManager&) = delete;
  MBS_ResultFileManager& operator=(const MBS_ResultFileManager&) = delete;
  /// Closes the open files and deletes the writers.
  virtual ~MBS_ResultFileManager();

  virtual std::string getClassName() const { return "MBS_ResultFileManager"; }

  /// Opens every writer not yet open and writes its header unless it appends. Stops with false
  /// at the first file that cannot be opened; the writers behind it stay closed.
  bool openAllResultFiles();
  /// One row block for the state on every open file. False when any file of the run is not
  /// open (a failed open, or closed) or could not be written; those files are skipped.
  bool writeResultsToFile(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                          MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  void closeAllResultFiles();
  /// The size in bytes of every writer's file, in writer order, its stream flushed first; -1
  /// for a writer whose file is not open or cannot be measured.
  std::vector<long long> getFileSizes() const;
  /// Cuts every open file back to its size in sizes (from getFileSizes) and drops what its
  /// stream still holds, so that a row block that could not be written whole leaves no part
  /// of it in any file.
  void cutFilesTo(const std::vector<long long>& sizes);

  /// The element named by the first writer whose last row held a value that is not finite
  /// ("measure <id>"); empty when every value was finite.
  std::string getNonFiniteElement() const;
  /// True when the manager or any writer holds error text.
  bool isErrorOccured() const;
  /// The manager's own error text (a refused file name), else that of the first writer that
  /// holds one; empty when none does.
  std::string getErrorString() const;
  /// -1.0: output timing belongs to the caller.
  double getNextOutputTime() const { return nextOutputTime; }
  double getOutputTimeStepSize() const { return outputTimeStepSize; }

  /// True when an identifier from the input may become part of a result file name: it holds
  /// neither '/' nor '\' nor "..", so the file stays in the output directory. Otherwise false,
  /// and the error text is appended to errorText (when not null).
  static bool isIdentifierValidForFileName(const std::string& identifier, std::string* errorText);

  /// owned, in file order: creation, opening, rows and closing follow it; the lap-joint
  /// writers come last, in force order
  std::vector<MBS_ResultFileWriter*> writers;
  /// files refused at creation; empty otherwise
  std::string errorText;
  /// not owned
  MBS_InternalModel* model;
  double outputTimeBegin;
  double simulationTimeEnd;
  double outputTimeStepSize;
  double nextOutputTime;
};
