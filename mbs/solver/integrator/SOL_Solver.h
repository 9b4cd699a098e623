#pragma once

#include <string>
#include <vector>

#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_Item.h"
#include "integrator_export.h"

class IO_DataModelBlock;
class IO_OutputManager;
class IO_StatusOutput;
class MBS_Model;
class SOL_SolverParameter;

/// The solver interface that the driver holds. Calling order: makeSolver, setEndTime,
/// setEndTimeEnforced, initialize, solveNextStep until it returns true, isEndTimeReached (true
/// means success), delete. A solver made from a faulty block is returned with a non-empty
/// errorText and must not be run.
class INTEGRATOR_API SOL_Solver : public SOL_Item {
 public:
  /// Both pointers must be valid. Sizes the state vectors from the model and takes the dof
  /// counts once; the message sink is the output manager's status output.
  SOL_Solver(MBS_Model* model, IO_OutputManager* outputManager);
  /// Copies texts, state vectors, counts, IDs, model and sink. The copy refers to the
  /// parameter object of the original without owning it, so the original must outlive it.
  SOL_Solver(const SOL_Solver& other);
  SOL_Solver& operator=(const SOL_Solver& other);
  /// Deletes the parameter object when this solver owns it.
  ~SOL_Solver() override;

  std::string getClassName() const override { return "SOL_Solver"; }
  virtual void setEndTime(double endTime);
  /// Evaluates the model once at time 0.0 on q, qd, qdd; true.
  virtual bool initialize();
  virtual void reset();
  /// True: nothing left to do.
  virtual bool solveNextStep();
  virtual double getCurrentTime();
  /// True unless the solver has reported an error.
  virtual bool isEndTimeReached();

  /// The solver of the block's sub-name: "HHT" and "HHT_Negrut" the HHT integrator (which alone
  /// reads the debug block), "NEWTON" the static-equilibrium solver, "Newton" the kinematic
  /// solver. Null, without a message, for a null block, model or output manager and for any
  /// other sub-name. The caller owns the result.
  static SOL_Solver* makeSolver(MBS_Model* model, IO_DataModelBlock* solverBlock,
                                IO_OutputManager* outputManager, IO_DataModelBlock* debugBlock);

  /// Stored in the parameter object; nothing without one.
  void setEndTimeEnforced(bool enforced);
  /// The IDs of the constraints that resist a kinematic solution; owned by the solver.
  std::vector<std::string>* getPointer2IDListOfResistingConstr() { return &resistingConstraintIDs; }

 protected:
  /// Appends the message to errorText and prints it in the error banner.
  void writeSolverError(const std::string& message);

 public:
  /// positions: per body 3 translations, 4 Euler parameters, modal coordinates
  MBS_ModelPhysicalDofVector q;
  /// velocities
  MBS_ModelPhysicalDofVector qd;
  /// accelerations
  MBS_ModelPhysicalDofVector qdd;
  /// Lagrange multipliers: one inner row per body, then the external constraint rows
  MBS_ModelConstraintDofVector lambda;
  /// constraint residual output of the model evaluation
  MBS_ModelConstraintDofVector constraintResidual;
  unsigned numOfBodies;
  /// numOfPhysicalDof + numOfConstraintDof
  unsigned numOfAllDof;
  unsigned numOfPhysicalDof;
  unsigned numOfInnerConstraintDof;
  unsigned numOfExternalConstraintDof;
  /// inner + external rows, the length of lambda
  unsigned numOfConstraintDof;
  /// filled by the kinematic solver only
  std::vector<std::string> resistingConstraintIDs;
  /// null until the concrete solver stores its parameter object
  SOL_SolverParameter* parameter;
  /// false for a copy, which refers to the original's parameter object
  bool ownsParameter;
  /// the output manager's status output; not owned
  IO_StatusOutput* messageSink;
  /// not owned
  MBS_Model* model;
};
