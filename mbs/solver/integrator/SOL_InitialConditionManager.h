#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SOL_Item.h"

class IO_StatusOutput;
class MBM_DenseVector;
class MBM_SparseMat_CSR3;
class MBS_GlobalModelMatrix;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Consistent initial state at time 0.0: refuses an overconstrained model, checks C(q) = 0
/// (positions are never corrected), projects the velocities onto C_q qd + C_t = 0 and solves
/// [[M, C_q^T], [C_q, 0]] (qdd, lambda) = (Q, -g) for the accelerations and multipliers.
class SOL_InitialConditionManager : public SOL_Item {
 public:
  /// Builds M and C_q through the model (C_q only when constraintJacobian is null, otherwise
  /// that one, not owned, is used) and [[M, C_q^T], [C_q, 0]] from them; the error text is set
  /// when the model cannot build them.
  SOL_InitialConditionManager(MBS_Model* model, IO_StatusOutput* messageSink,
                              MBS_GlobalModelMatrix* constraintJacobian = nullptr);
  SOL_InitialConditionManager(const SOL_InitialConditionManager&) = delete;
  SOL_InitialConditionManager& operator=(const SOL_InitialConditionManager&) = delete;
  ~SOL_InitialConditionManager() override;

  std::string getClassName() const override { return "SOL_InitialConditionManager"; }

  /// q is read only, qd is corrected in place, qdd and lambda receive the result (written only
  /// on success). False, with the reason in errorText and the failure banner printed, when no
  /// consistent state was found.
  bool computeInitialState(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);

  /// Warning text listing the inner rows (per body) and external constraints whose residual
  /// norm exceeds 0.001; empty when there is none.
  std::string checkConstraintNorms(MBS_ModelConstraintDofVector* r) const;

  /// The line that follows the overconstraint refusal: how many constraint rows exceed the
  /// coordinates.
  static std::string surplusRowsText(int32_t numOfPhysicalDof, int32_t numOfBodies,
                                     int32_t numOfExternalConstraintDof);

  /// the time of every model call
  double time;
  /// not owned
  MBS_Model* model;
  /// M alone: physical rows and columns; owned
  MBS_GlobalModelMatrix* massMatrix;
  /// C_q: constraint rows x physical columns; owned unless given to the constructor
  MBS_GlobalModelMatrix* constraintJacobian;
  /// owned by constraintJacobian
  MBM_SparseMat_CSR3* constraintJacobianSparse;
  /// not owned
  IO_StatusOutput* messageSink;
  /// [[M, C_q^T], [C_q, 0]]: rows and columns physical dof, then constraint dof, the pattern
  /// and values the model's matrix of these three kinds has; values by updateAugmented
  std::unique_ptr<MBM_SparseMat_CSR3> augmentedSparse;

 private:
  bool ownsConstraintJacobian;
  // per entry of augmentedSparse: its value's index in M's values, or nnz(M) plus its index
  // in C_q's values
  std::vector<unsigned> augmentedSources;
  void buildAugmented();
  // M and C_q updated and copied into augmentedSparse; true when a value changed (bit for bit)
  bool updateAugmented();
  void reportFailure(const std::string& text);
  void print(const std::string& message);
  // the solve of the augmented system, as solveLinearSystem gives it; the factorisation of its
  // values is kept for the next solve while valuesChanged is false (q and t stay as they are:
  // the velocity projection and the accelerations solve with one matrix). A failed phase's
  // message goes to the sink, and the solver memory is released.
  bool solveAugmented(MBM_DenseVector* x, const MBM_DenseVector* b, bool valuesChanged);
  // phase -1 of solverHandle
  void releaseFactors();
  // sparse solver handle of solveAugmented, all null without a factorisation
  void* solverHandle[64];
  bool factorsHeld;
  // after a failed solve: when C_q's rows are linearly dependent, one more line (also kept in
  // errorText) gives its rank and the constraints whose rows take part
  void reportDependentConstraints();
  // v = C_q qd + C_t at the current state
  void computeVelocityResidual(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               MBS_ModelConstraintDofVector* s, MBS_ModelConstraintDofVector* v,
                               MBS_ModelConstraintDofVector* ct);
};
