/*
 * Passes each request at x on to the owned function object, which derived classes install through
 * replaceFunction.
 */
#include "MBS_1D_DataObject.h"

#include "FL_1DFunction.h"

MBS_1D_DataObject::MBS_1D_DataObject(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_DataObject(block, owner), function(nullptr) {}

MBS_1D_DataObject::~MBS_1D_DataObject() { delete function; }

double MBS_1D_DataObject::getValue(double x) {
  return function != nullptr ? function->getValue(x) : 0.0;
}

double MBS_1D_DataObject::getFirstDerivative(double x) {
  return function != nullptr ? function->getFirstDerivative(x) : 0.0;
}

double MBS_1D_DataObject::getSecondDerivative(double x) {
  return function != nullptr ? function->getSecondDerivative(x) : 0.0;
}

void MBS_1D_DataObject::replaceFunction(FL_1DFunction* newFunction) {
  // Without this test, handing in the present function would delete the very object that is then
  // kept.
  if (newFunction == function) return;
  delete function;
  function = newFunction;
}
