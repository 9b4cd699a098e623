#include "MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3.h"

#include "MBM_DenseMatMainDiag_2_CSR3_Mapper.h"
#include "MBM_Dense_2_CSR3_Mapper.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_General_CqT.h"

MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3::
    MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3(MBS_General_CqT* piece,
                                                          MBM_SparseMat_CSR3* matrix,
                                                          unsigned constraintRowStart,
                                                          unsigned physicalColStart)
    : subMappers{nullptr, nullptr, nullptr} {
  if (!piece || !matrix) return;
  for (unsigned k = 0; k < 3; ++k) {
    MBM_DenseStandAloneMatrix* block = piece->blocks[k];
    if (!block) continue;
    const unsigned firstCol = physicalColStart + piece->subOffset(k);
    if (block->getClassName() == "MBM_DiagonalDenseMatrix")
      subMappers[k] =
          new MBM_DenseMatMainDiag_2_CSR3_Mapper(*block, *matrix, constraintRowStart, firstCol);
    else
      // block entry (i, j) -> (constraintRowStart + j, firstCol + i)
      subMappers[k] =
          new MBM_Dense_2_CSR3_Mapper(*block, *matrix, constraintRowStart, firstCol, true);
  }
}

MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3::
    ~MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3() {
  for (auto& mapper : subMappers) {
    delete mapper;
    mapper = nullptr;
  }
}
