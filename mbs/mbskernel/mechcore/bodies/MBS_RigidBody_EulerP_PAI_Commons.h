#pragma once

#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseVectorExternalField.h"
#include "MBS_BodyCommons.h"

/// Commons of a rigid body: besides the base terms (B = Gbar2, B^T = Gbar2T, omega = omegaBar,
/// Omega = omegaBarTilde, A) the inertia products that its pieces share, in the base's block
/// right after the terms that the pieces read with them. The block also keeps the body's
/// inertia J, taken from its parameter at construction, and the values of the body's mass
/// matrix and inner C_q^T, which those pieces place there, so that one update of the body
/// touches one block.
class MBS_RigidBody_EulerP_PAI_Commons : public MBS_BodyCommons {
 public:
  /// storage: where the terms the evaluations read are kept, kStoredTerms doubles on a
  /// cache-line boundary that outlive the commons (the model keeps its rigid bodies' terms
  /// one after the other); null: in the commons' own block. laterStorage (with storage):
  /// kLaterTerms doubles on a cache-line boundary for the later terms, which outlive the
  /// commons; null: in a block of the commons.
  explicit MBS_RigidBody_EulerP_PAI_Commons(MBS_Body* body, double* storage = nullptr,
                                            double* laterStorage = nullptr);
  /// the doubles of the storage: a whole number of cache lines
  static constexpr unsigned kStoredTerms = 88;

  ~MBS_RigidBody_EulerP_PAI_Commons() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_Commons"; }
  /// The base terms and the values 2 e of the inner C_q^T, then (unless the mass is 0 or
  /// parameter is null) JB, BTOmegaJ, Jomega and the values B^T J B of the mass matrix's
  /// (R,R) from the body's inertia; parameter is the body's
  /// MBS_RigidBody_EulerP_PAI_Parameter, whose inertia was taken at construction. The pieces
  /// that placed their values here form the same values in their own updates.
  void update(MBS_BodyParameter* parameter, double t, MBS_ModelPhysicalDofVector* q,
              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd) override;
  /// The same from the body's Euler parameters e (4) and their rates ed (4; null: 0).
  void update(MBS_BodyParameter* parameter, const double* e, const double* ed);
  /// Nothing for a rigid body.
  void updateForJacobian(MBS_BodyParameter* parameter, double t, MBS_ModelPhysicalDofVector* q,
                         MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd) override;

  /// J*B (3 x 4)
  MBM_DenseMatrix_ExternalDatas JB;
  /// J*omega (3); read only for bodies with "RegardVelocityInertiaForcesInsideJacobian"
  MBM_DenseVectorExternalField Jomega;
  /// B^T*Omega*J (4 x 3)
  MBM_DenseMatrix_ExternalDatas BTOmegaJ;
  /// the body's mass is 0.0: only the base terms are formed; set at construction
  bool isZeroMass;

  /// (R,R) = B^T (J B) of the mass matrix (4 x 4, symmetric) from B and J B (3 x 4 each),
  /// all column by column
  static void formMassRR(const double* B, const double* JB, double* RR);

  /// Asks for the cache lines that an update of commons reads and writes: the object's first
  /// four and those of its stored terms at terms (its A.data), but the one that only the
  /// values of (T,T) fill.
  static void fetchUpdateLines(const MBS_RigidBody_EulerP_PAI_Commons* commons,
                               const double* terms);

  /// Room in the block for the values of the mass-matrix blocks (T,T) (3 x 3) and (R,R)
  /// (4 x 4) and of the inner C_q^T's rotational block (4 x 1), column by column.
  double* massTTValues() const;
  double* massRRValues() const;
  double* innerCqTValues() const;
};
