#pragma once

#include <string>

#include "SOL_StaticEquilibriumSolver.h"

class MBM_DenseStandAloneVector;
class MBM_GeneralDenseMatrix;
class MBM_SparseMat_CSR3;
class MBM_UndefinedDenseLinearSystemSVD;
class MBS_GlobalModelMatrix;
class SOL_StaticEquilibriumSolverNewtonParameter;
class SparseSolver;

/// Static equilibrium (sub-name "NEWTON") by a damped Newton method on
///   R(q, lambda) = C_q^T lambda - Q_applied + Q_elastic = 0,  C(q) = 0,
/// with J = [[d(C_q^T lambda)/dq + K - dQ_applied/dq, C_q^T], [C_q, 0]] solved by the sparse
/// solver or, in "svd" mode, by a dense SVD. Each solveNextStep is one equilibrium search at a
/// pseudo-time that grows by staticTimeStep.
class SOL_StaticEquilibriumSolver_Newton : public SOL_StaticEquilibriumSolver {
 public:
  SOL_StaticEquilibriumSolver_Newton(MBS_Model* model, IO_DataModelBlock* solverBlock,
                                     IO_OutputManager* outputManager);
  ~SOL_StaticEquilibriumSolver_Newton() override;

  std::string getClassName() const override { return "SOL_StaticEquilibriumSolver_Newton"; }
  bool solveNextStep() override;
  bool solveStaticEquilibrium() override;
  /// At currentTime and the current q and lambda: R, C, rhs = (-R, -C), the Jacobian
  /// J = d(R, C)/d(q, lambda) and the norms of R, C and rhs.
  void updateResidualAndJacobian();
  /// globalNorm above previousGlobalNorm by more than round-off of the terms of the residual,
  /// the reactions' terms |C_q^T| |lambda| included
  bool residualRose() const;

  /// the Jacobian assembly; owned, null when the model could not build it
  MBS_GlobalModelMatrix* globalMatrix;
  /// owned by globalMatrix: rows and columns physical dof, then constraint dof
  MBM_SparseMat_CSR3* jacobian;
  /// svd mode: dense copy of jacobian; owned
  MBM_GeneralDenseMatrix* denseJacobian;
  /// (-R, -C), length numOfAllDof; owned
  MBM_DenseStandAloneVector* rhs;
  /// Newton correction (dq, dlambda), length numOfAllDof; owned
  MBM_DenseStandAloneVector* correction;
  /// q and lambda at the start of the Newton iteration; owned
  MBM_DenseStandAloneVector* savedQ;
  MBM_DenseStandAloneVector* savedLambda;
  /// svd mode only; owned
  MBM_UndefinedDenseLinearSystemSVD* svdSystem;
  /// sparse mode only; owned
  SparseSolver* sparseSolver;
  /// ||rhs||, ||R||, ||C|| now and at the start of the Newton iteration
  double globalNorm, previousGlobalNorm;
  double forceNorm, previousForceNorm;
  double constraintNorm, previousConstraintNorm;
  /// largest entry of the terms that sum to rhs (for C: the coordinates and the unit length of
  /// the Euler parameters); a rise of globalNorm within a few ulps of it is round-off
  double residualTermScale;
  /// factor of the correction in the current trial
  double stepFactor;
  /// the same object as parameter
  SOL_StaticEquilibriumSolverNewtonParameter* newtonParameter;
  /// W, the applied and elastic forces of one evaluation
  MBS_ModelPhysicalDofVector work;

 private:
  // J correction = rhs; false after the error banner
  bool solveLinearSystem();
};
