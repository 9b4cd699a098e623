#pragma once

#include <memory>
#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_Body.h"

class IO_DataModelBlock;
class MBS_Model;
class MBS_ModelPhysicalDofVector;
class MBS_RigidBody_EulerP_PAI_ABar4KinSolver;

/// Rigid body: position of the centre of mass (3) and Euler parameters of the principal axes
/// of inertia (4), no modal coordinates. Reads "Mass", "Inertia", "LocationCenterMass",
/// "OrientationPAI" (column by column), "InitialVelocityVector" and "InitialOmegaVector"
/// (global components). A body of mass 0 is a zero-inertia body: no mass, no inertia forces.
class MBS_RigidBody_EulerP_PAI : public MBS_Body {
 public:
  /// The body index is the number of bodies the model already holds (0 without a model).
  MBS_RigidBody_EulerP_PAI(IO_DataModelBlock* block, MBS_Model* model);
  MBS_RigidBody_EulerP_PAI(IO_DataModelBlock* block, MBS_Model* model, unsigned bodyIndex);
  /// The same with the commons' terms kept in commonsTerms (see
  /// MBS_RigidBody_EulerP_PAI_Commons; null: in the commons' own block).
  MBS_RigidBody_EulerP_PAI(IO_DataModelBlock* block, MBS_Model* model, unsigned bodyIndex,
                           double* commonsTerms);

  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI"; }
  ~MBS_RigidBody_EulerP_PAI() override;
  /// out.trans = 0; out.rot = -(B^T*Omega*J)*omega = -B^T (omega x J*omega), from the commons
  /// of the same state (0 for a zero-inertia body).
  void getVelInertiaForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* out) override;
  /// out.body = 0
  void getElasticForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* out) override;
  /// out.body = 0
  void getDampingForces(MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* out) override;
  /// The terms of getResidualForceTerms, in its order, by fixed-size products on the body's
  /// 7 coordinates: BTOmegaJ (4 x 3) and omega (3) of the commons, null for Q_v = 0; the
  /// mass blocks M_tt (3 x 3 diagonal) and M_rr (4 x 4), null for zeros, all column-major;
  /// w, x, f and r at the body's first coordinate, x or r null for no M x.
  static void addResidualForceTerms(const double* BTOmegaJ, const double* omega,
                                    const double* massTT, const double* massRR, const double* w,
                                    const double* x, double* f, double* r, double* scales);
  bool isRigidBody() const override { return true; }
  bool isZeroInertiaRigidBody() const override { return isZeroInertia; }
  /// Made on the first call (null when the body was not built).
  MBS_GeneralBodyBodyMatrix* kinematicSolverPiece() override;

  /// "Mass" is exactly 0
  bool isZeroInertia;
  /// value of the inner constraint (1 entry, 0)
  MBM_DenseStandAloneVector* innerConstraintValue;

 private:
  // the parameter, the commons with its later terms, the pieces but the kinematic solver's
  // and the inner constraint value in one allocation, in the members above from construction on
  struct Pieces;
  std::unique_ptr<Pieces> pieces;
  std::unique_ptr<MBS_RigidBody_EulerP_PAI_ABar4KinSolver> kinematicPiece;
  void construct(IO_DataModelBlock* block, double* commonsTerms);
  // The text goes to the owner model's status output; the body's own error text stays empty,
  // since the build drops a body with error text.
  void reportWarning(const std::string& text);
};
