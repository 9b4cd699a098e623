/*
 * Prepares a result writer whose vectors have one entry per slave point; the count is taken once,
 * at construction, so the calculator's contact data must be read before the writer is built.
 */
#include "CC_ContactResultFileWriter.h"

#include "CC_ModalForceCalculator.h"

namespace {
unsigned slavePointsOf(const CC_ModalForceCalculator* calculator) {
  return calculator && calculator->numOfSlavePoints > 0 ? calculator->numOfSlavePoints : 1;
}
}  // namespace

CC_ContactResultFileWriter::CC_ContactResultFileWriter(const std::string& path,
                                                       const CC_ModalForceCalculator* calculator,
                                                       const std::vector<bool>& outputFlags)
    : CC_FileIO(path),
      calculator(calculator),
      numOfSlavePoints(slavePointsOf(calculator)),
      outputFlags(outputFlags),
      tangentialDisplacement1(numOfSlavePoints, 0.0),
      tangentialDisplacement2(numOfSlavePoints, 0.0),
      tangentialStressMagnitude(numOfSlavePoints, 0.0),
      contactStatus(numOfSlavePoints, 0.0) {
  // Pads a shorter list with false and cuts a longer one, so indexes 0 to 5 exist.
  this->outputFlags.resize(6, false);
}
