#pragma once

#include <string>
#include <vector>

#include "CC_FileIO.h"
#include "MBM_DenseStandAloneVector.h"

class CC_ModalForceCalculator;

// What the lap-joint result file of one lap-joint force needs besides the file: the force's
// calculator (read only), its six output flags and four per-slave-point vectors that the row
// writer fills from the calculator's latest evaluation.
class CC_ContactResultFileWriter : public CC_FileIO {
 public:
  /// numOfSlavePoints is the calculator's n, or 1 without a calculator; the vectors are zero.
  CC_ContactResultFileWriter(const std::string& path, const CC_ModalForceCalculator* calculator,
                             const std::vector<bool>& outputFlags);

  std::string getClassName() const override { return "CC_ContactResultFileWriter"; }

  const CC_ModalForceCalculator* calculator;
  unsigned numOfSlavePoints;
  std::vector<bool> outputFlags;                        ///< copy of the force's six flags
  MBM_DenseStandAloneVector tangentialDisplacement1;    ///< u_t entries 2i (n)
  MBM_DenseStandAloneVector tangentialDisplacement2;    ///< u_t entries 2i+1 (n)
  MBM_DenseStandAloneVector tangentialStressMagnitude;  ///< sqrt(tau_2i^2 + tau_2i+1^2) (n)
  MBM_DenseStandAloneVector contactStatus;              ///< 0 open, 1 sticking, 2 sliding (n)
};
