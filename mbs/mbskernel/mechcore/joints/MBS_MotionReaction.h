#pragma once

class MBM_DenseVector;
class MBS_General_CqT;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Shared forms of the time motions: access to their row of a constraint vector, the points
/// of application and the reaction quantities of the constraint result file.
class MBS_MotionReaction {
 public:
  /// u = A0^T (P - r0), A0 column-major 3 x 3
  static void toBodyFrame(const double* r0, const double* A0, const double* P, double* u);
  /// the rows of constraint i in c; null when c lacks them
  static double* rows(MBS_ModelConstraintDofVector* c, unsigned i);
  /// lambda_0 of constraint i; 0 without it
  static double multiplier(MBS_ModelConstraintDofVector* lambda, unsigned i);
  /// Reaction of one body with the C_q^T blocks Cr (3) and Cp (4) of its piece, absent ones
  /// counting as zero:
  ///   x = r + A(p) u,  F = -lambda Cr,  N = 1/4 (2G(p)) (B^T Cr - Cp) lambda,  B = d(A u)/dp
  /// into point (x), force (F), torquePoint (x) and torque (N). Null outputs, or a q without
  /// the body, leave the outputs as they are.
  static void bodyReaction(MBS_ModelPhysicalDofVector* q, unsigned bodyIndex, const double* u,
                           const MBS_General_CqT* CqT, double lambda, MBM_DenseVector* point,
                           MBM_DenseVector* force, MBM_DenseVector* torquePoint,
                           MBM_DenseVector* torque);
};
