#pragma once

#include <string>

#include "MBS_DataObject.h"

class FL_1DFunction;

/// A data object that owns a one-dimensional function and answers with it.
class MBS_1D_DataObject : public MBS_DataObject {
 public:
  MBS_1D_DataObject(IO_DataModelBlock* block, MBS_Model* owner);

  std::string getClassName() const override { return "MBS_1D_DataObject"; }
  /// Deletes the function object.
  ~MBS_1D_DataObject() override;

  using MBS_DataObject::getValue;
  /// The function's value and derivatives at x; 0.0 without a function object.
  virtual double getValue(double x);
  virtual double getFirstDerivative(double x);
  virtual double getSecondDerivative(double x);

  /// owned; null until built
  FL_1DFunction* function;

 protected:
  // deletes the present function object and keeps the new one
  void replaceFunction(FL_1DFunction* newFunction);
};
