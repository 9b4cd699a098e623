#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo.h"

/// Base of the displacement measures of a rigid-body point P = r + A(p) u against a fixed
/// point g. Reads "MeasureLocation_Body1" (P at the initial configuration, global),
/// "MeasureLocation_Body2" (g) and the optional "UseInitialValueAsOffset". Its rows by qd and
/// qdd are zeros. The component classes work on one global coordinate c of P - g.
class MBS_RefFrameMeasureRiBo_Disp : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_RefFrameMeasureRiBo_Disp(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_Disp"; }
  ~MBS_RefFrameMeasureRiBo_Disp() override;

  /// fixed point g, global (3)
  MBM_DenseStandAloneVector groundPoint;
  /// "UseInitialValueAsOffset", default false
  bool useInitialValueAsOffset;
  /// subtracted from every value; 0.0 unless useInitialValueAsOffset
  double offset;
  /// the body point at the initial configuration, global (3)
  MBM_DenseStandAloneVector measureLocation1;
  /// the same point u in body coordinates (3), fixed at construction
  MBM_DenseStandAloneVector localPoint1;

 protected:
  /// Initial step of a component class: offset or value from the initial difference.
  void initializeComponent(unsigned c);
  /// value = r_c + (A(p) u)_c - g_c - offset with p from q.
  double evaluateComponent(unsigned c, MBS_ModelPhysicalDofVector* q);
  /// out = [delta(c, 0..2), J_c(p, u)], p from q.
  void componentRow(unsigned c, MBS_ModelPhysicalDofVector* q, unsigned bodyIndex,
                    MBM_DenseMatrix* out) const;
  /// out = [0, 0, 0, J_c(pd, u)], pd from qd.
  void componentRateRow(unsigned c, MBS_ModelPhysicalDofVector* qd, unsigned bodyIndex,
                        MBM_DenseMatrix* out) const;
  /// lambda H_c(u) into the Euler-parameter block blocks[4]; only the non-zero entries of H_c.
  void componentHessian(unsigned c, MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
                        MBM_DenseStandAloneMatrix** blocks) const;
};
