/*
 * Turns the output settings of a run into a list of file writers and drives them together. The
 * constructor creates the requested writers, opens their files and writes headers; after that each
 * writeResultsToFile call passes one state to every open writer and flushes it. For a row block
 * that is either in all files or in none, a caller takes getFileSizes before the write and hands
 * the result to cutFilesTo after a failure. Both work by writer position, so the writer list must
 * not change in between. Errors are collected as text in the manager and the writers, not thrown.
 */
#include "MBS_ResultFileManager.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "MBS_AccelerationResultFileWriter.h"
#include "MBS_ConstraintResultFileWriter.h"
#include "MBS_ExtConstraintsLagrangeResultFileWriter.h"
#include "MBS_FleBo_JointForce.h"
#include "MBS_Force.h"
#include "MBS_ForceResultFileWriter.h"
#include "MBS_InternalModel.h"
#include "MBS_JointForceFileWriter.h"
#include "MBS_MeasureResultFileWriter.h"
#include "MBS_StateResultFileWriter.h"
#include "MBS_VelocityResultFileWriter.h"

namespace {

enum WriterKind { STATE, VELOCITY, ACCELERATION, FORCE, CONSTRAINT, LAGRANGE, MEASURE };

// Ties a settings key to a file ending and a writer class. A new kind of result file needs a row
// in the table, a WriterKind and a case in createWriter.
struct WriterRow {
  const char* settingsKey;
  // the registry key; the file ending is "." and this key
  const char* extension;
  WriterKind kind;
};

// the order of the rows is the order of the result files
const WriterRow writerTable[] = {
    {"WriteStateResultFile", "srf", STATE},
    {"WriteVelocityResultFile", "vrf", VELOCITY},
    {"WriteAccelerationResultFile", "arf", ACCELERATION},
    {"WriteForceResultFile", "frf", FORCE},
    {"WriteConstraintForceResultFile", "crf", CONSTRAINT},
    {"WriteExtConstraintLagrangeResultFile", "lrf", LAGRANGE},
    {"WriteMeasureResultFile", "mrf", MEASURE},
};

// A force file needs a force other than a lone gravity force.
bool hasForcesToWrite(const MBS_InternalModel* model) {
  // A single gravity force gives no file, since gravity appears only in the header. Gravity plus
  // one other force gives a count of 2 and therefore a file.
  const unsigned n = model->getNumOfExternalForces();
  if (n == 0) return false;
  return !(n == 1 && model->forces[0] != nullptr && model->forces[0]->isGravity());
}

MBS_ResultFileWriter* createWriter(WriterKind kind, const std::string& fileName,
                                   MBS_InternalModel* model, bool appendMode) {
  // The caller owns the returned writer. Creating it opens nothing for the table kinds; that is
  // left to openAllResultFiles.
  switch (kind) {
    case STATE: return new MBS_StateResultFileWriter(fileName, model, appendMode);
    case VELOCITY: return new MBS_VelocityResultFileWriter(fileName, model, appendMode);
    case ACCELERATION: return new MBS_AccelerationResultFileWriter(fileName, model, appendMode);
    case FORCE: return new MBS_ForceResultFileWriter(fileName, model, appendMode);
    case CONSTRAINT: return new MBS_ConstraintResultFileWriter(fileName, model, appendMode);
    case LAGRANGE:
      return new MBS_ExtConstraintsLagrangeResultFileWriter(fileName, model, appendMode);
    case MEASURE: return new MBS_MeasureResultFileWriter(fileName, model, appendMode);
  }
  return nullptr;
}

}  // namespace

MBS_ResultFileManager::MBS_ResultFileManager(MBS_InternalModel* model, IO_OutputManager* outputs,
                                             IO_DataModelBlock* settings)
    : model(model),
      outputTimeBegin(-1.0),
      simulationTimeEnd(-1.0),
      outputTimeStepSize(-1.0),
      nextOutputTime(-1.0) {
  // without a model or an output manager there is nothing to write or to name the files after
  if (model == nullptr || outputs == nullptr || settings == nullptr) return;
  const std::string outputBase = outputs->getOutputBase();
  auto fileOf = [&outputBase](const std::string& key) { return outputBase + "." + key; };
  for (const WriterRow& row : writerTable) {
    bool requested = false;
    // A missing key leaves the request at false, so a file is written only when the settings ask
    // for it.
    if (settings->hasKey(row.settingsKey)) settings->getValue(row.settingsKey, &requested);
    if (!requested) continue;
    if (row.kind == FORCE && !hasForcesToWrite(model)) continue;
    if (row.kind == MEASURE && model->getNumOfMeasures() == 0) continue;
    const std::string key = row.extension;
    // The registration has to be looked up before registerKey below: the first manager to use a
    // key starts a new file with a header, a later one on the same output manager appends without
    // a second header.
    const bool appendMode = outputs->isKeyRegistered(key);
    writers.push_back(createWriter(row.kind, fileOf(key), model, appendMode));
    outputs->registerKey(key);
  }
  // one lap-joint file per lap-joint force with output requested, named after its identifier
  for (MBS_Force* force : model->forces) {
    // The class name check is what justifies the static_cast in the next line.
    if (force == nullptr || force->getClassName() != "MBS_FleBo_JointForce") continue;
    auto* joint = static_cast<MBS_FleBo_JointForce*>(force);
    if (!joint->isOutputRequested) continue;
    // A refused identifier costs only this one file. The reason stays in errorText, so
    // isErrorOccured reports it although the other files are written.
    if (!isIdentifierValidForFileName(joint->identifier, &errorText)) continue;
    // There is no dot between identifier and ending: output base "run" and identifier "lap1" give
    // "run.lap1jrf".
    const std::string key = joint->identifier + "jrf";
    const bool appendMode = outputs->isKeyRegistered(key);
    writers.push_back(new MBS_JointForceFileWriter(fileOf(key), model, appendMode, joint));
    outputs->registerKey(key);
  }
  openAllResultFiles();
}

MBS_ResultFileManager::~MBS_ResultFileManager() {
  // The files are closed while all writers still exist; only then are the writers deleted.
  closeAllResultFiles();
  for (MBS_ResultFileWriter* writer : writers) delete writer;
  writers.clear();
}

bool MBS_ResultFileManager::openAllResultFiles() {
  for (MBS_ResultFileWriter* writer : writers) {
    // an open file keeps its rows
    if (writer->isReadyToWrite()) continue;
    // a lap-joint file is held by its writer's contact result writer and always starts anew
    const bool delegated = writer->getClassName() == "MBS_JointForceFileWriter";
    if (!(delegated ? writer->openDelegatedFile() : writer->openResultFile())) {
      // This text is added to whatever the failed open call has already left in the same writer.
      writer->appendErrorString(
          "Could not open result file to write. Check path and/or free disc space");
      return false;
    }
    // The lap-joint file is truncated at each opening, so it needs its header even in append mode.
    if (delegated || !writer->appendMode) writer->writeHeader();
    // Flushing here brings a failed header write into the writer's error text. It also empties the
    // buffer before the first row, which writeFiniteRow relies on when it discards a row.
    writer->flushAndCheck();
  }
  return true;
}

bool MBS_ResultFileManager::writeResultsToFile(double t, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector* qd,
                                               MBS_ModelPhysicalDofVector* qdd,
                                               MBS_ModelConstraintDofVector* lambda) {
  bool allWritten = true;
  for (MBS_ResultFileWriter* writer : writers) {
    // nothing goes to a file that failed to open or was closed
    if (!writer->isReadyToWrite()) {
      allWritten = false;
      continue;
    }
    // A row with a value that is not finite or a failed write makes the result false, but the
    // remaining writers still get their row. Undoing the block in those files is up to the caller,
    // by cutFilesTo.
    if (!writer->writeFiniteRow(t, q, qd, qdd, lambda)) allWritten = false;
    if (!writer->flushAndCheck()) allWritten = false;
  }
  return allWritten;
}

void MBS_ResultFileManager::closeAllResultFiles() {
  for (MBS_ResultFileWriter* writer : writers)
    if (writer->isReadyToWrite()) writer->closeResultFile();
}

std::vector<long long> MBS_ResultFileManager::getFileSizes() const {
  std::vector<long long> sizes(writers.size(), -1);
  for (std::size_t i = 0; i < writers.size(); ++i) {
    std::FILE* stream = writers[i]->isReadyToWrite() ? writers[i]->rowStream() : nullptr;
    struct stat info {};
    // fstat sees only what has reached the file, so the stream is flushed first; otherwise the
    // size would miss buffered text.
    if (stream != nullptr && std::fflush(stream) == 0 && fstat(fileno(stream), &info) == 0)
      sizes[i] = static_cast<long long>(info.st_size);
  }
  return sizes;
}

void MBS_ResultFileManager::cutFilesTo(const std::vector<long long>& sizes) {
  for (std::size_t i = 0; i < writers.size() && i < sizes.size(); ++i) {
    std::FILE* stream = writers[i]->isReadyToWrite() ? writers[i]->rowStream() : nullptr;
    // A size of -1 from getFileSizes means there was nothing to measure, so that file is left as
    // it is.
    if (stream == nullptr || sizes[i] < 0) continue;
    // the text a failed write left in the buffer must not reach the file at the close
    __fpurge(stream);
    const off_t size = static_cast<off_t>(sizes[i]);
    // Truncating does not move the stream position. Without the seek, a file cut from 1240 to 1000
    // bytes could get its next row at 1240, with a gap of zero bytes before it.
    if (ftruncate(fileno(stream), size) == 0) fseeko(stream, size, SEEK_SET);
  }
}

std::string MBS_ResultFileManager::getNonFiniteElement() const {
  // Writer order decides which element is named when several files are affected by the same state.
  for (const MBS_ResultFileWriter* writer : writers)
    if (!writer->nonFiniteElement.empty()) return writer->nonFiniteElement;
  return std::string();
}

bool MBS_ResultFileManager::isErrorOccured() const {
  if (!errorText.empty()) return true;
  for (const MBS_ResultFileWriter* writer : writers)
    if (writer->isErrorOccured()) return true;
  return false;
}

std::string MBS_ResultFileManager::getErrorString() const {
  // Only one text is returned, so errors of later writers stay hidden until asked for on the
  // writers themselves.
  if (!errorText.empty()) return errorText;
  for (const MBS_ResultFileWriter* writer : writers)
    if (writer->isErrorOccured()) return writer->errorText;
  return std::string();
}

bool MBS_ResultFileManager::isIdentifierValidForFileName(const std::string& identifier,
                                                         std::string* errorText) {
  // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes. An empty
  // identifier passes too.
  if (identifier.find_first_of("/\\") == std::string::npos &&
      identifier.find("..") == std::string::npos)
    return true;
  if (errorText != nullptr)
    *errorText += "ERROR: Identifier <" + identifier +
                  "> must not contain a path separator or \"..\" to name a result file!\n";
  return false;
}
