#pragma once

#include <string>

#include "MBS_BodyBodyConstraint.h"
#include "MBS_MotionLaw.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Prescribed motion between two rigid bodies, one row: a body-body measure m follows the
/// motion law s(t),
///   C = m - s(t),  C_t = -s'(t),  C_tt = -s''(t),  C_q = m_q.
/// The measure must be a distance, angle or coordinate difference of the same two bodies in
/// the same order as "BodyIDs". Pieces: C_q^T, C_q^T-dot and (C_q^T lambda)_q 11, 12, 21, 22,
/// all taken from the measure.
class MBS_RiBo_RiBo_Time_Motion : public MBS_BodyBodyConstraint {
 public:
  MBS_RiBo_RiBo_Time_Motion(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex);
  MBS_RiBo_RiBo_Time_Motion(const MBS_RiBo_RiBo_Time_Motion&) = delete;
  MBS_RiBo_RiBo_Time_Motion& operator=(const MBS_RiBo_RiBo_Time_Motion&) = delete;
  ~MBS_RiBo_RiBo_Time_Motion() override;

  std::string getClassName() const override { return "MBS_RiBo_RiBo_Time_Motion"; }
  void setTimeOfLastSuccessfulStep(double) override {}
  /// C = m - s(t) with the measure's stored value; the measure is not evaluated here.
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  bool dependsExplicitlyOnTime() const override { return true; }
  void get_C_t(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
               MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;
  void get_C_t_order2(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) override;
  /// Per body: point x = r + A u, force -lambda Cr, x again, torque
  /// 1/4 (2G) (B^T Cr - Cp) lambda with B = d(A u)/dp and Cr, Cp the body's C_q^T blocks.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;
  /// The run-in again, from the measure at the initial configuration.
  void recomputeRunIn() override;

  /// points of application in body coordinates
  double u1[3];
  double u2[3];
  MBS_MotionLaw law;
  /// the driven measure (law.measure), not owned
  MBS_Measure* measure;
};
