#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_RefFrameMeasure.h"

/// Global coordinate c of a point of a modally reduced flexible body against a fixed point g:
/// r_c + (A u)_c + sum_k Phi(c, k) eta_k - g_c, with A of the body's last shared-state update
/// and eta the body's modal coordinates. The elastic part Phi eta is added in global axes as
/// it stands, without the rotation by A. Phi comes from "ModeShapeFile" (x, y, z rows of the
/// point's displacement, one column per mode); a file that cannot be read, or that has fewer
/// than 3 rows or fewer columns than the body has modes, is refused.
class MBS_RefFrameMeasureFleBo_Disp : public MBS_RefFrameMeasure {
 public:
  MBS_RefFrameMeasureFleBo_Disp(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureFleBo_Disp"; }
  ~MBS_RefFrameMeasureFleBo_Disp() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// [delta(c, 0..2), J_c(p, u), Phi(c, 0..n-1)] over the body's 7 + n coordinates.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// A u of the last evaluate (3)
  MBM_DenseStandAloneVector rotatedPoint;
  /// Phi: row c holds component c of the point's displacement in each mode
  MBM_GeneralDenseMatrix modeShapes;
  /// fixed point g, "MeasureLocation_Body2" (3)
  MBM_DenseStandAloneVector groundPoint;
  /// "UseInitialValueAsOffset", default false
  bool useInitialValueAsOffset;
  /// subtracted from every value; 0.0 unless useInitialValueAsOffset
  double offset;
  /// the body point at the initial configuration, global, "MeasureLocation_Body1" (3)
  MBM_DenseStandAloneVector measureLocation1;
  /// the same point u in the coordinates of the body's reference frame (3)
  MBM_DenseStandAloneVector localPoint1;
  /// c: 0 for "X", 1 for "Y", 2 for "Z"
  int coordinate;

 private:
  // refuses a mode-shape matrix that was not read or does not fit the body
  void checkModeShapes(IO_DataModelBlock* block, const std::string& path);
};
