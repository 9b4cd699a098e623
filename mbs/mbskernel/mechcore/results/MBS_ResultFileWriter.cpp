/*
 * Common base of the result writers: it opens the file, writes the shared header parts and number
 * formats, and guards each row. Derived classes supply writeHeader and writeRow and print through
 * the inherited file pointer. Rows are meant to enter through writeFiniteRow, which calls writeRow
 * and takes the row back when checkFinite has noted a bad value. flushAndCheck follows each row,
 * both to detect write failures and to leave an empty buffer for the next one.
 */
#include "MBS_ResultFileWriter.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_InternalModel.h"

namespace {

const char* const separatorLine = "-----------------------------------";

}  // namespace

// "Thu Mar 14 09:26:53 2024"
std::string MBS_ResultFileWriter::currentDateAndTime() {
  std::time_t now = std::time(nullptr);
  // ctime_r needs room for at least 26 characters and ends its text with a newline, which is
  // removed below so that the date fits on one header line.
  char buffer[64] = {0};
  if (ctime_r(&now, buffer) == nullptr) return std::string();
  std::string text(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

MBS_ResultFileWriter::MBS_ResultFileWriter(const std::string& fileName, MBS_InternalModel* model,
                                           bool appendMode)
    : IO_FileIO(fileName),
      model(model),
      appendMode(appendMode),
      versionMajor("2022"),
      versionMinor("06"),
      versionSeparator("."),
      writeFailureReported(false) {}

MBS_ResultFileWriter::~MBS_ResultFileWriter() = default;

bool MBS_ResultFileWriter::openResultFile() {
  return appendMode ? openFileToAppend() : openFileToWrite();
}

// Default for writers that use the base file: there is nothing delegated to open, so it reports
// success.
bool MBS_ResultFileWriter::openDelegatedFile() { return true; }

// Returns false when checkFinite has noted a value during writeRow; write failures are left to
// flushAndCheck. The stream has to be flushed before the call, because discarding a row empties
// the whole buffer, including any earlier text still in it.
bool MBS_ResultFileWriter::writeFiniteRow(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* qdd,
                                          MBS_ModelConstraintDofVector* lambda) {
  // Cleared for each row, so the name always belongs to the last row and one bad row does not
  // block the next.
  nonFiniteElement.clear();
  // into a regular file the row goes straight, through the stream's buffer, and is cut off
  // again when a value is not finite; elsewhere it is held in memory until it is known finite
  struct stat info {};
  // The position before the row is the length to cut back to. A null file, a pipe or a device
  // gives -1 and takes the path through memory, since it cannot be truncated.
  const off_t start = file != nullptr && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)
                          ? ftello(file)
                          : -1;
  if (start < 0) return writeFiniteRowInMemory(t, q, qd, qdd, lambda);
  // The error flag of a stream stays set until it is cleared. Remembering it keeps a failure of
  // earlier rows visible to flushAndCheck after this row is taken back.
  const bool failedBefore = std::ferror(file) != 0;
  writeRow(t, q, qd, qdd, lambda);
  if (nonFiniteElement.empty()) return true;
  // neither the stream's buffer nor the file keeps anything of the row, and a write failure of
  // the row alone is forgotten with it
  __fpurge(file);
  // Part of a long row may already have left the buffer: with a start of 5000 and 4096 bytes
  // written out, the file is cut from 9096 back to 5000. The seek then puts the stream at the same
  // place for the next row.
  if (ftruncate(fileno(file), start) == 0 && fseeko(file, start, SEEK_SET) == 0) {
    if (!failedBefore) std::clearerr(file);
  } else if (!writeFailureReported) {
    appendErrorString("ERROR: Could not write to result file : " + path + "\n");
    writeFailureReported = true;
  }
  return false;
}

// Also used by a writer whose base file is closed, such as the lap-joint writer. Its writeRow
// prints to its own stream, so the memory text stays empty and nothing is copied.
bool MBS_ResultFileWriter::writeFiniteRowInMemory(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd,
                                                  MBS_ModelConstraintDofVector* lambda) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* row = open_memstream(&text, &size);
  // Without a memory stream the row goes directly to its target; the result still tells whether it
  // was finite.
  if (row == nullptr) {
    writeRow(t, q, qd, qdd, lambda);
    return nonFiniteElement.empty();
  }
  std::FILE* target = file;
  // writeRow prints to the member file, so swapping the pointer redirects it without the derived
  // class knowing. The pointer has to be put back before the copy below.
  file = row;
  writeRow(t, q, qd, qdd, lambda);
  file = target;
  // text and size are valid only after the memory stream is flushed or closed, so the close comes
  // before they are read. The buffer then belongs to this method, which frees it.
  std::fclose(row);
  const bool finite = nonFiniteElement.empty();
  if (finite && size > 0 && file != nullptr) std::fwrite(text, 1, size, file);
  std::free(text);
  return finite;
}

void MBS_ResultFileWriter::checkFinite(const double* values, unsigned n, const char* kind,
                                       const std::string& identifier) {
  // Only the first bad value of a row is named; later calls return at once. The method just
  // records, so a derived writeRow can go on printing and need not handle the case itself.
  if (values == nullptr || !nonFiniteElement.empty()) return;
  for (unsigned i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) {
      nonFiniteElement = std::string(kind) + " <" + identifier + ">";
      return;
    }
}

bool MBS_ResultFileWriter::closeResultFile() { return closeFile(); }

void MBS_ResultFileWriter::writeHeader() {}

void MBS_ResultFileWriter::writeRow(double, MBS_ModelPhysicalDofVector*,
                                    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                    MBS_ModelConstraintDofVector*) {}

// False on every failure, but the error text is added only once per writer, so a full disk does
// not add a line for each output time.
bool MBS_ResultFileWriter::flushAndCheck() {
  // a full disk shows only once the buffer reaches the file
  if (file != nullptr && std::fflush(file) == 0 && std::ferror(file) == 0) return true;
  if (!writeFailureReported) {
    appendErrorString("ERROR: Could not write to result file : " + path + "\n");
    writeFailureReported = true;
  }
  return false;
}

void MBS_ResultFileWriter::writeSeparatorLine() { writeLine(separatorLine); }

// Ends after the date without a separator, because the title of the particular file follows
// directly. Without a model the name line is empty but still there, so the header keeps its number
// of lines.
void MBS_ResultFileWriter::writeCommonHeader() {
  std::string modelName;
  if (model != nullptr) model->getModelName(&modelName);
  writeSeparatorLine();
  writeLine("Talvero Version");
  writeSeparatorLine();
  writeLine(versionMajor + versionSeparator + versionMinor);
  writeLine("Results of a multibody simulation with the Talvero solver kernel");
  writeSeparatorLine();
  writeLine("Header");
  writeSeparatorLine();
  writeLine(modelName);
  writeLine(currentDateAndTime());
}

void MBS_ResultFileWriter::writeDataSectionHeader() {
  writeSeparatorLine();
  writeLine("Data");
  writeSeparatorLine();
}

// Header for files whose topology is a plain list of identifiers. A file with extra lines between
// title and topology, like the force file, builds its header from the smaller parts instead.
void MBS_ResultFileWriter::writeModelFileHeader(const std::string& title,
                                                const std::string& identifiers) {
  writeCommonHeader();
  writeLine(title);
  writeSeparatorLine();
  writeLine("Topology");
  writeSeparatorLine();
  writeLine(identifiers);
  writeDataSectionHeader();
}

void MBS_ResultFileWriter::writeValue(double value) {
  writeDoubleToFile(file, value);
  writeBlank(file);
}

void MBS_ResultFileWriter::writeValues(const double* values, unsigned n) {
  // A null array adds nothing to the line, not even placeholders.
  if (values == nullptr) return;
  for (unsigned i = 0; i < n; ++i) writeValue(values[i]);
}

void MBS_ResultFileWriter::writeVector(const MBM_DenseVector* v) {
  if (v != nullptr) writeValues(v->data, v->size);
}

void MBS_ResultFileWriter::writeModalValues(const MBM_DenseVector* modal,
                                            const std::vector<double>& omega) {
  if (modal == nullptr || modal->data == nullptr) return;
  // q_i / omega_i; a mode without a frequency counts as 0 Hz, so the column count holds
  for (unsigned i = 0; i < modal->size; ++i)
    writeValue(modal->data[i] / (i < omega.size() ? omega[i] : 0.0));
}

// One entry per body, empty for a body without flexible degrees of freedom, so the result can be
// indexed by body number.
std::vector<std::vector<double>> MBS_ResultFileWriter::collectModalFrequencies(unsigned n) const {
  std::vector<std::vector<double>> omegas(n);
  if (model == nullptr) return omegas;
  for (unsigned i = 0; i < n; ++i) {
    unsigned modes = model->getNumOfFlexDofOfBody(i);
    if (modes == 0) continue;
    MBM_DenseStandAloneVector omega(modes, 0.0);
    model->getOmegaOfFlexDof(i, &omega);
    omegas[i].assign(modes, 0.0);
    // The entry keeps one value per mode even if the model delivers fewer: with 3 modes and 2
    // frequencies the third stays 0.
    for (unsigned k = 0; k < modes && k < omega.size && omega.data != nullptr; ++k)
      omegas[i][k] = omega.data[k];
  }
  return omegas;
}

void MBS_ResultFileWriter::appendIdentifier(std::string* line, unsigned position,
                                            const std::string& identifier) {
  // The blank goes before every identifier but the first, so positions 0, 1 and 2 give "a b c"
  // without a blank at the end.
  if (position > 0) *line += ' ';
  *line += identifier;
}
