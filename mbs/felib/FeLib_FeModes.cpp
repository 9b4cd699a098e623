/*
 * Builds and copies mode sets: the node list yields the dof pattern, and the pattern yields the
 * length of u and the dof mapper.
 */
#include "FeLib_FeModes.h"

FeLib_FeModes::FeLib_FeModes(const FeLib_FeNodeList& list, unsigned n) {
  shapeNumbers.reserve(n);
  dofPattern = std::make_unique<FeLib_FeNodeDofVecPattern>(list);
  displacements = std::make_unique<MBM_DenseStandAloneVector>(dofPattern->dofRowCount, 0.0);
  dofMapper = std::make_unique<FeLib_FeNodeLabel2DofVecIndexMapper>(*dofPattern, list);
  frequencies = std::make_unique<MBM_DenseStandAloneVector>(n == 0 ? 1u : n, 0.0);
}

// The base copy constructor takes over no shape data, so copyShapesFrom has to do it.
FeLib_FeModes::FeLib_FeModes(const FeLib_FeModes& source) : FeLib_FeDisplacementShapes(source) {
  copyShapesFrom(source);
  if (source.frequencies)
    frequencies = std::make_unique<MBM_DenseStandAloneVector>(*source.frequencies);
}

FeLib_FeModes& FeLib_FeModes::operator=(const FeLib_FeModes& source) {
  // Without this test, the resets below would destroy the source itself.
  if (&source == this) return *this;
  // Emptied first because copying skips members that are null in the source, which would leave old
  // data behind.
  frequencies.reset();
  shapeMatrix.reset();
  dofPattern.reset();
  dofMapper.reset();
  displacements.reset();
  shapeCoordinates.reset();
  shapeNumbers.clear();
  itemText = source.itemText;
  copyShapesFrom(source);
  if (source.frequencies)
    frequencies = std::make_unique<MBM_DenseStandAloneVector>(*source.frequencies);
  return *this;
}
