#pragma once

#include "MBM_DenseStandAloneVector.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// The gear angle of one body of a gear joint and its exact derivatives by the
/// body's Euler parameters e = (e0, e1, e2, e3):
///   a(e) = atan(X / (s Y)),  X = p1 + p2 + p3,  Y = p0,
/// s the plain sum of the gear axis components (not normalised), p the Euler
/// parameters of the body's rotation since the initial configuration: p = e
/// when the initial rotation matrix M is exactly the identity ("identity
/// start"), otherwise p = P_b(R(e)), R(e) = A(e) M^T, with P_b the formulas of
/// extraction branch b (1..4) and b chosen from R(e) of the e being processed.
/// A(e) has the form of MBS_EulerParameterForms; e0..e3 are independent
/// variables and nothing is normalised. One template evaluates p over plain and
/// hyper-dual numbers, so the row, its time derivative and the Hessian are
/// derivatives of the same expressions in every case. The derivatives go
/// through da = s (Y dX - X dY) / (s^2 Y^2 + X^2) and its own derivative, which
/// stay finite at a relative half turn (Y = 0) and give zero at s = 0. Every
/// result is scaled by factor: +m1 for the first body, -m2 for the second.
class MBS_GearAngle {
 public:
  MBS_GearAngle();
  /// axis (3) as read, factor, M (3 x 3 column-major); identity start when M is
  /// exactly I.
  void set(const double* axis, double factor, const double* initialRotation);

  /// b of R(e) (1..4) by the extraction routine; 0 for an identity start.
  /// extracted (4) receives the routine's Euler parameters.
  unsigned branchAt(const double* e, MBM_DenseStandAloneVector* extracted) const;
  /// a(e) with p from the extraction routine: atan(((p1 + p2 + p3) (1/s)) /
  /// p0), unscaled.
  double angle(const double* e, MBM_DenseStandAloneVector* extracted) const;
  /// row (4) = factor da/de and, when rate is not null, rate (4) = factor
  /// (d2a/de2) ed, in branch b (0: identity start).
  void rowAndRate(const double* e, const double* ed, unsigned branch, double* row,
                  double* rate) const;
  /// H (4 x 4, column-major) = factor d2a/de2 in branch b (0: identity start).
  void hessian(const double* e, unsigned branch, double* H) const;

  // The three piece updates over body b's groups; nothing when a vector lacks
  // them.
  /// out (4) = the row at q
  void updateRow(MBS_ModelPhysicalDofVector* q, unsigned b, MBM_DenseStandAloneVector* extracted,
                 double* out) const;
  /// out (4) = the row's time derivative at q along qd
  void updateRate(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd, unsigned b,
                  MBM_DenseStandAloneVector* extracted, double* out) const;
  /// out (4 x 4) = lambda_i H at q for an identity start, zeros otherwise
  void updateHessianTimesMultiplier(MBS_ModelPhysicalDofVector* q,
                                    MBS_ModelConstraintDofVector* lambda, unsigned b,
                                    unsigned constraintIndex, double* out) const;

  bool initialRotationIsIdentity;
  double axisSum;
  double factor;
  /// M, column-major; zero for an identity start
  double initialRotation[9];
};
