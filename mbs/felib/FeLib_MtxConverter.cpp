/*
 * Converts modal invariants into the matrices of a flexible body and, for mass-normalised modes,
 * rescales them to unit stiffness. The conversion fills the output slots in order: mass, the
 * optional Wtf and Wff, then Wrf, and finally the reduced mass, inertia, stiffness and damping.
 * Problems with invariants 5, 8 and 9 add a message and leave that output empty, while a missing
 * invariant 6, 7 or stiffness ends the conversion. The angular frequencies are checked before the
 * rescaling, which divides by them. checkConversion is meant for the finished outputs, as it looks
 * at the error state of the reduced mass.
 */
#include "FeLib_MtxConverter.h"

#include <algorithm>
#include <cmath>

#include "IO_TextFunctions.h"

namespace {

const double twoPi = 6.283185307179586;

std::unique_ptr<MBM_GeneralDenseMatrix> copyOf(const MBM_GeneralDenseMatrix& m) {
  return std::make_unique<MBM_GeneralDenseMatrix>(m);
}

}  // namespace

FeLib_MtxConverter::FeLib_MtxConverter(FeLib_MtxContent* c, const std::vector<double>& ratios)
    : FeLib_FlexBodyConverter(ratios), content(c) {}

bool FeLib_MtxConverter::convert(bool itf, bool quadratic) {
  if (!content) {
    appendErrorString("FeLib_MtxConverter: no MTX content!");
    return false;
  }
  // Both pointers are taken anew at each call, so they follow the content if its matrices were
  // replaced since the last conversion.
  genstiff = content->stiffness.get();
  modes = content->modes.get();
  const auto& inv = content->invariants;
  const unsigned M = FeLib_FeDisplacementShapes::getNumOfShapes(modes);

  outputs[Mass] = std::make_unique<MBM_GeneralDenseMatrix>(1, 1, content->mass);

  if (itf) {
    outputs[Wtf].reset();
    if (!inv[4]) {
      appendErrorString("FeLib_MtxConverter: Invariant 5 missing!");
    } else if (modes) {
      const MBM_GeneralDenseMatrix& I5 = *inv[4];
      if (I5.numRows != 3 * M || I5.numCols != M) {
        appendErrorString("FeLib_MtxConverter: Invariant 5 has wrong dimensions!");
      } else {
        // (k*M + w, j) = INVAR5(3w + k, j)
        outputs[Wtf] = std::make_unique<MBM_GeneralDenseMatrix>(3 * M, M, 0.0);
        // Rows grouped by mode become rows grouped by axis. With M = 2, axis k = 1 and mode w = 1,
        // output row 1 * 2 + 1 = 3 comes from input row 3 * 1 + 1 = 4.
        for (unsigned k = 0; k < 3; ++k)
          for (unsigned w = 0; w < M; ++w)
            for (unsigned j = 0; j < M; ++j)
              outputs[Wtf]->setValue(k * M + w, j, I5.getValue(3 * w + k, j));
      }
    }
  }

  if (quadratic) {
    outputs[Wff].reset();
    if (!inv[8]) {
      appendErrorString("FeLib_MtxConverter: Invariant 9 missing!");
    } else if (modes) {
      const MBM_GeneralDenseMatrix& I9 = *inv[8];
      if (I9.numCols != 3 || I9.numRows != 3 * M * M) {
        appendErrorString("FeLib_MtxConverter: Invariant 9 has wrong dimensions!");
      } else {
        // (k*M + i, l*M + w) = -INVAR9(3(i*M + w) + k, l)
        outputs[Wff] = std::make_unique<MBM_GeneralDenseMatrix>(3 * M, 3 * M, 0.0);
        // The single index j runs over mode pairs, with j / M the first mode and j % M the second.
        // With M = 2, j = 3, k = 2 and l = 0, the entry (5, 1) is the negated input entry (11, 0).
        for (unsigned j = 0; j < M * M; ++j)
          for (unsigned k = 0; k < 3; ++k)
            for (unsigned l = 0; l < 3; ++l)
              outputs[Wff]->setValue(k * M + j / M, l * M + j % M, -I9.getValue(3 * j + k, l));
      }
    }
  }

  outputs[Wrf].reset();
  if (!inv[7]) {
    appendErrorString("FeLib_MtxConverter: Invariant 8 missing!");
  } else if (modes) {
    const MBM_GeneralDenseMatrix& I8 = *inv[7];
    if (I8.numCols != 9 || I8.numRows != M) {
      appendErrorString("FeLib_MtxConverter: Invariant 8 has wrong dimensions!");
    } else {
      // Z_i = -(X_i + X_i^T), X_i row i of INVAR8 row by row; (r, k*M + i) = Z_i(r, k)
      outputs[Wrf] = std::make_unique<MBM_GeneralDenseMatrix>(3, 3 * M, 0.0);
      // Adding columns 3r + k and 3k + r makes every Z_i symmetric, which renormalize relies on
      // when it mirrors entries. For r = 0 and k = 1 these are columns 1 and 3; on the diagonal
      // the same column counts twice.
      for (unsigned i = 0; i < M; ++i)
        for (unsigned r = 0; r < 3; ++r)
          for (unsigned k = 0; k < 3; ++k)
            outputs[Wrf]->setValue(r, k * M + i,
                                   -(I8.getValue(i, 3 * r + k) + I8.getValue(i, 3 * k + r)));
    }
  }

  // From here on a missing matrix ends the conversion, and the outputs built so far stay in place.
  if (!inv[5]) {
    appendErrorString("FeLib_MtxConverter: Invariant 6 missing!");
    return false;
  }
  // The output is a copy, so the rescaling changes it without touching the invariant in the
  // content.
  outputs[Mred] = copyOf(*inv[5]);
  if (!inv[6]) {
    appendErrorString("FeLib_MtxConverter: Invariant 7 missing!");
    return false;
  }
  outputs[Itt_tt] = copyOf(*inv[6]);
  if (!genstiff) {
    appendErrorString("FeLib_MtxConverter: GENSTIFF missing!");
    return false;
  }
  outputs[Kred] = copyOf(*genstiff);

  // modal damping and the renormalisation need modes with usable frequencies
  if (!modes || M == 0 || !modes->frequencies || modes->frequencies->size == 0) {
    appendErrorString("FeLib_MtxConverter: MTX content without modes!");
    return false;
  }
  // The number of frequencies n and the number of shapes M come from different places and may
  // differ, so renormalize takes the smaller one when it scales the mode-indexed matrices.
  const unsigned n = modes->frequencies->size;
  std::vector<double> omega(n);
  for (unsigned i = 0; i < n; ++i) {
    const double f = modes->frequencies->data[i];
    omega[i] = twoPi * f;
    // A mode past the shapes has no number of its own and is named by its position counted from 1.
    const std::string mode =
        int2String(i < M ? modes->shapeNumbers[i] : static_cast<int32_t>(i + 1));
    // Written as a negated comparison so that NaN is refused too; f <= 0.0 would be false for it.
    if (!(f > 0.0)) {
      appendErrorString("FeLib_MtxConverter: frequency of mode " + mode + " is not positive!");
      return false;
    }
    // The reciprocal square is tested because the rescaling uses it: f = 1e-160 is positive, but
    // omega squared is about 4e-319 and its reciprocal overflows.
    if (!std::isfinite(omega[i]) || !std::isfinite(1.0 / (omega[i] * omega[i]))) {
      appendErrorString("FeLib_MtxConverter: frequency of mode " + mode + " is out of range!");
      return false;
    }
  }

  // D = diag(2 omega_i zeta_i), the last ratio for every mode beyond the list
  outputs[Dred] = std::make_unique<MBM_GeneralDenseMatrix>(n, n, 0.0);
  for (unsigned i = 0; i < n; ++i) {
    // With ratios 0.02 and 0.05, the fourth mode takes index min(3, 1) = 1 and so 0.05. An empty
    // list means no damping and must be tested first, as size() - 1 would wrap.
    const double zeta = dampingRatios.empty()
                            ? 0.0
                            : dampingRatios[std::min<std::size_t>(i, dampingRatios.size() - 1)];
    outputs[Dred]->setValue(i, i, 2 * omega[i] * zeta);
  }

  // With an identity mass the outputs are rescaled; with an identity stiffness they already have
  // the wanted form and stay as they are. If neither holds, a message is added but the result is
  // still true.
  if (outputs[Mred]->isIdentityMatrix())
    renormalize(omega);
  else if (!outputs[Kred]->isIdentityMatrix())
    appendErrorString(
        "FeLib_MtxConverter: Could not perform Renormalization, please supply Mred or Kred as "
        "Identitymatrix!");
  return true;
}

// Needs Mred, Kred and Dred to be filled, as they are dereferenced without a test, and omega
// values that have passed the checks in convert. Each modal index of a matrix brings one factor
// 1/omega.
void FeLib_MtxConverter::renormalize(const std::vector<double>& omega) {
  const unsigned n = static_cast<unsigned>(omega.size());
  MBM_GeneralDenseMatrix& mred = *outputs[Mred];
  if (mred.numCols != n) {
    appendErrorString("FeLib_MtxConverter: Could not renormalize Mred, invalid dimensions!");
  } else {
    // For omega = 10 the unit mass becomes 0.01, and a stiffness of 100 becomes 1 in the loop
    // below.
    for (unsigned i = 0; i < n; ++i) mred.setValue(i, i, 1.0 / (omega[i] * omega[i]));
  }
  MBM_GeneralDenseMatrix& kred = *outputs[Kred];
  for (unsigned i = 0; i < std::min({kred.numRows, kred.numCols, n}); ++i)
    kred.setValue(i, i, kred.getValue(i, i) / (omega[i] * omega[i]));

  if (MBM_GeneralDenseMatrix* wtf = outputs[Wtf].get()) {
    // M stays the block stride even when fewer frequencies exist; m only limits which modes are
    // scaled.
    const unsigned M = wtf->numCols, m = std::min(M, n);
    for (unsigned a = 0; a < 3; ++a)
      for (unsigned i = 0; i < m; ++i)
        for (unsigned j = 0; j < m; ++j)
          wtf->setValue(a * M + i, j, wtf->getValue(a * M + i, j) / (omega[i] * omega[j]));
  }
  if (MBM_GeneralDenseMatrix* wff = outputs[Wff].get()) {
    // diagonal and lower blocks scaled; each upper block the transpose of its lower partner
    const unsigned M = wff->numCols / 3, m = std::min(M, n);
    // This pass must be complete before the mirroring below, which reads the scaled lower blocks;
    // the upper blocks get their scaling solely through that copy.
    for (unsigned k = 0; k < 3; ++k)
      for (unsigned l = 0; l <= k; ++l)
        for (unsigned i = 0; i < m; ++i)
          for (unsigned j = 0; j < m; ++j)
            wff->setValue(k * M + i, l * M + j,
                          wff->getValue(k * M + i, l * M + j) / (omega[i] * omega[j]));
    for (unsigned k = 0; k < 3; ++k)
      for (unsigned l = k + 1; l < 3; ++l)
        for (unsigned i = 0; i < M; ++i)
          for (unsigned j = 0; j < M; ++j)
            wff->setValue(k * M + i, l * M + j, wff->getValue(l * M + j, k * M + i));
  }
  if (MBM_GeneralDenseMatrix* wrf = outputs[Wrf].get()) {
    // Y_i(r, k) = Wrf(r, k*M + i): diagonal and lower entries scaled, upper ones mirrored
    const unsigned M = wrf->numCols / 3, m = std::min(M, n);
    for (unsigned i = 0; i < m; ++i)
      for (unsigned r = 0; r < 3; ++r)
        for (unsigned k = 0; k <= r; ++k) {
          // One factor is enough here, as this matrix is linear in the modal coordinates. On the
          // diagonal, where k = r, both writes hit the same entry with the same value.
          const double y = wrf->getValue(r, k * M + i) / omega[i];
          wrf->setValue(r, k * M + i, y);
          wrf->setValue(k, r * M + i, y);
        }
  }
  // Here the content itself is changed, not an output copy, so the shapes match the rescaled modal
  // coordinates.
  if (modes && modes->shapeMatrix) {
    MBM_GeneralDenseMatrix& phi = *modes->shapeMatrix;
    const unsigned m =
        std::min<unsigned>({static_cast<unsigned>(modes->shapeNumbers.size()), phi.numCols, n});
    for (unsigned i = 0; i < m; ++i) {
      const double scale = 0.15915494309189535 / modes->frequencies->data[i];  // 1/omega_i
      for (unsigned r = 0; r < phi.numRows; ++r) phi.setValue(r, i, phi.getValue(r, i) * scale);
    }
  }
  MBM_GeneralDenseMatrix& dred = *outputs[Dred];
  // The entry 2 * omega * zeta becomes 2 * zeta / omega: with omega = 10 and zeta = 0.05, 1 turns
  // into 0.01.
  for (unsigned i = 0; i < n; ++i) dred.setValue(i, i, dred.getValue(i, i) / (omega[i] * omega[i]));
}

// The limit applies to the mass moment itself, in the units of the file, and not to a distance.
// The loop stops at the first component beyond it, so a call adds at most one note.
bool FeLib_MtxConverter::isCenterOfMassValid() {
  if (!content) return true;
  for (double moment : content->firstMassMoment) {
    if (std::fabs(moment) > 0.001) {
      // the formulation has no translation-rotation coupling and applies gravity at the frame
      appendErrorString(
          "WARNING: FeLib_MtxConverter: Center of mass is not in the origin! Converting "
          "continued!");
      break;
    }
  }
  return true;
}

// The result of the centre-of-mass test is ignored because it is a mere warning. When no reduced
// mass was built, there is no error to report and the result is true.
bool FeLib_MtxConverter::checkConversion() {
  isCenterOfMassValid();
  if (outputs[Mred] && outputs[Mred]->errorCode != 0) {
    appendErrorString(outputs[Mred]->getErrorString());
    return false;
  }
  return true;
}
