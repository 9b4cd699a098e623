#pragma once

#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SkewSymmetricDenseMatrix.h"

class MBS_Body;
class MBS_BodyParameter;
class MBS_ModelPhysicalDofVector;

/// Terms of one body's current Euler parameters e = (e0, e1, e2, e3) and rates ed, shared by
/// all pieces of the body. Every matrix is allocated once here and overwritten by the updates.
class MBS_BodyCommons {
 public:
  explicit MBS_BodyCommons(MBS_Body* body);
  MBS_BodyCommons(const MBS_BodyCommons&) = delete;
  MBS_BodyCommons& operator=(const MBS_BodyCommons&) = delete;

  virtual ~MBS_BodyCommons();
  virtual std::string getClassName() const { return "MBS_BodyCommons"; }
  /// All terms below from the body's rotational sub-vectors of q and qd (qd null: ed = 0);
  /// parameter, t and qdd are not read here.
  virtual void update(MBS_BodyParameter* parameter, double t, MBS_ModelPhysicalDofVector* q,
                      MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd);
  /// e, the ten products and A only.
  virtual void updateRotationMatrix(MBS_ModelPhysicalDofVector* q);
  /// Nothing in the base.
  virtual void updateForJacobian(MBS_BodyParameter* parameter, double t,
                                 MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd);

  MBS_Body* body;
  unsigned bodyIndex;

  // Euler parameters, their doubles and products
  double e0, e1, e2, e3;
  double e0x2, e1x2, e2x2, e3x2;
  double e0e0, e0e1, e0e2, e0e3, e1e1, e1e2, e1e3, e2e2, e2e3, e3e3;
  // Euler-parameter rates and their doubles
  double ed0, ed1, ed2, ed3;
  double ed0x2, ed1x2, ed2x2, ed3x2;

  /// 2*Gbar(e) = B (3 x 4); Gbar rows (-e1, e0, e3, -e2), (-e2, -e3, e0, e1), (-e3, e2, -e1, e0)
  MBM_GeneralDenseMatrix Gbar2;
  /// 2*G(e) (3 x 4); G rows (-e1, e0, -e3, e2), (-e2, e3, e0, -e1), (-e3, -e2, e1, e0)
  MBM_GeneralDenseMatrix G2;
  /// (2*Gbar(e))^T = B^T (4 x 3)
  MBM_GeneralDenseMatrix Gbar2T;
  /// (2*Gbar(ed))^T (4 x 3)
  MBM_GeneralDenseMatrix GbarEd2T;
  /// 2*Gbar(ed) = Bd (3 x 4)
  MBM_GeneralDenseMatrix GbarEd2;
  /// omegaBar = 2*Gbar(e)*ed, angular velocity in body axes (3)
  MBM_DenseStandAloneVector omegaBar;
  /// skew matrix of omegaBar (3 x 3): omegaBarTilde*v = omegaBar x v
  MBM_SkewSymmetricDenseMatrix omegaBarTilde;
  /// (2*Gbar(e))^T * omegaBarTilde (4 x 3)
  MBM_GeneralDenseMatrix Gbar2TOmegaBarTilde;
  /// rotation matrix A(e), body to global (3 x 3); not normalised
  MBM_GeneralDenseMatrix A;
  /// A^T (3 x 3)
  MBM_GeneralDenseMatrix AT;

  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;

 protected:
  // e, its doubles and the ten products from the body's rotational sub-vector of q
  void readEulerParameters(MBS_ModelPhysicalDofVector* q);
  // A from the ten products
  void writeRotationMatrix();
};
