#pragma once

#include <string>
#include <vector>

#include "IO_FileIO.h"

class MBM_DenseVector;
class MBS_InternalModel;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of the result-file writers: one text file of the model, opened for writing or for
/// appending, with the common header and one row block per output call. Numbers are written
/// with "%.12E" in the "C" locale. A writer whose file is not open writes nothing.
class MBS_ResultFileWriter : public IO_FileIO {
 public:
  /// Closed after construction; appendMode selects "a" over "w" when the file is opened.
  MBS_ResultFileWriter(const std::string& fileName, MBS_InternalModel* model, bool appendMode);
  ~MBS_ResultFileWriter() override;

  std::string getClassName() const override { return "MBS_ResultFileWriter"; }
  bool isErrorOccured() const override { return !errorText.empty(); }
  /// Opens the writer's own file: appended to in append mode, else created or truncated.
  virtual bool openResultFile();
  /// Opens nothing and returns true; for writers whose file is held elsewhere.
  virtual bool openDelegatedFile();
  virtual bool closeResultFile();
  /// The header of the file; nothing in the base.
  virtual void writeHeader();
  /// One row block for the state; nothing in the base.
  virtual void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                        MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  /// writeRow, keeping the row in the file only when every value that the writer checks is
  /// finite. False, with nonFiniteElement naming the first element whose value is not, and
  /// nothing of the row in the file, when one is not.
  bool writeFiniteRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);

  /// True while the own file is open and its stream exists.
  virtual bool isReadyToWrite() const { return isOpen && file != nullptr; }
  /// Pushes buffered text to the file. False, with an error text the first time, when the
  /// stream reports a write failure or no stream is open.
  virtual bool flushAndCheck();
  /// The stream that takes the rows; null while none is open.
  virtual std::FILE* rowStream() const { return file; }

  /// 35 '-'
  void writeSeparatorLine();
  /// Separator, "Talvero Version", separator, version, notice, separator, "Header",
  /// separator, model name, date and time: ten lines.
  void writeCommonHeader();
  /// Separator, "Data", separator.
  void writeDataSectionHeader();
  /// The 18-line header of a model result file with its title and identifier line.
  void writeModelFileHeader(const std::string& title, const std::string& identifiers);
  /// The value in "%.12E" followed by one blank.
  void writeValue(double value);
  /// The n values of an array, each as writeValue does; nothing for a null array.
  void writeValues(const double* values, unsigned n);
  /// Every value of the vector; nothing for a null vector.
  void writeVector(const MBM_DenseVector* v);
  /// Each modal value divided by the angular eigenfrequency of its mode.
  void writeModalValues(const MBM_DenseVector* modal, const std::vector<double>& omega);
  /// Per body i < n: the angular eigenfrequencies of its modes (empty for a rigid body).
  std::vector<std::vector<double>> collectModalFrequencies(unsigned n) const;
  /// Local date and time as ctime gives it, without the line end.
  static std::string currentDateAndTime();
  /// Appends the identifier to an identifier line, after one blank unless it is the first.
  static void appendIdentifier(std::string* line, unsigned position, const std::string& identifier);

  /// not owned
  MBS_InternalModel* model;
  bool appendMode;
  /// The element of the last row whose value was not finite ("measure <id>"); empty when none.
  std::string nonFiniteElement;
  std::string versionMajor;
  std::string versionMinor;
  std::string versionSeparator;

 protected:
  bool writeFailureReported;
  /// writeFiniteRow through a row held in memory, for a stream that is not a regular file.
  bool writeFiniteRowInMemory(double t, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                              MBS_ModelConstraintDofVector* lambda);
  /// Names the element in nonFiniteElement when one of its n values is not finite, unless an
  /// earlier element of the row was named.
  void checkFinite(const double* values, unsigned n, const char* kind,
                   const std::string& identifier);
};
