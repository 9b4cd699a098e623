/*
 * Computes products, sums, scalings and norms on 3 x 3 block matrices, on C_q^T pieces and on
 * whole model dof vectors. The two matrix-vector products cut the caller's flat arrays into
 * translational, rotational and flexible slices and point the object's member views at them, so
 * they change state that later calls overwrite. Null or unfitting blocks are passed over and count
 * as zero. The dof-vector methods check their arguments and hand the whole vectors to the
 * file-local helpers, which work on the shortest length. Views stay on the caller's data after a
 * call and are valid no longer than that data.
 */
#include "MBS_Math.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBodyMatrixInstance.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure.h"

namespace {

// points view at n values from data
void pointView(MBM_DenseVector& view, double* data, unsigned n) {
  // The old pointer is overwritten without being freed, so this suits views that own no storage.
  view.data = data;
  view.size = n;
}

// the values of a whole dof vector, or none
double* valuesOf(MBM_DenseStandAloneVector* whole, unsigned* n) {
  // A null vector and a vector without data both report length 0. The callers take a minimum over
  // the lengths, so their loops then run zero times and the null pointer is not read.
  if (!whole || !whole->data) {
    *n = 0;
    return nullptr;
  }
  *n = whole->size;
  return whole->data;
}

// out = a + sign*b over the values of a (no more than b and out hold)
void sumOrDifference(MBM_DenseStandAloneVector* a, MBM_DenseStandAloneVector* b,
                     MBM_DenseStandAloneVector* out, double sign) {
  unsigned na, nb, nout;
  const double* x = valuesOf(a, &na);
  const double* y = valuesOf(b, &nb);
  double* z = valuesOf(out, &nout);
  // The shortest vector sets the count: lengths 6, 6 and 4 give n = 4, and entries past n keep
  // their values. Element i of the result depends on element i of the inputs alone, so out may be
  // the same vector as a or b.
  const unsigned n = std::min(na, std::min(nb, nout));
  if (sign > 0.0)
    for (unsigned i = 0; i < n; ++i) z[i] = x[i] + y[i];
  else
    for (unsigned i = 0; i < n; ++i) z[i] = x[i] - y[i];
}

// B = alpha*A + beta*B over the values of A (no more than B holds)
void scaledSum(MBM_DenseStandAloneVector* A, MBM_DenseStandAloneVector* B, double alpha,
               double beta) {
  unsigned na, nb;
  double* x = valuesOf(A, &na);
  double* y = valuesOf(B, &nb);
  const unsigned n = std::min(na, nb);
  // With n == 0 either pointer may be null, so no view is built on it.
  if (n == 0) return;
  MBM_DenseVector xView(n), yView(n);
  pointView(xView, x, n);
  pointView(yView, y, n);
  xView.scaleAndAddVector(yView, alpha, beta);
}

// Euclidean norm of all rows x cols stored entries of a block; 0 for none
double blockNorm(const MBM_DenseStandAloneMatrix* block) {
  if (!block || !block->data) return 0.0;
  // The cast comes before the multiplication so that the product is formed in size_t and not in
  // the narrower unsigned type.
  const std::size_t n = static_cast<std::size_t>(block->numRows) * block->numCols;
  double sum = 0.0;
  for (std::size_t k = 0; k < n; ++k) sum += block->data[k] * block->data[k];
  return std::sqrt(sum);
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// These sizes are starting values; pointView replaces size and data together whenever a product
// uses a view.
MBS_Math::MBS_Math() : xTrans(3), xRot(4), yTrans(3), yRot(4), xFlex(5), yFlex(5) {}

MBS_Math::MBS_Math(const MBS_Math& other) : MBS_Math() { copyViewsFrom(other); }

// Moving does the same as copying: the source keeps its descriptors, and both objects then point
// at the same caller data.
MBS_Math::MBS_Math(MBS_Math&& other) noexcept : MBS_Math() { copyViewsFrom(other); }

MBS_Math& MBS_Math::operator=(const MBS_Math& other) {
  if (this != &other) copyViewsFrom(other);
  return *this;
}

MBS_Math& MBS_Math::operator=(MBS_Math&& other) noexcept {
  if (this != &other) copyViewsFrom(other);
  return *this;
}

MBS_Math::~MBS_Math() {
  // The body runs before the member destructors, so these find a null pointer instead of the
  // borrowed one.
  externalData1.data = nullptr;
  externalData2.data = nullptr;
}

void MBS_Math::copyViewsFrom(const MBS_Math& other) {
  const MBM_DenseMatrix_ExternalDatas* sourceMatrices[2] = {&other.externalData1,
                                                            &other.externalData2};
  MBM_DenseMatrix_ExternalDatas* targetMatrices[2] = {&externalData1, &externalData2};
  for (int k = 0; k < 2; ++k) {
    targetMatrices[k]->numRows = sourceMatrices[k]->numRows;
    targetMatrices[k]->numCols = sourceMatrices[k]->numCols;
    targetMatrices[k]->data = sourceMatrices[k]->data;
  }
  // Index k pairs source and target, so both lists must keep the same order.
  const MBM_DenseVector* sourceViews[6] = {&other.xTrans, &other.xRot,  &other.yTrans,
                                           &other.yRot,   &other.xFlex, &other.yFlex};
  MBM_DenseVector* targetViews[6] = {&xTrans, &xRot, &yTrans, &yRot, &xFlex, &yFlex};
  for (int k = 0; k < 6; ++k)
    pointView(*targetViews[k], sourceViews[k]->data, sourceViews[k]->size);
}

void MBS_Math::matVecMult(MBS_GeneralBodyBodyMatrix* M, MBM_DenseVector* x, MBM_DenseVector* y) {
  if (!M || !x || !y || !x->data || !y->data) return;
  // The row counts also serve as the column partition; a block B_ij is used only if it is
  // counts[i] x counts[j]. With t = 3 and r = 4, the tr block must be 3 x 4.
  const unsigned t = M->rowsOfKind[0], r = M->rowsOfKind[1], f = M->rowsOfKind[2];
  const unsigned n = t + r + f;
  if (x->size < n || y->size < n) return;
  // Clearing first gives zeros to a row of blocks with nothing usable in it, which the loop below
  // does not write. It also means that x and y must not overlap, since x is read afterwards.
  // Entries of y past n are left alone.
  for (unsigned i = 0; i < n; ++i) y->data[i] = 0.0;

  // x and y split by the row partition (t, r, f)
  pointView(xTrans, x->data, t);
  pointView(yTrans, y->data, t);
  pointView(xRot, x->data + t, r);
  pointView(yRot, y->data + t, r);
  // With f == 0 the flexible views keep what an earlier call left in them. A flexible block with
  // any rows or columns then fails the shape test below, so the stale views are not used for it.
  if (f > 0) {
    pointView(xFlex, x->data + t + r, f);
    pointView(yFlex, y->data + t + r, f);
  }
  MBM_DenseVector* xParts[3] = {&xTrans, &xRot, &xFlex};
  MBM_DenseVector* yParts[3] = {&yTrans, &yRot, &yFlex};
  const unsigned counts[3] = {t, r, f};

  // y_i = sum_j B_ij x_j
  for (unsigned i = 0; i < 3; ++i) {
    // The first usable block in row i is applied with factor 0.0 on y_i, the later ones with 1.0
    // so that they add to it. The flag changes only after a product, so skipped blocks do not use
    // up the overwrite.
    bool first = true;
    for (unsigned j = 0; j < 3; ++j) {
      const MBM_DenseStandAloneMatrix* B = M->blocks[i][j];
      if (!B || !B->data || B->numRows != counts[i] || B->numCols != counts[j]) continue;
      B->matVecMult(*xParts[j], *yParts[i], false, 1.0, first ? 0.0 : 1.0);
      first = false;
    }
  }
}

void MBS_Math::CqTTmultDenseVec(MBS_General_CqT* C, MBM_DenseVector* x, MBM_DenseVector* y) {
  if (!C || !x || !y || !x->data || !y->data) return;
  const unsigned t = C->rowsOfKind[0], r = C->rowsOfKind[1], f = C->rowsOfKind[2];
  if (x->size < t + r + f) return;
  // All of y is cleared because every block below adds to it, and a piece without usable blocks
  // has to yield zero.
  for (unsigned i = 0; i < y->size; ++i) y->data[i] = 0.0;

  pointView(xTrans, x->data, t);
  pointView(xRot, x->data + t, r);
  if (f > 0) pointView(xFlex, x->data + t + r, f);
  MBM_DenseVector* xParts[3] = {&xTrans, &xRot, &xFlex};
  const unsigned counts[3] = {t, r, f};

  // y += B_k^T x_k
  for (unsigned k = 0; k < 3; ++k) {
    const MBM_DenseStandAloneMatrix* B = C->blocks[k];
    // B^T x_k has numCols values, so a block with more columns than y has entries is skipped.
    if (!B || !B->data || B->numRows != counts[k] || B->numCols > y->size) continue;
    B->matVecMult(*xParts[k], *y, true, 1.0, 1.0);
  }
}

void MBS_Math::matMatInPlaceSum(MBS_BodyBodyMatrixInstance* T, MBS_GeneralBodyBodyMatrix* M,
                                double factor) const {
  // A zero factor returns before the loop, so it does not create zero blocks in T either.
  if (factor == 0.0 || !M || !T) return;
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned j = 0; j < 3; ++j) {
      const MBM_DenseStandAloneMatrix* Mij = M->blocks[i][j];
      if (!Mij || !Mij->data) continue;
      MBM_DenseStandAloneMatrix* Tij = T->blocks[i][j];
      if (Tij) {
        // A block of T without data or with another shape stays as it is; the term from M is
        // dropped for that position.
        if (!Tij->data || Tij->numRows != Mij->numRows || Tij->numCols != Mij->numCols) continue;
        // T_ij = 1.0*T_ij + factor*M_ij
        Tij->matMatAdd(*Mij, *Tij, false, false, 1.0, factor);
        continue;
      }
      // T_ij = factor*M_ij, a new block owned by T
      MBM_GeneralDenseMatrix* block = new MBM_GeneralDenseMatrix(*Mij);
      // The new block is checked before it is attached. If its construction failed it is deleted
      // here and T keeps a null entry at (i, j).
      if (block->errorCode != 0 || !block->data) {
        delete block;
        continue;
      }
      block->scaleInPlace(factor);
      T->blocks[i][j] = block;
    }
  }
}

void MBS_Math::matScaling(MBS_BodyBodyMatrixInstance* T, double factor) const {
  if (!T || factor == 1.0) return;
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned j = 0; j < 3; ++j) {
      MBM_DenseStandAloneMatrix* block = T->blocks[i][j];
      if (!block || !block->data) continue;
      // Zero is written directly because 0 * NaN and 0 * infinity are NaN, so scaling would not
      // clear such entries. A NaN factor equals neither 1.0 nor 0.0 and reaches scaleInPlace.
      if (factor == 0.0)
        block->setToZero();
      else
        block->scaleInPlace(factor);
    }
  }
}

void MBS_Math::matScaling(MBS_General_CqT* C, double factor) const {
  if (!C || factor == 1.0) return;
  for (unsigned k = 0; k < 3; ++k) {
    MBM_DenseStandAloneMatrix* block = C->blocks[k];
    if (!block || !block->data) continue;
    if (factor == 0.0)
      block->setToZero();
    else
      block->scaleInPlace(factor);
  }
}

void MBS_Math::vecVecSum(MBS_ModelPhysicalDofVector* a, MBS_ModelPhysicalDofVector* b,
                         MBS_ModelPhysicalDofVector* out) const {
  if (!a || !b || !out) return;
  sumOrDifference(a->wholeVector, b->wholeVector, out->wholeVector, 1.0);
}

void MBS_Math::vecVecSub(MBS_ModelPhysicalDofVector* a, MBS_ModelPhysicalDofVector* b,
                         MBS_ModelPhysicalDofVector* out) const {
  if (!a || !b || !out) return;
  sumOrDifference(a->wholeVector, b->wholeVector, out->wholeVector, -1.0);
}

void MBS_Math::vecVecSumInPlaceScaling(MBS_ModelPhysicalDofVector* A, MBS_ModelPhysicalDofVector* B,
                                       double alpha, double beta) const {
  if (!A || !B) return;
  scaledSum(A->wholeVector, B->wholeVector, alpha, beta);
}

void MBS_Math::vecVecSum(MBS_ModelConstraintDofVector* a, MBS_ModelConstraintDofVector* b,
                         MBS_ModelConstraintDofVector* out) const {
  if (!a || !b || !out) return;
  sumOrDifference(a->wholeVector, b->wholeVector, out->wholeVector, 1.0);
}

void MBS_Math::vecVecSub(MBS_ModelConstraintDofVector* a, MBS_ModelConstraintDofVector* b,
                         MBS_ModelConstraintDofVector* out) const {
  if (!a || !b || !out) return;
  sumOrDifference(a->wholeVector, b->wholeVector, out->wholeVector, -1.0);
}

void MBS_Math::vecVecSumInPlaceScaling(MBS_ModelConstraintDofVector* A,
                                       MBS_ModelConstraintDofVector* B, double alpha,
                                       double beta) const {
  if (!A || !B) return;
  scaledSum(A->wholeVector, B->wholeVector, alpha, beta);
}

void MBS_Math::euclideanNormOfGeneralBodyBodyMatrix(MBS_GeneralBodyBodyMatrix* M,
                                                    double* out) const {
  if (!out) return;
  double sum = 0.0;
  if (M) {
    for (const MBM_DenseStandAloneMatrix* block : M->blockList) {
      const double n = blockNorm(block);
      // The block norm is squared again to add up squares of entries: block norms 3 and 4 give
      // sqrt(9 + 16) = 5.
      sum += n * n;
    }
  }
  *out = std::sqrt(sum);
}

void MBS_Math::printDetailedEuclidianNormInformation2Screen(MBS_GeneralBodyBodyMatrix* M, double a,
                                                            double b,
                                                            const std::string& label) const {
  // formatted like std::cout, but always with the "C" locale
  std::ostringstream line;
  line.imbue(std::locale::classic());
  // Flags and precision are taken over from std::cout once. The width is not, because a stream
  // resets it after each formatted value; hence the setw before every number.
  line.flags(std::cout.flags());
  line.precision(std::cout.precision());
  line << std::setw(12) << a << ' ' << label;
  for (unsigned k = 0; k < 9; ++k) {
    const double n = M ? blockNorm(M->blockList[k]) : 0.0;
    line << ' ' << std::setw(12) << n * b;
  }
  line << '\n';
  std::cout << line.str() << std::flush;
}

void MBS_Math::performOrthonormalization(MBM_GeneralDenseMatrix* A) {
  if (!A || !A->data || A->numRows != 3 || A->numCols != 3) return;
  // Columns lie three values apart, so the nine entries must be stored contiguously in
  // column-major order. Columns (2,0,0), (1,1,0), (0,0,3) give u0 = (1,0,0), p01 = 1, w1 = (0,1,0)
  // and u2 = (0,0,1). The sign of the determinant is kept, so a left-handed set of columns does
  // not become a rotation.
  double* c0 = A->data;
  double* c1 = A->data + 3;
  double* c2 = A->data + 6;
  double u0[3], u1[3], u2[3], w1[3], w2[3];

  // u0 = c0/|c0|
  const double n0 = std::sqrt(dot3(c0, c0));
  for (int i = 0; i < 3; ++i) u0[i] = c0[i] / n0;
  // w1 = c1 - (u0.c1) u0, u1 = w1/|w1|
  const double p01 = dot3(u0, c1);
  for (int i = 0; i < 3; ++i) w1[i] = c1[i] - p01 * u0[i];
  const double n1 = std::sqrt(dot3(w1, w1));
  for (int i = 0; i < 3; ++i) u1[i] = w1[i] / n1;
  // w2 = c2 - (u0.c2) u0 - (u1.c2) u1, both projections of the input column
  const double p02 = dot3(u0, c2);
  const double p12 = dot3(u1, c2);
  for (int i = 0; i < 3; ++i) w2[i] = c2[i] - p02 * u0[i] - p12 * u1[i];
  const double n2 = std::sqrt(dot3(w2, w2));
  for (int i = 0; i < 3; ++i) u2[i] = w2[i] / n2;

  for (int i = 0; i < 3; ++i) {
    c0[i] = u0[i];
    c1[i] = u1[i];
    c2[i] = u2[i];
  }
}

void MBS_Math::Cq_mult_PhysDofVec(MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* P,
                                  MBS_ModelPhysicalDofVector* x,
                                  MBS_ModelConstraintDofVector* out) {
  // Only P is tested here; x and out go to the procedure as they are, together with this object.
  if (P != nullptr) P->multiplyCq(this, x, out);
}
