#pragma once

#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBS_Item.h"

/// Base of the bodies' parameter objects (mass, inertia, modal data). A parameter object has
/// no owner model: it only records its error text, which the creating body checks and passes on.
class MBS_BodyParameter : public MBS_Item {
 public:
  MBS_BodyParameter();
  MBS_BodyParameter(const MBS_BodyParameter&) = delete;
  MBS_BodyParameter& operator=(const MBS_BodyParameter&) = delete;

  std::string getClassName() const override { return "MBS_BodyParameter"; }
  ~MBS_BodyParameter() override;
  /// 0.0 in the base.
  virtual double getMass() const;
  /// Ixx, Iyy, Izz, Ixy, Ixz, Iyz; writes nothing in the base.
  virtual void getInertiaComponents(double out[6]) const;

  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;
};
