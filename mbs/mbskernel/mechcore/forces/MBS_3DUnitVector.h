#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_MatMultWorkspace.h"
#include "MBS_KinematicsScratch.h"

class MBM_DenseMatrix;
class MBM_DenseVector;
class MBM_GeneralDenseMatrix;
class MBS_Body;
class MBS_ModelPhysicalDofVector;

/// Unit vector of a force direction or torque axis in global coordinates, with its
/// derivatives by the coordinates of one body. Derivative outputs are 3 x 7 (at least)
/// matrices over a body's translations x, y, z and Euler parameters e0..e3. Not a model
/// element: no identifier, no error text. One object serves one call at a time.
class MBS_3DUnitVector {
 public:
  /// direction (0, 0, 0), norm 0, no bodies.
  MBS_3DUnitVector();
  MBS_3DUnitVector(const MBS_3DUnitVector&) = delete;
  MBS_3DUnitVector& operator=(const MBS_3DUnitVector&) = delete;
  virtual ~MBS_3DUnitVector();

  virtual std::string getClassName() const { return "MBS_3DUnitVector"; }
  /// The unit vector for the state q into out and true; false leaves out exactly as it was.
  /// The base writes nothing and returns true.
  virtual bool getUnitVector(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                             MBM_DenseVector* out);
  /// d(unit vector)/dq of the body with model index bodyIndex into out (3 x 7); zero for a
  /// body the vector does not depend on. Nothing in the base.
  virtual void getUnitVector_q(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               unsigned bodyIndex, MBM_DenseMatrix* out);
  /// d(unit vector)/dqd: zero for every kind and body.
  virtual void getUnitVector_qd(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                unsigned bodyIndex, MBM_DenseMatrix* out);

  /// true when a given direction is usable: |1 - norm| < 1e-5 (SpaceFixed, BodyFixed)
  bool isUnitNorm() const;

  /// SpaceFixed, BodyFixed: the given direction; BodyBody, GroundBody: the current global
  /// point of body 1 (of the body)
  MBM_DenseStandAloneVector direction;
  /// Euclidean norm of the given direction; 0 for the line-of-sight kinds
  double norm;
  /// the bodies the vector depends on: none, [body] or [body 1, body 2]; not owned
  std::vector<MBS_Body*> bodies;
  MBM_MatMultWorkspace productWorkspace;
  MBS_KinematicsScratch kinematics;

 protected:
  /// 0.0 into every entry of out through its element setter
  static void setZero(MBM_DenseMatrix* out);
  /// P = r + A(p) u, with A(p) into A (3 x 3)
  static void bodyPoint(const double* r, const double* p, const double* u, double* A, double* P);
  /// out = d / l and true for l = |d| > minLength; false leaves out as it was
  static bool unitLineOfSight(const MBM_DenseStandAloneVector& d, double minLength,
                              MBM_DenseVector* out);
  /// Derivative of e = d/l by the coordinates of one body, p its Euler parameters, whose point
  /// u enters d with sign s: out (3 x 7) = (I - e e^T)/l * s [I | Ju], Ju = d(A(p) u)/dp;
  /// nothing for l = |d| <= minLength. The five work matrices receive Ju (3 x 4), I/l,
  /// d d^T/l^3, (I - e e^T)/l and s [I | Ju].
  static void lineOfSightDerivative(const MBM_DenseStandAloneVector& d, double minLength, double s,
                                    const double* p, const double* u,
                                    MBM_GeneralDenseMatrix* pointDerivative,
                                    MBM_GeneralDenseMatrix* inverseLength,
                                    MBM_GeneralDenseMatrix* outerProduct,
                                    MBM_GeneralDenseMatrix* projection,
                                    MBM_GeneralDenseMatrix* pointJacobian, MBM_DenseMatrix* out);
};
