#pragma once

#include <string>

#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBM_DenseMatrix;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of every measure: a scalar of the moving model, kept in value by its last evaluation.
/// The model, model expressions and the measure result file read value without evaluating.
class MBS_Measure : public MBS_ModelObject {
 public:
  MBS_Measure(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_Measure(const MBS_Measure&) = delete;
  MBS_Measure& operator=(const MBS_Measure&) = delete;

  std::string getClassName() const override { return "MBS_Measure"; }
  ~MBS_Measure() override;

  /// Evaluates the measure at the state, stores the result in value and returns it; the base
  /// keeps value. lambda may be null.
  virtual double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                          MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  /// d(measure)/dq of one body into out (1 x (3 + 4 + n)); nothing in the base.
  virtual void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q,
                            MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                            MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex,
                            MBM_DenseMatrix* out);
  /// Sets the count of full turns of an angle measure to 0; nothing for other measures.
  virtual void resetTurnCounter();

  /// value of the last evaluation, 0.0 after construction
  double value;
};
