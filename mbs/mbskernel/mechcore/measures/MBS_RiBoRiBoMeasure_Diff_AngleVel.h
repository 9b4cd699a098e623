#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RiBoRiBoMeasure_Difference.h"

class MBS_ModelPhysicalDofVector;

/// Rate at which a vector fixed in body 1 turns in a plane fixed in body 2, from the vectors
/// of the two-body angle measure: c sd - s cd = (c^2 + s^2) d(atan2(s, c))/dt, not normalised.
/// Reads "MeasureVec", "MeasurePlaneVec1" and "MeasurePlaneVec2". Velocity level. Every
/// operation recomputes what it needs from its own q and qd.
class MBS_RiBoRiBoMeasure_Diff_AngleVel : public MBS_RiBoRiBoMeasure_Difference {
 public:
  MBS_RiBoRiBoMeasure_Diff_AngleVel(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Diff_AngleVel"; }
  ~MBS_RiBoRiBoMeasure_Diff_AngleVel() override;

  /// Every member below from the Euler parameters of q and their rates of qd; false (nothing
  /// changed) when the measure lacks a body or a vector lacks a body's part.
  bool updateVectorsAndRates(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd);

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// d(c sd - s cd)/de of the body, the rates held fixed
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// body 1: [0, c J1^T g3 - s J1^T g2]; body 2: [0, c Jb^T g1 - s Ja^T g1]
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// model indices of body 1 and body 2
  unsigned bodyIndex1;
  unsigned bodyIndex2;
  /// s = g1.g3 and c = g1.g2
  double planeCoord2;
  double planeCoord1;
  /// g1d.g2, g1d.g3, g1.g2d, g1.g3d
  double measureRateDotPlane1;
  double measureRateDotPlane2;
  double measureDotPlane1Rate;
  double measureDotPlane2Rate;
  /// u = A1_0^T "MeasureVec", p1 = A2_0^T "MeasurePlaneVec1", p2 = A2_0^T "MeasurePlaneVec2"
  MBM_DenseStandAloneVector measureVecBody;
  MBM_DenseStandAloneVector planeVec1Body;
  MBM_DenseStandAloneVector planeVec2Body;
  /// g1 = A1 u, g2 = A2 p1, g3 = A2 p2 and their rates (3 each)
  MBM_DenseStandAloneVector measureVecGlobal;
  MBM_DenseStandAloneVector planeVec1Global;
  MBM_DenseStandAloneVector planeVec2Global;
  MBM_DenseStandAloneVector measureVecRate;
  MBM_DenseStandAloneVector planeVec1Rate;
  MBM_DenseStandAloneVector planeVec2Rate;

 private:
  // copies of the Euler parameters of q and their rates of qd of the last update
  double E1[4];
  double E2[4];
  double Ed1[4];
  double Ed2[4];
};
