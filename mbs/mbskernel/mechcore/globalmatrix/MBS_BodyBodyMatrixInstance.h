#pragma once

#include <string>

#include "MBS_GeneralBodyBodyMatrix.h"

/// Accumulation block of the global matrix for one body pair: the scaled pieces of the pair
/// are summed into it before it is mapped into the sparse matrix.
class MBS_BodyBodyMatrixInstance : public MBS_GeneralBodyBodyMatrix {
 public:
  /// Zero-filled general blocks as MBS_GeneralBodyBodyMatrix makes them.
  MBS_BodyBodyMatrixInstance(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                             unsigned colsTrans, unsigned colsRot, unsigned colsFlex,
                             unsigned generalBlocks = allBlocks);
  ~MBS_BodyBodyMatrixInstance() override;
  std::string getClassName() const override { return "MBS_BodyBodyMatrixInstance"; }
  /// Nothing: an instance is filled by the global matrix.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};
