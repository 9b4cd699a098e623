#pragma once

#include <string>
#include <vector>

class IO_DataModelBlock;
class MBM_DenseMatrix;
class MBM_DenseStandAloneVector;
class MBM_DenseVector;
class MBS_3DUnitVector;
class MBS_Body;
class MBS_BodyCommons;
class MBS_InternalModel;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Steps shared by the expression-driven forces and torques and their Jacobian pieces.
/// Matrices are column-major arrays: entry (i, j) of an r x c matrix at [i + j*r].
class MBS_ExpressionForceForms {
 public:
  /// The owner as the internal model that expressions and body lists need; null otherwise.
  static MBS_InternalModel* internalModel(MBS_Model* owner);

  /// Data of body b's translational (3) or rotational (4) part of v; null when v lacks it.
  static double* translationalData(MBS_ModelPhysicalDofVector* v, unsigned b);
  static double* rotationalData(MBS_ModelPhysicalDofVector* v, unsigned b);

  /// u = A0^T (P - r0): a global point of the initial configuration in body axes
  static void toLocalPoint(const MBS_Body* body, const double* P, double* u);
  /// part[0..n) += alpha x[0..n); nothing for a null part
  static void addToPart(double* part, const double* x, double alpha, unsigned n);
  /// v[0..3) = x[0..3), zeros for a null x; nothing for a vector shorter than 3
  static void setVector3(MBM_DenseVector* v, const double* x);

  /// torque (3) = 0.25 A (2 Gbar) Q_p, the moment in global coordinates of a generalized force
  /// Q_p (4) on the Euler parameters, with A and 2 Gbar of the body's last update; work (3)
  /// receives 2 Gbar Q_p. For unit Euler parameters 0.25 A (2 Gbar)(2 G)^T = I.
  static void eulerForceToTorque(const MBS_BodyCommons* commons, const double* Qp, double* work,
                                 double* torque);

  /// M (4 x 3) = (d(A(p) u)/dp)^T, rows e0..e3, columns x, y, z
  static void pointMap(const double* p, const double* u, double* M);
  /// K (4 x 4, symmetric, constant in p) = d(M(p, u) w)/dp
  static void leverHessian(const double* u, const double* w, double* K);

  /// The label of the first measure of the list that depends on a body with modal
  /// coordinates; false when there is none. The pieces differentiate by the 7 coordinates of
  /// a rigid body only, so such a measure cannot enter a force expression.
  static bool findModalMeasure(const std::vector<MBS_Measure*>& measures, std::string* label);
  /// The message for that measure, after the block's error report.
  static std::string modalMeasureMessage(IO_DataModelBlock* block, const std::string& label);

  /// Whether a measure of the list depends on body k at position or velocity level (needsQ)
  /// and at velocity level (needsQd); both flags are only ever set here.
  static void measureDependence(const std::vector<MBS_Measure*>& measures, unsigned k, bool* needsQ,
                                bool* needsQd);

  /// g (1 x 7) = sum_i w_i dm_i/dq_c (velocityLevel: dm_i/dqd_c) over the measures, with
  /// w_i = entry i of weights; measureRow (1 x 7) receives each measure's row in turn.
  static void valueGradient(const std::vector<MBS_Measure*>& measures,
                            const MBM_DenseStandAloneVector* weights, bool velocityLevel, double t,
                            MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                            MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                            unsigned c, MBM_DenseMatrix* measureRow, MBM_DenseMatrix* g);

  /// The warning for a given direction or axis (key "ForceDirection" or "Axis") whose norm
  /// is not 1 within 1e-5, which leaves the element without load; empty when the direction
  /// is usable or is a line of sight.
  static std::string directionNormWarning(IO_DataModelBlock* block, const MBS_3DUnitVector* unit,
                                          const std::string& key);
};
