#pragma once

#include <string>

class MBM_MatrixMapper;
class MBM_SparseMat_CSR3;
class MBS_General_CqT;

/// Maps a C_q^T piece, transposed, into the sparse Jacobian as C_q at constraint rows x
/// physical columns: entry (i, j) of block k (t, r, f) goes to row constraintRowStart + j and
/// column physicalColStart + subOffset(k) + i. Owns its three sub-mappers, not the piece.
class MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3 {
 public:
  MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3(MBS_General_CqT* piece,
                                                        MBM_SparseMat_CSR3* matrix,
                                                        unsigned constraintRowStart,
                                                        unsigned physicalColStart);
  MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3(
      const MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3&) = delete;
  MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3& operator=(
      const MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3&) = delete;

  virtual ~MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3();
  virtual std::string getClassName() const {
    return "MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3";
  }

  /// owned; translational, rotational, flexible
  MBM_MatrixMapper* subMappers[3];
};
