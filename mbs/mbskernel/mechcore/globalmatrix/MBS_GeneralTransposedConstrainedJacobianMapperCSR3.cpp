#include "MBS_GeneralTransposedConstrainedJacobianMapperCSR3.h"

#include "MBM_DenseMatMainDiag_2_CSR3_Mapper.h"
#include "MBM_Dense_2_CSR3_Mapper.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_General_CqT.h"

MBS_GeneralTransposedConstrainedJacobianMapperCSR3::
    MBS_GeneralTransposedConstrainedJacobianMapperCSR3(MBS_General_CqT* piece,
                                                       MBM_SparseMat_CSR3* matrix,
                                                       unsigned physicalRowStart,
                                                       unsigned constraintColStart)
    : subMappers{nullptr, nullptr, nullptr} {
  if (!piece || !matrix) return;
  for (unsigned k = 0; k < 3; ++k) {
    MBM_DenseStandAloneMatrix* block = piece->blocks[k];
    if (!block) continue;
    const unsigned firstRow = physicalRowStart + piece->subOffset(k);
    if (block->getClassName() == "MBM_DiagonalDenseMatrix")
      subMappers[k] =
          new MBM_DenseMatMainDiag_2_CSR3_Mapper(*block, *matrix, firstRow, constraintColStart);
    else
      subMappers[k] =
          new MBM_Dense_2_CSR3_Mapper(*block, *matrix, firstRow, constraintColStart, false);
  }
}

MBS_GeneralTransposedConstrainedJacobianMapperCSR3::
    ~MBS_GeneralTransposedConstrainedJacobianMapperCSR3() {
  for (auto& mapper : subMappers) {
    delete mapper;
    mapper = nullptr;
  }
}
