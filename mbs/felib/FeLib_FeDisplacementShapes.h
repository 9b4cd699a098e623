#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FeLib_FeNodeDofVecPattern.h"
#include "FeLib_FeNodeLabel2DofVecIndexMapper.h"
#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"

// Displacement shapes over a node list: u = Phi*q, Phi with one row per dof row of the node
// list's dof pattern and one column per shape. Only ever built as part of FeLib_FeModes.
class FeLib_FeDisplacementShapes : public FeLib_Item {
 public:
  std::string getClassName() const override { return "FeLib_FeDisplacementShapes"; }

  /// Number of shape numbers; 0 for a null pointer.
  static unsigned getNumOfShapes(const FeLib_FeDisplacementShapes* shapes);

  /// Copies the rows of Phi of the node's active dofs, over all shapes, into out (resized to
  /// rows x shapes). Nothing when out is null, the label has no rows, or Phi does not hold
  /// those rows for every shape number.
  void getNodeShapeRows(uint32_t label, MBM_GeneralDenseMatrix* out) const;

  /// Phi: dof rows x shapes; null until shapes are installed
  std::unique_ptr<MBM_GeneralDenseMatrix> shapeMatrix;
  /// u: one entry per dof row
  std::unique_ptr<MBM_DenseStandAloneVector> displacements;
  /// q: one entry per column of Phi; null while Phi is null
  std::unique_ptr<MBM_DenseStandAloneVector> shapeCoordinates;
  /// views without data, as every matrix-library user carries
  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;
  /// per shape column: its number (for MTX data the mode number)
  std::vector<int32_t> shapeNumbers;
  std::unique_ptr<FeLib_FeNodeDofVecPattern> dofPattern;
  std::unique_ptr<FeLib_FeNodeLabel2DofVecIndexMapper> dofMapper;

 protected:
  FeLib_FeDisplacementShapes() = default;
  FeLib_FeDisplacementShapes(const FeLib_FeDisplacementShapes& other) : FeLib_Item(other) {}
  /// Phi, q, dof pattern, dof mapper, u and shape numbers from the source (q and u zero).
  void copyShapesFrom(const FeLib_FeDisplacementShapes& source);
};
