#pragma once

#include <cstddef>
#include <string>

#include "MBS_1D_DataObject.h"

class FL_XYCubicAkimaSpline;

/// Akima spline through points given inline ("NumDataPts", "XData", "YData") or read from two
/// columns of a table file ("PathToSplineData", "NumberOfHeaderLines", "ColumnXData",
/// "ColumnYData"); the inline form wins when both are given.
class MBS_Spline_1D : public MBS_1D_DataObject {
 public:
  MBS_Spline_1D(IO_DataModelBlock* block, MBS_Model* owner);

  std::string getClassName() const override { return "MBS_Spline_1D"; }
  ~MBS_Spline_1D() override;
  /// Also re-reads the spline data; a failed re-read keeps the previous spline.
  void modifyModelElement(IO_DataModelBlock* block) override;

  /// Replaces the points (at least three, otherwise the old points stay); the spline's error
  /// text, when it has one, is appended to this object's error text.
  virtual void setNewXAndYData(std::size_t n, const double* x, const double* y);

 private:
  // the spline the block describes, or null when nothing could be built; failures are
  // appended to the error text
  FL_XYCubicAkimaSpline* readSplineData(IO_DataModelBlock* block);
};
