/*
 * Serves the rows of Phi that belong to one node and copies whole shape sets. For a lookup, the
 * dof mapper turns the label into row numbers, which pick a block of Phi. A copy duplicates Phi,
 * pattern, mapper and numbers, while q and u start at zero.
 */
#include "FeLib_FeDisplacementShapes.h"

#include "MBM_GDSubM_of_GDM.h"

unsigned FeLib_FeDisplacementShapes::getNumOfShapes(const FeLib_FeDisplacementShapes* shapes) {
  return shapes ? static_cast<unsigned>(shapes->shapeNumbers.size()) : 0u;
}

void FeLib_FeDisplacementShapes::getNodeShapeRows(uint32_t label,
                                                  MBM_GeneralDenseMatrix* out) const {
  if (!out || !dofMapper) return;
  const std::array<int32_t, 6>* rows = dofMapper->getDofRows(label);
  if (!rows) return;
  unsigned count = 0;
  int32_t firstRow = -1;
  for (int32_t row : *rows) {
    // In a pattern of 30 rows, a node with only translations may give {12, 13, 14, 40, 40, 40}:
    // firstRow becomes 12 and count 3.
    if (row == static_cast<int32_t>(dofMapper->absentMarker)) continue;
    if (firstRow < 0) firstRow = row;
    ++count;
  }
  if (count == 0) return;
  const unsigned shapes = static_cast<unsigned>(shapeNumbers.size());
  // the rows of one node are consecutive; Phi must hold them for every shape number
  if (!shapeMatrix || !shapeMatrix->data || shapes == 0 || shapeMatrix->numCols < shapes ||
      static_cast<uint64_t>(firstRow) + count > shapeMatrix->numRows)
    return;
  // Allocated only after the checks, so an early return leaves out untouched; it must start at
  // zero because the product below adds to it.
  out->allocateZeroed(count, shapes);
  // out = 1.0*Phi(rows, 0..shapes-1) + 1.0*out
  MBM_GDSubM_of_GDM view(count, shapes, static_cast<unsigned>(firstRow), 0, *shapeMatrix);
  view.matMatAdd(*out, *out, false, false, 1.0, 1.0);
}

void FeLib_FeDisplacementShapes::copyShapesFrom(const FeLib_FeDisplacementShapes& source) {
  // Parts the source lacks are skipped, not cleared, so a reused target must be emptied first.
  if (source.shapeMatrix) {
    shapeMatrix = std::make_unique<MBM_GeneralDenseMatrix>(*source.shapeMatrix);
    shapeCoordinates = std::make_unique<MBM_DenseStandAloneVector>(shapeMatrix->numCols, 0.0);
  }
  if (source.dofPattern)
    dofPattern = std::make_unique<FeLib_FeNodeDofVecPattern>(*source.dofPattern);
  if (source.dofMapper)
    dofMapper = std::make_unique<FeLib_FeNodeLabel2DofVecIndexMapper>(*source.dofMapper);
  // Needs the pattern copied above, which sets the length of u.
  displacements =
      std::make_unique<MBM_DenseStandAloneVector>(dofPattern ? dofPattern->dofRowCount : 0u, 0.0);
  shapeNumbers = source.shapeNumbers;
}
