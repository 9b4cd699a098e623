#pragma once

#include <string>
#include <vector>

#include "MBS_Math.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_Solver.h"

class MBM_DenseVector;
class SOL_SimTimeManager;

/// Base of the time-integrating solvers: a time manager, the state of the last accepted step
/// and the operations that keep (acceptStep) or undo (rejectStep) a step.
class SOL_DynSolver : public SOL_Solver {
 public:
  /// The subclass creates the time manager.
  SOL_DynSolver(MBS_Model* model, IO_OutputManager* outputManager);
  SOL_DynSolver(const SOL_DynSolver&) = delete;
  SOL_DynSolver& operator=(const SOL_DynSolver&) = delete;
  /// Deletes the time manager.
  ~SOL_DynSolver() override;

  std::string getClassName() const override { return "SOL_DynSolver"; }
  void setEndTime(double tEnd) override;
  /// Model matrices at time 0.0, t = tStart, model told the time and reset, monitoring
  /// banner; true.
  bool initialize() override;
  void reset() override;
  double getCurrentTime() override;
  /// The time manager's end flag, unless the solver has reported an error.
  bool isEndTimeReached() override;
  /// qPrev.. = q..; the model commits its state for the current time.
  virtual void acceptStep();
  /// q.. = qPrev..; the model is not told. The accelerations are the subclass's.
  virtual void rejectStep();

  /// owned; created by the subclass constructor
  SOL_SimTimeManager* timeManager;
  /// positions, velocities and multipliers of the last accepted step
  MBS_ModelPhysicalDofVector qPrev;
  MBS_ModelPhysicalDofVector qdPrev;
  MBS_ModelConstraintDofVector lambdaPrev;
  MBS_Math math;

 protected:
  /// The counts of one view over all of v, for the state copies and work vectors that no
  /// model function reads: they need no view per body or constraint.
  static std::vector<unsigned> wholeCount(const MBM_DenseVector* v);
};
