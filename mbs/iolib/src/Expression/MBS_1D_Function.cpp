/*
 * Ties a data object to the argument expression it is applied to; the values are computed by the
 * expression that holds this term.
 */
#include "MBS_1D_Function.h"

#include "MBS_FunctionExpression.h"

MBS_1D_Function::MBS_1D_Function(MBS_InternalModel* model, MBS_1D_DataObject* dataObject,
                                 const std::string& argumentText)
    : MBS_Item(), dataObject(dataObject) {
  if (dataObject == nullptr) return;
  argument.reset(new MBS_FunctionExpression(model, argumentText));
  if (argument->isErrorOccured()) appendErrorString(argument->getErrorString());
}

MBS_1D_Function::~MBS_1D_Function() = default;
