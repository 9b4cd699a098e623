#pragma once

#include <string>

#include "MBM_DenseVector.h"

// View over a caller-owned array of at least `size` doubles; never frees it.
class MBM_DenseVectorExternalField : public MBM_DenseVector {
 public:
  MBM_DenseVectorExternalField(unsigned n, double* array);
  MBM_DenseVectorExternalField(const MBM_DenseVectorExternalField&) = delete;
  MBM_DenseVectorExternalField& operator=(const MBM_DenseVectorExternalField&) = delete;
  ~MBM_DenseVectorExternalField() override = default;

  std::string getClassName() const override { return "MBM_DenseVectorExternalField"; }
};
