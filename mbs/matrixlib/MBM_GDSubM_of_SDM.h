#pragma once

#include <string>

#include "MBM_DenseSubMatrix.h"

// General square block of a symmetric matrix lying entirely off the main diagonal; its writes
// are mirrored into the base so that the base stays symmetric.
class MBM_GDSubM_of_SDM : public MBM_DenseSubMatrix {
 public:
  /// The block is rows x rows (cols is not used). Code 13 when it touches the main diagonal.
  MBM_GDSubM_of_SDM(unsigned rows, unsigned cols, unsigned rowOffset, unsigned colOffset,
                    MBM_DenseMatrix& base);
  ~MBM_GDSubM_of_SDM() override = default;

  std::string getClassName() const override { return "MBM_GDSubM_of_SDM"; }
  bool isOffDiagonalBlockOfSymmetric() const override { return true; }
  /// Base (r, c) = x and, by the base's kind, base (c, r) = x (symmetric) or -x (skew).
  bool setValue(unsigned i, unsigned j, double x) override;
  /// The dense fill of the window, then the plain mirror of every element into the base.
  void fill(const std::string& pattern) override;
};
