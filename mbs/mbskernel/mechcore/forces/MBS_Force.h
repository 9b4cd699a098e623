#pragma once

#include <string>
#include <vector>

#include "MBS_KinematicsScratch.h"
#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_GeneralBodyBodyMatrix;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of every applied force. Per body pair that the force's Jacobian touches, four
/// parallel entries at one position j: row body, column body, dQ/dq piece (kind 108) and
/// dQ/dqd piece (kind 109). Either piece may be null. The derived force creates and deletes
/// its pieces; the base owns neither pieces nor measures.
class MBS_Force : public MBS_ModelObject {
 public:
  /// The model-object part; a block that already carries error text adds its error report.
  MBS_Force(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_Force(const MBS_Force&) = delete;
  MBS_Force& operator=(const MBS_Force&) = delete;

  std::string getClassName() const override { return "MBS_Force"; }
  ~MBS_Force() override;

  /// out += Q of the force at its bodies' views; nothing in the base. qdd may be null and is
  /// not read.
  virtual void addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelPhysicalDofVector* out);
  /// Called after every accepted step; nothing in the base.
  virtual void setTimeOfLastSuccessfulStep(double t);
  /// For each position j: update (slot 2, no lambda) of the dQ/dq piece, then of the dQ/dqd
  /// piece; null pieces are skipped.
  virtual void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* qdd);
  /// One row of the force result file, all in global coordinates: point of application,
  /// force, reference position and torque about it, first for body 1, then for body 2 (or the
  /// ground side). An override writes all 24 values; nothing in the base.
  virtual void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* lambda,
                               MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                               MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                               MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                               MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2);
  virtual bool isWrittenToForceResultFile() const { return true; }
  virtual bool isGravity() const { return false; }
  virtual bool isSingleBodyForce() const { return false; }
  /// out += dQ/d(parameter name); nothing in the base.
  virtual void getForceDPar(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                            MBS_ModelPhysicalDofVector* qdd, const std::string& name,
                            MBS_ModelPhysicalDofVector* out);
  /// The gravity acceleration (3 values) of a force whose isGravity is true; writes nothing
  /// in the base.
  virtual void getGravityAcceleration(double* /*g*/) const {}

  /// per position j: model index of the body whose force rows piece j holds
  std::vector<unsigned> rowBodyIndices;
  /// per position j: model index of the body by whose coordinates piece j differentiates
  std::vector<unsigned> columnBodyIndices;
  /// per position j: dQ/dq of the pair (row body, column body), or null; owned by the derived
  /// force
  std::vector<MBS_GeneralBodyBodyMatrix*> Qe_qPieces;
  /// per position j: dQ/dqd of the same pair, or null
  std::vector<MBS_GeneralBodyBodyMatrix*> Qe_qdPieces;
  /// Euler-parameter workspace; derived forces use its 3-vector and 3 x 3 members as
  /// temporaries
  MBS_KinematicsScratch kinematics;
  /// the measures the force's value depends on; owned by the model
  std::vector<MBS_Measure*> measures;
  /// number of entries of measures
  unsigned numOfMeasures;

  // Former names of the piece lists, kept while the model and the global matrix still use
  // them.
  std::vector<unsigned>& colBodyIndices = columnBodyIndices;
  std::vector<MBS_GeneralBodyBodyMatrix*>& dQdqPieces = Qe_qPieces;
  std::vector<MBS_GeneralBodyBodyMatrix*>& dQdqdPieces = Qe_qdPieces;

  /// Passes a text (a warning) to the owner model's message output without adding it to the
  /// force's own error text, so that the force is kept.
  void appendMessageToModel(const std::string& text);
};
