/*
 * Builds one sub-mapper for each block present when the constructor runs and deletes them at the
 * end. Blocks created or replaced in the piece afterwards are not picked up.
 */
#include "MBS_GeneralBodyBodyMatrixMapperCSR3.h"

#include "MBM_MatrixMapper.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_PieceMapperUtil.h"

MBS_GeneralBodyBodyMatrixMapperCSR3::MBS_GeneralBodyBodyMatrixMapperCSR3() {
  // The other constructor delegates here first, so a null instance or matrix leaves nine null
  // entries that can be deleted.
  for (auto& mapper : subMappers) mapper = nullptr;
}

MBS_GeneralBodyBodyMatrixMapperCSR3::MBS_GeneralBodyBodyMatrixMapperCSR3(
    MBS_GeneralBodyBodyMatrix* instance, MBM_SparseMat_CSR3* matrix, unsigned rowStart,
    unsigned colStart)
    : MBS_GeneralBodyBodyMatrixMapperCSR3() {
  if (!instance || !matrix) return;
  const unsigned* rows = instance->rowsOfKind;
  const unsigned* cols = instance->colsOfKind;
  // first row and column of each group inside the pair's cell
  const unsigned rowOffset[3] = {0, rows[0], rows[0] + rows[1]};
  // Offsets come from the group counts, not from the blocks present: counts 3, 4, 6 give 0, 3, 7
  // even where the rotational block is null.
  const unsigned colOffset[3] = {0, cols[0], cols[0] + cols[1]};
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      MBM_DenseStandAloneMatrix* block = instance->blocks[r][c];
      if (!block) continue;
      subMappers[3 * r + c] = MBS_newBlockMapper(*block, *matrix, rowStart + rowOffset[r],
                                                 colStart + colOffset[c], false);
    }
  }
}

MBS_GeneralBodyBodyMatrixMapperCSR3::~MBS_GeneralBodyBodyMatrixMapperCSR3() {
  for (auto& mapper : subMappers) {
    delete mapper;
    mapper = nullptr;
  }
}
