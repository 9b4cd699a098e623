/*
 * Writes the contact results of one lap-joint force through a separate contact result writer,
 * whose stream replaces the base class's file. That is why opening, closing, the ready test,
 * flushing and the row stream are all redirected here: the base versions would look at a file that
 * is never opened. The header lists the numbers of the selected quantities, and each row prints
 * just these, in the same order. Rows read what the calculator holds at that moment, so the
 * contact has to be evaluated for the state before the row is written.
 */
#include "MBS_JointForceFileWriter.h"

#include <cmath>
#include <vector>

#include "CC_ContactResultFileWriter.h"
#include "CC_ModalForceCalculator.h"
#include "IO_FileIO.h"
#include "MBS_FleBo_JointForce.h"

namespace {

// a node is open while its gap is not below this
constexpr double statusGapLimit = -1e-8;

// the n values, each in "%.12E" and one blank, then the line end
void writeValueLine(std::FILE* file, const double* values, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    writeDoubleToFile(file, values[i]);
    writeBlank(file);
  }
  writeNewLine(file);
}

}  // namespace

MBS_JointForceFileWriter::MBS_JointForceFileWriter(const std::string& fileName,
                                                   MBS_InternalModel* model, bool appendMode,
                                                   MBS_FleBo_JointForce* force)
    : MBS_ResultFileWriter(fileName, model, appendMode), force(force) {
  // Without a force the calculator is null and all six flags are false; the header then has empty
  // lists and a row consists of the time alone.
  const CC_ModalForceCalculator* calculator = force != nullptr ? force->calculator.get() : nullptr;
  const std::vector<bool> flags = force != nullptr ? force->outputFlags : std::vector<bool>(6);
  contactWriter = std::make_unique<CC_ContactResultFileWriter>(fileName, calculator, flags);
  // The force gets a borrowed pointer; contactWriter keeps the ownership and frees the object
  // together with this writer.
  if (force != nullptr) force->resultWriter = contactWriter.get();
}

// The body runs before the members are destroyed, so contactWriter still exists when its file is
// closed.
MBS_JointForceFileWriter::~MBS_JointForceFileWriter() { closeResultFile(); }

bool MBS_JointForceFileWriter::openDelegatedFile() {
  if (contactWriter->openFile()) return true;
  appendErrorString("ERROR: Could not open file : " + contactWriter->filePath + "\n");
  return false;
}

bool MBS_JointForceFileWriter::closeResultFile() {
  contactWriter->closeFile();
  return true;
}

// Tells the manager whether rows can be written, so it has to ask the delegated stream; the base
// file is null here even while the lap-joint file is open.
bool MBS_JointForceFileWriter::isReadyToWrite() const { return contactWriter->file != nullptr; }

std::FILE* MBS_JointForceFileWriter::rowStream() const { return contactWriter->file; }

// Same contract as in the base class, but for the delegated stream and its path. The error text is
// added once per writer, while every failing call returns false.
bool MBS_JointForceFileWriter::flushAndCheck() {
  std::FILE* f = contactWriter->file;
  if (f != nullptr && std::fflush(f) == 0 && std::ferror(f) == 0) return true;
  if (!writeFailureReported) {
    appendErrorString("ERROR: Could not write to result file : " + contactWriter->filePath + "\n");
    writeFailureReported = true;
  }
  return false;
}

void MBS_JointForceFileWriter::writeHeader() {
  CC_ContactResultFileWriter& w = *contactWriter;
  const CC_ModalForceCalculator* calc = w.calculator;
  const std::string id = force != nullptr ? force->identifier : std::string();
  w.writeSeparatorLine();
  w.writeLine("Result file for joint force with ID " + id + " based on a simulation via Talvero.");
  w.writeSeparatorLine();
  w.writeLine("Pellanor Version: 0.1");
  w.writeLine("Contact of the two sides of a lap joint inside one flexible body");
  w.writeSeparatorLine();
  w.writeLine("Header");
  w.writeSeparatorLine();
  w.writeLine(currentDateAndTime());
  w.writeLine("Time");
  w.writeLine("1 - Normal Gap at Slave Nodes");
  w.writeLine("2 - Contact Pressure at Slave Nodes");
  w.writeLine("3 - Contact Status at Slave Nodes (0 open, 1 sticking, 2 sliding)");
  w.writeLine("4 - Tangential Gap 1 at Slave Nodes (optional only if friction active)");
  w.writeLine("5 - Tangential Gap 2 at Slave Nodes (optional only if friction active)");
  w.writeLine("6 - Tangential Stress at Slave Nodes (optional only if friction active)");
  w.writeLine("Joint Result file (.jrf)");
  w.writeSeparatorLine();
  w.writeLine("General Info");
  std::string parameters;
  // One string serves both parameter lists, so it is cleared before the friction parameters are
  // collected.
  if (calc != nullptr)
    for (double c : calc->contactParameters) parameters += toText(c) + " ";
  w.writeLine("Contact model: " + toText(calc != nullptr ? calc->contactModel : 0));
  w.writeLine("Contact Parameters: " + parameters);
  if (calc != nullptr && calc->isFrictionActive) {
    parameters.clear();
    for (double f : calc->frictionParameters) parameters += toText(f) + " ";
    w.writeLine("Friction model: " + toText(calc->frictionModel));
    w.writeLine("Friction Parameters: " + parameters);
  }
  w.writeLine("Number of Slave Nodes: " + toText(static_cast<int>(w.numOfSlavePoints)));
  w.writeLine("Topology");
  w.writeSeparatorLine();
  std::string selection;
  // The legend above names all six quantities; this line tells which of them a row really holds.
  // With flags 0, 1 and 5 set it reads "1 2 6", and each row has three lines after the time.
  for (unsigned k = 0; k < 6; ++k)
    if (w.outputFlags[k]) selection += toText(static_cast<int>(k + 1)) + " ";
  w.writeLine(selection);
  w.writeSeparatorLine();
  w.writeLine("SlaveNodeLabels");
  w.writeSeparatorLine();
  std::string labels;
  // The labels follow the slave point order of the calculator, which is also the column order of
  // the data lines.
  if (calc != nullptr)
    for (int label : calc->slaveLabels) labels += toText(label) + " ";
  w.writeLine(labels);
  w.writeSeparatorLine();
  w.writeSeparatorLine();
  w.writeLine("Data");
  w.writeSeparatorLine();
}

void MBS_JointForceFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector*) {
  CC_ContactResultFileWriter& w = *contactWriter;
  std::FILE* file = w.file;
  if (file == nullptr) return;
  writeDoubleToFile(file, t);
  writeNewLine(file);
  const CC_ModalForceCalculator* calc = w.calculator;
  // The time line is already written at this point, so a row before the calculator has its data
  // consists of the time only. The pointers read below are used without further null checks and
  // rely on isDataRead.
  if (calc == nullptr || !calc->isDataRead) return;
  const unsigned n = w.numOfSlavePoints;
  const std::vector<bool>& flags = w.outputFlags;
  const bool friction = calc->isFrictionActive;
  if (friction) {
    const double* ut = calc->tangentialDisplacement->data;
    const double* tau = calc->tangentialStress->data;
    for (unsigned i = 0; i < n; ++i) {
      // Both tangential arrays are interleaved, two components per slave point: point 3 has its
      // values at positions 6 and 7.
      if (flags[3]) w.tangentialDisplacement1.data[i] = ut[2 * i];
      if (flags[4]) w.tangentialDisplacement2.data[i] = ut[2 * i + 1];
      // The magnitude is needed for the contact status as well as for its own line, hence the two
      // flags. Components 3 and 4 give 5.
      if (flags[2] || flags[5])
        w.tangentialStressMagnitude.data[i] = std::hypot(tau[2 * i], tau[2 * i + 1]);
    }
  }
  const double* gap = calc->gap->data;
  const double* pressure = calc->pressure->data;
  // The first friction parameter serves as the friction coefficient; without friction or
  // parameters it is 0.
  const double mu =
      friction && !calc->frictionParameters.empty() ? calc->frictionParameters[0] : 0.0;
  for (unsigned i = 0; i < n; ++i) {
    double status = 0.0;
    // Closed points without friction count as sticking. With friction the stress magnitude is
    // compared with the limit |mu * pressure|: for mu 0.1 and pressure -100 the limit is 10, so a
    // magnitude of 5 gives 1 (sticking) and one of exactly 10 gives 2 (sliding). A gap of -1e-9 is
    // still above the threshold and stays 0 (open).
    if (gap[i] < statusGapLimit)
      status = !friction                                                           ? 1.0
               : w.tangentialStressMagnitude.data[i] < std::fabs(mu * pressure[i]) ? 1.0
                                                                                   : 2.0;
    w.contactStatus.data[i] = status;
  }
  // compression as a positive pressure, without changing the calculator's
  std::vector<double> compression(pressure, pressure + n);
  // The calculator holds compression as a negative number: -100 there is printed as 100.
  for (double& p : compression) p = -p;
  // The position in this array has to match the flag index and the legend in writeHeader, where
  // quantity k + 1 belongs to flag k.
  const double* lines[6] = {gap,
                            compression.data(),
                            w.contactStatus.data,
                            w.tangentialDisplacement1.data,
                            w.tangentialDisplacement2.data,
                            w.tangentialStressMagnitude.data};
  for (unsigned k = 0; k < 6; ++k)
    if (flags[k]) writeValueLine(file, lines[k], n);
}
