/*
 * Declares a window type that adds only its constructor and class name to the dense sub-matrix it
 * derives from.
 */
#pragma once

#include <string>

#include "MBM_DenseSubMatrix.h"

// General window into a general matrix.
class MBM_GDSubM_of_GDM : public MBM_DenseSubMatrix {
 public:
  MBM_GDSubM_of_GDM(unsigned rows, unsigned cols, unsigned rowOffset, unsigned colOffset,
                    MBM_DenseMatrix& base);
  ~MBM_GDSubM_of_GDM() override = default;

  std::string getClassName() const override { return "MBM_GDSubM_of_GDM"; }
};
