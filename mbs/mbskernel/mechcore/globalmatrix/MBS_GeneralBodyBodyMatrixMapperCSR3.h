#pragma once

#include <string>

class MBM_MatrixMapper;
class MBM_SparseMat_CSR3;
class MBS_GeneralBodyBodyMatrix;

/// Maps the blocks of one accumulation block into the value array of the sparse Jacobian:
/// one sub-mapper per present block, row-major (tt, tr, tf, rt, rr, rf, ft, fr, ff), null
/// where the block is absent. The global matrix calls map(factor) of each present sub-mapper.
class MBS_GeneralBodyBodyMatrixMapperCSR3 {
 public:
  /// All nine sub-mappers null.
  MBS_GeneralBodyBodyMatrixMapperCSR3();
  /// Sub-mappers for the present blocks of instance; block (r, c) starts at row
  /// rowStart + {0, t, t + r}[r] and column colStart + {0, t, t + r}[c] (zero-based), with the
  /// instance's row and column group counts. A diagonal block maps its diagonal only.
  MBS_GeneralBodyBodyMatrixMapperCSR3(MBS_GeneralBodyBodyMatrix* instance,
                                      MBM_SparseMat_CSR3* matrix, unsigned rowStart,
                                      unsigned colStart);
  MBS_GeneralBodyBodyMatrixMapperCSR3(const MBS_GeneralBodyBodyMatrixMapperCSR3&) = delete;
  MBS_GeneralBodyBodyMatrixMapperCSR3& operator=(const MBS_GeneralBodyBodyMatrixMapperCSR3&) =
      delete;

  /// Deletes the sub-mappers.
  virtual ~MBS_GeneralBodyBodyMatrixMapperCSR3();
  virtual std::string getClassName() const { return "MBS_GeneralBodyBodyMatrixMapperCSR3"; }

  /// owned; position 3r + c
  MBM_MatrixMapper* subMappers[9];
};
