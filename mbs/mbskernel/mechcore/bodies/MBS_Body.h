#pragma once

#include <string>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseVectorExternalField.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_ActorIdentifiers.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_KinematicsScratch.h"
#include "MBS_ModelObject.h"
#include "MBS_ShortList.h"

class IO_DataModelBlock;
class MBS_Actor;
class MBS_BodyCommons;
class MBS_BodyParameter;
class MBS_Model;
class MBS_ModelPhysicalDofVector;

/// Base of every body. Coordinates of a body: translations x, y, z (3), Euler parameters
/// e0..e3 with e0 the scalar part (4), modal coordinates (n); one inner constraint, the
/// normalisation e0^2 + e1^2 + e2^2 + e3^2 - 1 - c0 = 0. The derived body creates and owns the
/// parameter, the commons and the pieces; the base only points at them.
class MBS_Body : public MBS_ModelObject {
 public:
  /// Reads the name ("BodyName", else the block's name, else "noName") and
  /// "RegardVelocityInertiaForcesInsideJacobian" (default yes); a block with error text adds its
  /// error report to the body's error text.
  MBS_Body(IO_DataModelBlock* block, MBS_Model* model, unsigned bodyIndex, unsigned numFlexDof);
  MBS_Body(const MBS_Body&) = delete;
  MBS_Body& operator=(const MBS_Body&) = delete;

  std::string getClassName() const override { return "MBS_Body"; }
  ~MBS_Body() override;

  /// The body's part of the quadratic-velocity vector; nothing in the base.
  virtual void getVelInertiaForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                   MBS_ModelPhysicalDofVector* out);
  /// The body's part of K*q_f; nothing in the base.
  virtual void getElasticForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* out);
  /// The body's part of D*qd_f; nothing in the base.
  virtual void getDampingForces(MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* out);
  /// The body's share of the dynamic residual's force terms, on its own coordinates. On entry
  /// forces holds C_q^T lambda and work the external forces Q_e; on return forces holds
  /// (((C_q^T lambda - Q_e) - Q_v) + Q_k) + Q_d and, unless x or residual is null, residual
  /// holds M x + forces. scales[0] (scales[1]) is raised to the largest |entry| of these five
  /// terms (of M x). The base evaluates each term into work in turn.
  virtual void getResidualForceTerms(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                     MBS_ModelPhysicalDofVector* x,
                                     MBS_ModelPhysicalDofVector* work,
                                     MBS_ModelPhysicalDofVector* forces,
                                     MBS_ModelPhysicalDofVector* residual, double* scales);
  /// out.body = P^T w with P the d(M*qdd)/dq piece (rotational and flexible parts).
  virtual void getMqddDqTimesW(MBS_ModelPhysicalDofVector* w, MBS_ModelPhysicalDofVector* out);
  /// Initial positions into the body's part of q, initial velocities into that of qd.
  virtual void copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd);
  virtual bool isRigidBody() const { return true; }
  virtual bool isZeroInertiaRigidBody() const { return false; }
  virtual void setTimeOfLastSuccessfulStep(double t);

  /// Mass of the rigid or flexible parameter object by class name; 0.0 for other classes.
  double getMass() const;
  /// out.body = M x.body with the mass piece's blocks.
  void getAccInertiaForces(MBS_ModelPhysicalDofVector* x, MBS_ModelPhysicalDofVector* out);
  /// The body's part of the kinematic solver's right-hand side bbar (nothing when bbar is null).
  void updateForKinematicSolver(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* bbar);
  /// r0 and A0 from the initial positions.
  void updateFrameFromState();

  /// "BodyName", else the block's name, else "noName"
  std::string name;
  /// c0 of the inner constraint: e0^2 + e1^2 + e2^2 + e3^2 - 1 of the initial Euler parameters
  double normalizationOffset;
  /// "RegardVelocityInertiaForcesInsideJacobian"
  bool regardVelocityInertiaForcesInsideJacobian;
  /// 3 + 4 + n initial positions (r, e, q_f) and velocities (rd, ed, qd_f)
  MBM_DenseStandAloneVector initialPositions;
  MBM_DenseStandAloneVector initialVelocities;

  MBS_BodyParameter* parameter;
  MBS_BodyCommons* commons;
  /// flexible body only: K and D for the elastic and damping forces
  MBS_GeneralBodyBodyMatrix* stiffnessMatrix;
  MBS_GeneralBodyBodyMatrix* dampingMatrix;

  // pieces by kind code; null when the body has no such piece
  MBS_GeneralBodyBodyMatrix* massMatrix;      ///< 101: M
  MBS_GeneralBodyBodyMatrix* MQdd_q;          ///< 102: d(M*qdd)/dq
  MBS_GeneralBodyBodyMatrix* Kq_q;            ///< 106: d(K*q)/dq, flexible only
  MBS_GeneralBodyBodyMatrix* Dqd_qd;          ///< 107: d(D*qd)/dqd, flexible only
  MBS_GeneralBodyBodyMatrix* Qvv_q;           ///< 103: dQv/dq
  MBS_GeneralBodyBodyMatrix* Qvv_qd;          ///< 104: dQv/dqd
  MBS_GeneralBodyBodyMatrix* CqLi_q;          ///< 105: d(C_q^T lambda)/dq of the inner constraint
  MBS_GeneralBodyBodyMatrix* ABar4KinSolver;  ///< 111: kinematic solver matrix, rigid only

  /// The 111 piece, which only the kinematic solver reads: a rigid body makes it on the first
  /// call and keeps it in ABar4KinSolver and pieceList; null for a body without one.
  virtual MBS_GeneralBodyBodyMatrix* kinematicSolverPiece() { return ABar4KinSolver; }

  /// The pieces once more, by position: rigid 101, 102, 103, 104, 105, 111 (null until
  /// kinematicSolverPiece made it); flexible 101, 102, 103, 104, 105, 106, 107.
  MBS_ShortList<MBS_GeneralBodyBodyMatrix*, 7> pieceList;

  /// inner constraint: C_q^T (7 + n rows x 1) and its time derivative
  MBS_General_CqT* innerCqT;
  MBS_General_CqT* innerCqTdT;

  unsigned numTransDof;
  unsigned numRotDof;
  unsigned numFlexDof;
  unsigned numInnerConstraintDof;
  /// position in the model's body list; selects the body's sub-vectors in every model vector
  unsigned bodyIndex;

  /// shared (MBS_KinematicsScratch::shared); used while the body is built
  MBS_KinematicsScratch& kinematics;

  double timeOfLastSuccessfulStep;

  /// actor registry, filled by the actors' constructors: actorIDs has actorCapacity entries,
  /// "-1" where no actor is registered
  unsigned actorCapacity;
  std::vector<MBS_Actor*> actors;
  MBS_ActorIdentifiers actorIDs;

  /// initial frame: position r0 (3) and rotation matrix A0 (3 x 3), over frameValues
  MBM_DenseVectorExternalField r0;
  MBM_GeneralDenseMatrix A0;

 private:
  double frameValues[12];
};
