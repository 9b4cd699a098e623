#pragma once

class MBM_DenseVector;
class MBM_GeneralDenseMatrix;
class MBS_General_CqT;
class MBS_ModelPhysicalDofVector;

/// Shared forms of the time motions: the measure row of their pieces and the reaction
/// quantities of the constraint result file.
class MBS_MotionReaction {
 public:
  /// The blocks of a one-row motion piece from the measure's 1 x 7 row: translations into
  /// block 0, Euler parameters into block 1; an absent or shorter block is left out.
  static void copyMeasureRow(const MBM_GeneralDenseMatrix& row, MBS_General_CqT* piece);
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
