#pragma once

#include <memory>
#include <string>

#include "MBS_Item.h"

class MBS_1D_DataObject;
class MBS_FunctionExpression;
class MBS_InternalModel;

/// One spline or step placeholder of a model expression: a data object applied to an
/// argument expression, f = dataObject(argument(t)).
class MBS_1D_Function : public MBS_Item {
 public:
  /// With a data object, builds the argument expression from the text and appends its error
  /// text; without one, builds nothing.
  MBS_1D_Function(MBS_InternalModel* model, MBS_1D_DataObject* dataObject,
                  const std::string& argumentText);
  MBS_1D_Function(const MBS_1D_Function&) = delete;
  MBS_1D_Function& operator=(const MBS_1D_Function&) = delete;

  std::string getClassName() const override { return "MBS_1D_Function"; }
  /// Deletes the argument; the data object stays.
  ~MBS_1D_Function() override;

  /// the argument's last value
  double argumentValue = 0.0;
  std::unique_ptr<MBS_FunctionExpression> argument;
  /// the spline or step function applied; not owned
  MBS_1D_DataObject* dataObject;
};
