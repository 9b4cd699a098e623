/*
 * Has the shared helper create the sub-mappers of a C_q^T piece for its transposed placement, and
 * owns them until destruction.
 */
#include "MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3.h"

#include "MBM_MatrixMapper.h"
#include "MBS_PieceMapperUtil.h"

MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3::
    MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3(MBS_General_CqT* piece,
                                                          MBM_SparseMat_CSR3* matrix,
                                                          unsigned constraintRowStart,
                                                          unsigned physicalColStart)
    : subMappers{nullptr, nullptr, nullptr} {
  // The physical start goes before the constraint start, in the order of the untransposed piece.
  // With constraint row 10 and physical column 20, translational entry (2, 1) lands at row 11,
  // column 22.
  MBS_createCqTSubMappers(piece, matrix, physicalColStart, constraintRowStart, true, subMappers);
}

MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3::
    ~MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3() {
  for (auto& mapper : subMappers) {
    delete mapper;
    mapper = nullptr;
  }
}
