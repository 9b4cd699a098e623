#pragma once

#include <string>
#include <vector>

#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_GeneralBodyBodyMatrix;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of every applied force. Per body pair that the force's Jacobian touches, four
/// parallel entries: row body, column body, dQ/dq piece and dQ/dqd piece (pieces may be null;
/// the derived force owns them).
class MBS_Force : public MBS_ModelObject {
 public:
  /// The model-object part; a block that already carries error text adds its error report.
  MBS_Force(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_Force(const MBS_Force&) = delete;
  MBS_Force& operator=(const MBS_Force&) = delete;

  std::string getClassName() const override { return "MBS_Force"; }
  ~MBS_Force() override;

  /// out += Q of the force at its bodies' views; nothing in the base. qdd may be null.
  virtual void addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelPhysicalDofVector* out);
  virtual void setTimeOfLastSuccessfulStep(double t);
  /// Updates the dQ/dq and dQ/dqd pieces; nothing in the base.
  virtual void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* qdd);
  /// out += dQ/d(parameter name); nothing in the base.
  virtual void getForceDPar(double t, MBS_ModelPhysicalDofVector* q,
                            MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                            std::string name, MBS_ModelPhysicalDofVector* out);
  virtual bool isGravity() const { return false; }
  virtual bool isWrittenToForceResultFile() const { return true; }
  virtual bool isSingleBodyForce() const { return false; }
  /// Eight 3-vectors for the force result file, four per body, first body first; nothing in
  /// the base.
  virtual void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
                               MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4,
                               MBM_DenseVector* b5, MBM_DenseVector* b6, MBM_DenseVector* b7,
                               MBM_DenseVector* b8);
  /// The gravity acceleration (3 values, "GravityAccVector") of a force whose isGravity is
  /// true; writes nothing in the base.
  virtual void getGravityAcceleration(double* /*g*/) const {}

  /// measures the force depends on, not owned
  std::vector<MBS_Measure*> measures;
  std::vector<unsigned> rowBodyIndices;
  std::vector<unsigned> colBodyIndices;
  std::vector<MBS_GeneralBodyBodyMatrix*> dQdqPieces;
  std::vector<MBS_GeneralBodyBodyMatrix*> dQdqdPieces;
};
