/*
 * Has the shared helper create the sub-mappers of a C_q^T piece for its direct placement, and owns
 * them until destruction.
 */
#include "MBS_GeneralTransposedConstrainedJacobianMapperCSR3.h"

#include "MBM_MatrixMapper.h"
#include "MBS_PieceMapperUtil.h"

MBS_GeneralTransposedConstrainedJacobianMapperCSR3::
    MBS_GeneralTransposedConstrainedJacobianMapperCSR3(MBS_General_CqT* piece,
                                                       MBM_SparseMat_CSR3* matrix,
                                                       unsigned physicalRowStart,
                                                       unsigned constraintColStart)
    : subMappers{nullptr, nullptr, nullptr} {
  // Rows are physical here, so both starts keep the piece's own order. With starts 20 and 10,
  // translational entry (2, 1) lands at row 22, column 11.
  MBS_createCqTSubMappers(piece, matrix, physicalRowStart, constraintColStart, false, subMappers);
}

MBS_GeneralTransposedConstrainedJacobianMapperCSR3::
    ~MBS_GeneralTransposedConstrainedJacobianMapperCSR3() {
  for (auto& mapper : subMappers) {
    delete mapper;
    mapper = nullptr;
  }
}
