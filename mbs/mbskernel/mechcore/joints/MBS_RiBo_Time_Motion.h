#pragma once

#include <string>

#include "MBS_MotionLaw.h"
#include "MBS_SingleBodyConstraint.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Prescribed motion of one rigid body against the ground, one row: a reference-frame
/// displacement or angle m of the body follows the motion law s(t),
///   C = m - s(t),  C_t = -s'(t),  C_tt = -s''(t),  C_q = m_q.
/// Pieces: C_q^T, C_q^T-dot and (C_q^T lambda)_q, all taken from the measure.
class MBS_RiBo_Time_Motion : public MBS_SingleBodyConstraint {
 public:
  MBS_RiBo_Time_Motion(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex);
  MBS_RiBo_Time_Motion(const MBS_RiBo_Time_Motion&) = delete;
  MBS_RiBo_Time_Motion& operator=(const MBS_RiBo_Time_Motion&) = delete;
  ~MBS_RiBo_Time_Motion() override;

  std::string getClassName() const override { return "MBS_RiBo_Time_Motion"; }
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
  /// b1 ... b4 as the body-1 half of the two-body motion; b5 ... b8 are left untouched.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;
  /// The run-in again, from the measure at the initial configuration.
  void recomputeRunIn() override;

  /// point of application in body coordinates
  double u[3];
  MBS_MotionLaw law;
  /// the driven measure (law.measure), not owned
  MBS_Measure* measure;
};
