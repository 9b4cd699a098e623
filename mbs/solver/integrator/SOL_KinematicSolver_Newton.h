#pragma once

#include <cstdint>
#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "SOL_KinematicSolver.h"

class MBM_SparseMat_CSR3;
class MBS_GlobalModelMatrix;
class SOL_KinematicSolverNewtonParameter;
class SparseSolver;

/// Kinematic solution (sub-name "Newton"): one Newton iteration per solveNextStep on
///   [[A-bar, C_q^T], [C_q, 0]] (dq, mu) = (B-bar, -C),  q += dq,
/// converged when scaleNormQDelta*||dq|| + scaleNormC*||C|| <= eps. The multipliers of the
/// external rows name the constraints that resist the motion most.
class SOL_KinematicSolver_Newton : public SOL_KinematicSolver {
 public:
  /// Also checks the dof count: an overconstrained model gets the error banner and errorText,
  /// and is still made.
  SOL_KinematicSolver_Newton(MBS_Model* model, IO_DataModelBlock* solverBlock,
                             IO_OutputManager* outputManager);
  SOL_KinematicSolver_Newton(const SOL_KinematicSolver_Newton&) = delete;
  SOL_KinematicSolver_Newton& operator=(const SOL_KinematicSolver_Newton&) = delete;
  ~SOL_KinematicSolver_Newton() override;

  std::string getClassName() const override { return "SOL_KinematicSolver_Newton"; }
  /// One Newton iteration; true when it met the tolerance.
  bool solveNextStep() override;
  /// the number of converged calls
  double getCurrentTime() override { return static_cast<double>(numOfConvergedSteps); }
  /// The IDs for the multipliers x of the external rows: every constraint when overconstrained;
  /// else, when mean|x| > 10, the constraint of the largest |x| above the mean and at most one
  /// other one with |x| > 10.
  void findResistingConstraints(const double* x);

  /// fixed by the constructor's dof count
  bool isOverconstrained;
  /// calls of solveNextStep that met the tolerance
  uint32_t numOfConvergedSteps;
  /// ||dq|| of the last correction
  double normOfQDelta;
  /// ||C|| before the last correction
  double normOfC;
  /// scaleNormQDelta*||dq|| + scaleNormC*||C|| of the last call
  double convergenceMeasure;
  MBS_ModelPhysicalDofVector qDelta;
  /// B-bar, computed by the model
  MBS_ModelPhysicalDofVector bBar;
  /// C(q) at the current q
  MBS_ModelConstraintDofVector constraintViolation;
  /// (B-bar, -C), length numOfAllDof
  MBM_DenseStandAloneVector rhs;
  /// (dq, multipliers), length numOfAllDof
  MBM_DenseStandAloneVector solution;
  /// owned; null when the model could not build it
  MBS_GlobalModelMatrix* globalMatrix;
  /// owned by globalMatrix
  MBM_SparseMat_CSR3* jacobian;
  /// the same object as parameter
  SOL_KinematicSolverNewtonParameter* newtonParameter;
  /// owned
  SparseSolver* sparseSolver;
};
