#pragma once

#include <string>

class MBM_MatrixMapper;
class MBM_SparseMat_CSR3;
class MBS_General_CqT;

/// Maps a C_q^T piece into the sparse Jacobian at physical rows x constraint columns: block k
/// (t, r, f) starts at row physicalRowStart + subOffset(k) and column constraintColStart.
/// Owns its three sub-mappers (null for absent blocks), not the piece.
class MBS_GeneralTransposedConstrainedJacobianMapperCSR3 {
 public:
  MBS_GeneralTransposedConstrainedJacobianMapperCSR3(MBS_General_CqT* piece,
                                                     MBM_SparseMat_CSR3* matrix,
                                                     unsigned physicalRowStart,
                                                     unsigned constraintColStart);
  MBS_GeneralTransposedConstrainedJacobianMapperCSR3(
      const MBS_GeneralTransposedConstrainedJacobianMapperCSR3&) = delete;
  MBS_GeneralTransposedConstrainedJacobianMapperCSR3& operator=(
      const MBS_GeneralTransposedConstrainedJacobianMapperCSR3&) = delete;

  virtual ~MBS_GeneralTransposedConstrainedJacobianMapperCSR3();
  virtual std::string getClassName() const {
    return "MBS_GeneralTransposedConstrainedJacobianMapperCSR3";
  }

  /// owned; translational, rotational, flexible
  MBM_MatrixMapper* subMappers[3];
};
