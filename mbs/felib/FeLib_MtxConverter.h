#pragma once

#include <string>
#include <vector>

#include "FeLib_FlexBodyConverter.h"
#include "FeLib_MtxContent.h"

// Turns the content of one MTX file into the matrices of a flexible body, in the floating
// frame at the centre of mass with mean-axis modes:
//   .mass    total mass (INVAR1)
//   .Wtf     3M x M, blocks a = 0..2: (a*M + w, j) = INVAR5(3w + a, j); I_tf row a = q^T Wtf_a
//   .Wff     3M x 3M, blocks (k, l): (k*M + i, l*M + w) = -INVAR9(3(i*M + w) + k, l);
//            J2(k, l) = q^T Wff_kl q
//   .Wrf     3 x 3M: (r, k*M + i) = Z_i(r, k), Z_i = -(X_i + X_i^T), X_i row i of INVAR8 read
//            row by row; J1(a, b) = sum_i Z_i(a, b) q_i
//   .Mred    INVAR6, .Itt_tt INVAR7, .Kred GENSTIFF
//   .Dred    diag(2 omega_i zeta_i), omega_i = 2 pi f_i
// Mass-normalised modes (.Mred the identity) are rescaled by 1/omega_i, so that .Kred becomes
// the identity: the modal coordinates are then the old ones times omega_i, and the content's
// mode shapes are rescaled in place.
class FeLib_MtxConverter : public FeLib_FlexBodyConverter {
 public:
  /// The content is not owned and must outlive the converter.
  FeLib_MtxConverter(FeLib_MtxContent* content, const std::vector<double>& dampingRatios);

  std::string getClassName() const override { return "FeLib_MtxConverter"; }
  /// Builds the outputs; true when INVAR6, INVAR7 and GENSTIFF were present and the modes
  /// usable. Every problem appends a message to the error text.
  bool convert(bool itf, bool quadratic) override;
  /// Appends a "WARNING" note when the first mass moment is away from zero; true in every case.
  bool isCenterOfMassValid() override;
  /// isCenterOfMassValid, then false with the matrix's error text when .Mred carries an error.
  bool checkConversion();

  FeLib_MtxContent* content;
  /// taken from the content at each convert; not owned
  MBM_GeneralDenseMatrix* genstiff = nullptr;
  FeLib_FeModes* modes = nullptr;

 private:
  void renormalize(const std::vector<double>& omega);
};
