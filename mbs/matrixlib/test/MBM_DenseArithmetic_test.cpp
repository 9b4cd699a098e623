/*
 * Checks the dense matrix and vector operations against plain loops, over shapes, transposition
 * flags, factors and storage layouts. Operand supplies a matrix either on its own or as a window
 * of a larger base, which exposes a wrong stride or a write outside the window. SymmetricBlock
 * supplies an off-diagonal block whose writes must also reach the opposite triangle. Targets and
 * unused operands are often set to NaN, so that a read that should not happen spoils the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_DenseTestHelpers.h"
#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GDSubM_of_SDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBM_SymmetricDenseMatrix.h"

using mbmtest::at;
using mbmtest::fillSequence;
using mbmtest::opAt;

namespace {

// Even 0 * NaN is NaN, and a NaN result fails EXPECT_NEAR and EXPECT_EQ, so a single stray read is
// enough to fail a test.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An operand of the given shape, either stand-alone or a window of a larger base (stride larger
// than its row count), so that every path is checked through leading dimensions too.
struct Operand {
  // A view gets margins on every side: a 3 x 3 window at (2, 1) lies in a 6 x 5 base, with two
  // rows above it, one below it and one column on either side.
  Operand(unsigned rows, unsigned cols, bool asView, double seed)
      : base(asView ? rows + 3 : rows, asView ? cols + 2 : cols, kNaN) {
    if (asView) {
      view = std::make_unique<MBM_GDSubM_of_GDM>(rows, cols, 2, 1, base);
      matrix = view.get();
    } else {
      matrix = &base;
    }
    // The fill goes through matrix, so that it addresses the window and not the base around it.
    fillSequence(*matrix, seed);
  }
  MBM_GeneralDenseMatrix base;
  // Declared after base so that the view, which refers to base, is destroyed first.
  std::unique_ptr<MBM_GDSubM_of_GDM> view;
  // Points at base or view of this same object, so an Operand must stay where it was constructed.
  MBM_DenseMatrix* matrix;
};

// every entry of a base outside the window [r0, r0 + rows) x [c0, c0 + cols) equals before
void expectOutsideUnchanged(const MBM_DenseMatrix& base, const std::vector<double>& before,
                            unsigned r0, unsigned c0, unsigned rows, unsigned cols) {
  for (unsigned j = 0; j < base.numCols; ++j)
    for (unsigned i = 0; i < base.numRows; ++i) {
      if (i >= r0 && i < r0 + rows && j >= c0 && j < c0 + cols) continue;
      // before holds the base's columns without gaps, hence the stride numRows.
      const double now = at(base, i, j), old = before[i + j * base.numRows];
      // NaN never equals itself, so an untouched NaN margin needs the second condition.
      EXPECT_TRUE(now == old || (std::isnan(now) && std::isnan(old)))
          << "base entry " << i << "," << j;
    }
}

// Copies numRows * numCols consecutive elements, which is right only for a matrix without gaps
// between its columns; the tests pass bases here, not windows.
std::vector<double> storageOf(const MBM_DenseMatrix& m) {
  return std::vector<double>(m.data, m.data + m.numRows * m.numCols);
}

// Compares exactly, without a tolerance, because mirrored elements are copies. A NaN in any pair
// also gives false.
bool isSymmetric(const MBM_DenseMatrix& m) {
  for (unsigned i = 0; i < m.numRows; ++i)
    for (unsigned j = 0; j < i; ++j)
      if (at(m, i, j) != at(m, j, i)) return false;
  return true;
}

// a 6 x 6 symmetric base and its off-diagonal block at (3, 0)
struct SymmetricBlock {
  SymmetricBlock() : base(6, 0.0), block(3, 3, 3, 0, base) {}
  // Must stay declared before block, which is constructed on it.
  MBM_SymmetricDenseMatrix base;
  MBM_GDSubM_of_SDM block;
};

// Pairs of alpha and beta. Two have beta 0, where the old target must not be read, and two have a
// nonzero beta, where it must be added in.
const double kScalars[][2] = {{1.0, 0.0}, {1.0, 0.5}, {-2.0, 0.0}, {0.7, -1.5}};

}  // namespace

// Runs 16 shapes in 2 layouts with 4 pairs of factors, 128 products in all.
TEST(MBM_DenseArithmetic, MatVecMultMatchesNaiveProductOnEveryPath) {
  // the unrolled shapes, plain and transposed, and shapes that take the library path
  const struct {
    unsigned rows, cols;
    bool transposed;
  } shapes[] = {{3, 3, false}, {3, 4, false}, {3, 1, false}, {4, 4, false},
                {4, 3, false}, {4, 1, false}, {5, 3, false}, {3, 2, false},
                {3, 3, true},  {4, 3, true},  {3, 4, true},  {3, 1, true},
                {4, 1, true},  {4, 4, true},  {3, 2, true},  {6, 2, true}};
  for (const auto& s : shapes) {
    for (bool asView : {false, true}) {
      for (const auto& scalars : kScalars) {
        const double alpha = scalars[0], beta = scalars[1];
        Operand a(s.rows, s.cols, asView, 0.4);
        // Transposing swaps the lengths: a 4 x 3 matrix then takes an x of 4 elements and gives a
        // y of 3.
        const unsigned lenX = s.transposed ? s.rows : s.cols, lenY = s.transposed ? s.cols : s.rows;
        MBM_DenseStandAloneVector x(lenX), y(lenY);
        for (unsigned k = 0; k < lenX; ++k) x.data[k] = 1.0 - 0.3 * k;
        std::vector<double> expected(lenY);
        for (unsigned i = 0; i < lenY; ++i) {
          // With beta 0 the target starts as NaN, so only a product that overwrites y without
          // reading it can pass.
          y.data[i] = beta == 0.0 ? kNaN : 0.25 * i - 1.0;
          double sum = 0.0;
          for (unsigned k = 0; k < lenX; ++k)
            sum += opAt(*a.matrix, s.transposed, i, k) * x.data[k];
          // Taken before the call, which overwrites y. The beta term is left out for beta 0, as 0
          // * NaN would make the expected value NaN too.
          expected[i] = alpha * sum + (beta == 0.0 ? 0.0 : beta * y.data[i]);
        }
        a.matrix->matVecMult(x, y, s.transposed, alpha, beta);
        for (unsigned i = 0; i < lenY; ++i)
          EXPECT_NEAR(y.data[i], expected[i], 1e-13)
              << s.rows << "x" << s.cols << (s.transposed ? "T" : "") << (asView ? " view" : "")
              << " alpha " << alpha << " beta " << beta << " row " << i;
      }
    }
  }
}

// The matrix is diag(2, 3, 4) and x is all ones, so the product is simply alpha times the
// diagonal.
TEST(MBM_DenseArithmetic, MatVecMultOnDiagonalIgnoresFlagAndOffDiagonalStorage) {
  MBM_DiagonalDenseMatrix d(3, 0.0);
  for (unsigned i = 0; i < 3; ++i) d.setValue(i, i, 2.0 + i);
  // In column order data[1] is element (1, 0) and data[6] is element (0, 2).
  d.data[1] = kNaN;  // off-diagonal storage is never read
  d.data[6] = 100.0;
  MBM_DenseStandAloneVector x(3, 1.0), y(3, kNaN);
  for (bool transposed : {false, true}) {
    // Reset in each pass, otherwise the second one could pass on the results of the first.
    y.data[0] = y.data[1] = y.data[2] = kNaN;
    d.matVecMult(x, y, transposed, 0.5, 0.0);
    EXPECT_EQ(std::vector<double>(y.data, y.data + 3), (std::vector<double>{1.0, 1.5, 2.0}));
  }
  d.matVecMult(x, y, false, 1.0, 1.0);  // beta 1 accumulates
  // The previous result (1, 1.5, 2) plus the diagonal (2, 3, 4).
  EXPECT_EQ(std::vector<double>(y.data, y.data + 3), (std::vector<double>{3.0, 4.5, 6.0}));
}

// The path text serves only the failure messages; which branch is taken follows from the shapes
// and flags.
TEST(MBM_DenseArithmetic, MatMatMultMatchesNaiveProductOnEveryPath) {
  // A is m x k (k x m when transposed), B is k x n (n x k when transposed)
  const struct {
    unsigned m, k, n;
    bool transA, transB;
    const char* path;
  } shapes[] = {{3, 3, 3, false, false, "Laderman"},
                {4, 3, 4, false, false, "4x3 times 3x4"},
                {4, 3, 4, false, true, "4x3 times (4x3)^T"},
                {3, 3, 3, true, false, "3x3^T"},
                {3, 3, 3, false, true, "3x3 times 3x3^T"},
                {4, 4, 4, false, false, "4x4"},
                {2, 5, 3, false, false, "NN"},
                {2, 5, 3, true, false, "TN"},
                {2, 5, 3, false, true, "NT"},
                {2, 5, 3, true, true, "TT"},
                {3, 3, 2, false, false, "3x3 times 3x2"}};
  // One workspace serves all shapes and factors in turn, so anything left over from an earlier
  // product must not affect a later one.
  MBM_MatMultWorkspace workspace;
  for (const auto& s : shapes) {
    for (bool asView : {false, true}) {
      for (const auto& scalars : kScalars) {
        const double alpha = scalars[0], beta = scalars[1];
        // The stored shape is the reverse of the one that takes part when the flag is set: for m =
        // 2, k = 5 a transposed A is stored as 5 x 2.
        Operand a(s.transA ? s.k : s.m, s.transA ? s.m : s.k, asView, 0.3);
        Operand b(s.transB ? s.n : s.k, s.transB ? s.k : s.n, asView, -0.6);
        Operand c(s.m, s.n, asView, 1.2);
        std::vector<double> expected(s.m * s.n);
        for (unsigned j = 0; j < s.n; ++j)
          for (unsigned i = 0; i < s.m; ++i) {
            double sum = 0.0;
            for (unsigned l = 0; l < s.k; ++l)
              sum += opAt(*a.matrix, s.transA, i, l) * opAt(*b.matrix, s.transB, l, j);
            // Reads the old element of C, so it must come before the next line replaces that
            // element with NaN.
            expected[i + j * s.m] = alpha * sum + beta * at(*c.matrix, i, j);
            // Written through the leading dimension, since C may be a window.
            if (beta == 0.0) c.matrix->data[i + j * c.matrix->getLeadingDimension()] = kNaN;
          }
        // Taken after the NaN values are planted and just before the product, so that a difference
        // can only come from the product.
        const std::vector<double> before = storageOf(c.base);
        workspace.matMatMult(*a.matrix, *b.matrix, *c.matrix, s.transA, s.transB, alpha, beta);
        for (unsigned j = 0; j < s.n; ++j)
          for (unsigned i = 0; i < s.m; ++i)
            EXPECT_NEAR(at(*c.matrix, i, j), expected[i + j * s.m], 1e-13)
                << s.path << (asView ? " view" : "") << " alpha " << alpha << " beta " << beta
                << " at " << i << "," << j;
        // Only a window has surroundings that could be damaged.
        if (asView) expectOutsideUnchanged(c.base, before, 2, 1, s.m, s.n);
      }
    }
  }
}

// Computes each product twice, with the diagonal kind and with a general copy of the same matrix,
// and compares the two.
TEST(MBM_DenseArithmetic, MatMatMultDiagonalShortcutsAgreeWithGeneralProduct) {
  MBM_DiagonalDenseMatrix d(3, 0.0);
  for (unsigned i = 0; i < 3; ++i) d.setValue(i, i, 1.5 - i);
  // The copy must be made before the next line plants NaN in d, or the reference would contain it
  // as well.
  MBM_GeneralDenseMatrix dAsGeneral(d);
  d.data[3] = kNaN;  // off-diagonal storage of the diagonal kind is never read
  MBM_GeneralDenseMatrix g(3, 3);
  fillSequence(g, 0.8);
  MBM_MatMultWorkspace workspace;
  for (const auto& scalars : kScalars) {
    const double alpha = scalars[0], beta = scalars[1];
    for (bool diagonalFirst : {true, false}) {
      // The cast gives both branches of the conditional a common type, as d and g belong to
      // different classes.
      const MBM_DenseMatrix& left = diagonalFirst ? static_cast<const MBM_DenseMatrix&>(d) : g;
      const MBM_DenseMatrix& right = diagonalFirst ? static_cast<const MBM_DenseMatrix&>(g) : d;
      const MBM_DenseMatrix& leftGeneral =
          diagonalFirst ? static_cast<const MBM_DenseMatrix&>(dAsGeneral) : g;
      const MBM_DenseMatrix& rightGeneral =
          diagonalFirst ? static_cast<const MBM_DenseMatrix&>(g) : dAsGeneral;
      // For beta 0 the two targets start differently, NaN against 0.5, and must still end equal.
      MBM_GeneralDenseMatrix shortcut(3, 3, beta == 0.0 ? kNaN : 0.5), reference(3, 3, 0.5);
      workspace.matMatMult(left, right, shortcut, false, false, alpha, beta);
      workspace.matMatMult(leftGeneral, rightGeneral, reference, false, false, alpha, beta);
      for (unsigned k = 0; k < 9; ++k)
        EXPECT_NEAR(shortcut.data[k], reference.data[k], 1e-14)
            << (diagonalFirst ? "D*G" : "G*D") << " entry " << k;
    }
  }
}

// Runs 8 shapes in 2 layouts with 7 pairs of factors, 112 sums in all.
TEST(MBM_DenseArithmetic, MatMatAddMatchesNaiveSumOnEveryPath) {
  const struct {
    unsigned rows, cols;
    bool transA, transB;
  } shapes[] = {{3, 3, false, false}, {4, 4, false, false}, {5, 5, false, false},
                {3, 3, true, false},  {2, 3, false, false}, {2, 3, true, true},
                {4, 4, false, true},  {3, 2, true, false}};
  // Covers the factors 1, -1 and 0 on either side as well as general ones and both zero.
  const double scalars[][2] = {{1, 1}, {1, -1}, {-1, 1}, {0, 2}, {2, 0}, {0.5, -0.25}, {0, 0}};
  for (const auto& s : shapes) {
    for (bool asView : {false, true}) {
      for (const auto& sc : scalars) {
        const double alpha = sc[0], beta = sc[1];
        Operand a(s.transA ? s.cols : s.rows, s.transA ? s.rows : s.cols, asView, 0.1);
        // B is always stand-alone, so in the view runs it has a different stride from A and C.
        Operand b(s.transB ? s.cols : s.rows, s.transB ? s.rows : s.cols, false, -0.7);
        // C starts as NaN throughout, because the sum overwrites it and never adds to it.
        Operand c(s.rows, s.cols, asView, kNaN);
        // These shapes read A even when alpha is 0, so A must keep finite values for them.
        const bool unrolled =
            !s.transA && !s.transB && s.rows == s.cols && (s.rows == 3 || s.rows == 4);
        std::vector<double> expected(s.rows * s.cols);
        // The expected values are formed while both operands are still finite; NaN is planted only
        // afterwards.
        for (unsigned j = 0; j < s.cols; ++j)
          for (unsigned i = 0; i < s.rows; ++i)
            expected[i + j * s.rows] =
                alpha * opAt(*a.matrix, s.transA, i, j) + beta * opAt(*b.matrix, s.transB, i, j);
        // an operand with a zero factor is not read (A only outside the unrolled shapes)
        if (beta == 0.0) fillSequence(*b.matrix, kNaN);
        if (alpha == 0.0 && !unrolled) fillSequence(*a.matrix, kNaN);
        a.matrix->matMatAdd(*b.matrix, *c.matrix, s.transA, s.transB, alpha, beta);
        for (unsigned j = 0; j < s.cols; ++j)
          for (unsigned i = 0; i < s.rows; ++i)
            EXPECT_NEAR(at(*c.matrix, i, j), expected[i + j * s.rows], 1e-14)
                << s.rows << "x" << s.cols << (s.transA ? " tA" : "") << (s.transB ? " tB" : "")
                << (asView ? " view" : "") << " alpha " << alpha << " beta " << beta;
      }
    }
  }
}

TEST(MBM_DenseArithmetic, ScaledAndTransposedCopies) {
  for (bool targetIsView : {false, true}) {
    // The source is a window in both runs, so reading with a stride is checked for either kind of
    // target.
    Operand s(2, 3, true, 0.9);
    Operand d(3, 2, targetIsView, kNaN);
    const std::vector<double> before = storageOf(d.base);
    s.matrix->assignScaled(*d.matrix, -2.0, true);
    // Exact equality is fair here: each element comes from a single multiplication.
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned j = 0; j < 2; ++j) EXPECT_EQ(at(*d.matrix, i, j), -2.0 * at(*s.matrix, j, i));
    if (targetIsView) expectOutsideUnchanged(d.base, before, 2, 1, 3, 2);

    // The target still holds the scaled copy, so this also shows that old contents are replaced.
    s.matrix->assignTransposed(*d.matrix);
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned j = 0; j < 2; ++j) EXPECT_EQ(at(*d.matrix, i, j), at(*s.matrix, j, i));

    Operand same(2, 3, targetIsView, kNaN);
    s.matrix->assignScaled(*same.matrix, 0.5, false);
    for (unsigned i = 0; i < 2; ++i)
      for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(at(*same.matrix, i, j), 0.5 * at(*s.matrix, i, j));
  }
}

TEST(MBM_DenseArithmetic, ScaleInPlaceTouchesOnlyTheWindow) {
  Operand a(3, 2, true, 0.2);
  const std::vector<double> before = storageOf(a.base);
  a.matrix->scaleInPlace(-3.0);
  // The window starts at base (2, 1) with a stride of 6, so its first element is before[2 + 1 *
  // 6], that is before[8].
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 2; ++j)
      EXPECT_EQ(at(*a.matrix, i, j), -3.0 * before[(2 + i) + (1 + j) * a.base.numRows]);
  expectOutsideUnchanged(a.base, before, 2, 1, 3, 2);

  // 1.0 touches nothing, not even the mirror into a symmetric base
  SymmetricBlock sym;
  sym.block.data[0] = 4.0;  // written past the mirror: base (3, 0) = 4, base (0, 3) = 0
  sym.block.scaleInPlace(1.0);
  EXPECT_EQ(sym.base.getValue(0, 3), 0.0);
  // Any other factor writes the block and then mirrors it: 4 * 2 = 8 has to appear at (3, 0) and
  // at (0, 3).
  sym.block.scaleInPlace(2.0);
  EXPECT_EQ(sym.base.getValue(3, 0), 8.0);
  EXPECT_EQ(sym.base.getValue(0, 3), 8.0);
}

// Runs each writing operation on a fresh symmetric base and then compares the two triangles.
TEST(MBM_DenseArithmetic, WritesIntoOffDiagonalBlocksKeepTheBaseSymmetric) {
  MBM_GeneralDenseMatrix a(3, 3), b(3, 3);
  fillSequence(a, 0.3);
  fillSequence(b, -1.1);
  MBM_MatMultWorkspace workspace;
  const struct {
    const char* operation;
    // The lambdas capture nothing and so convert to this plain function pointer; all take the same
    // arguments, used or not.
    void (*run)(SymmetricBlock&, const MBM_GeneralDenseMatrix&, const MBM_GeneralDenseMatrix&,
                MBM_MatMultWorkspace&);
  } cases[] = {
      {"matMatMult",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix& y,
          MBM_MatMultWorkspace& w) { w.matMatMult(x, y, s.block, false, false, 1.0, 0.0); }},
      {"matMatMult library path",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix& y,
          MBM_MatMultWorkspace& w) { w.matMatMult(x, y, s.block, true, true, 2.0, 1.0); }},
      {"matMatAdd unrolled",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix& y,
          MBM_MatMultWorkspace&) { x.matMatAdd(y, s.block, false, false, 1.0, -1.0); }},
      {"matMatAdd transposed",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix& y,
          MBM_MatMultWorkspace&) { x.matMatAdd(y, s.block, true, false, 0.5, 2.0); }},
      {"matMatAdd alpha 0",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix& y,
          MBM_MatMultWorkspace&) { x.matMatAdd(y, s.block, true, true, 0.0, 2.0); }},
      {"assignTransposed",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix&,
          MBM_MatMultWorkspace&) { x.assignTransposed(s.block); }},
      {"scaleInPlace",
       [](SymmetricBlock& s, const MBM_GeneralDenseMatrix& x, const MBM_GeneralDenseMatrix&,
          MBM_MatMultWorkspace&) {
         // This copy leaves the opposite triangle at zero, so the symmetry checked later must come
         // from scaleInPlace.
         x.assignScaled(s.block, 1.0, false);
         s.block.scaleInPlace(-0.5);
       }},
  };
  for (const auto& c : cases) {
    SymmetricBlock sym;
    c.run(sym, a, b, workspace);
    EXPECT_TRUE(isSymmetric(sym.base)) << c.operation;
    // The base starts as all zeros, which is symmetric already; the nonzero element proves that
    // something was written and mirrored.
    EXPECT_NE(sym.base.getValue(0, 3), 0.0) << c.operation;
  }
  // assignScaled alone does not mirror
  SymmetricBlock sym;
  a.assignScaled(sym.block, 1.0, false);
  EXPECT_EQ(sym.base.getValue(3, 0), at(a, 0, 0));
  EXPECT_EQ(sym.base.getValue(0, 3), 0.0);
  // a 3 x 3 view receives exactly its entries through the mirror, nothing else of the base changes
  SymmetricBlock fresh;
  const std::vector<double> before = storageOf(fresh.base);
  workspace.matMatMult(a, b, fresh.block, false, false, 1.0, 0.0);
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < 6; ++j) {
      // The block covers rows 3 to 5 and columns 0 to 2, its mirror the reverse; the two 3 x 3
      // squares on the diagonal must stay as they were.
      const bool inBlockOrMirror = (i >= 3 && j < 3) || (i < 3 && j >= 3);
      if (!inBlockOrMirror) {
        EXPECT_EQ(at(fresh.base, i, j), before[i + 6 * j]);
      }
    }
}

// The call computes y := a x + b y, and each step starts from the y left by the one before.
TEST(MBM_DenseArithmetic, ScaleAndAddVector) {
  MBM_DenseStandAloneVector base(6, 0.0);
  for (unsigned i = 0; i < 6; ++i) base.data[i] = 1.0 + i;
  MBM_DenseSubVector x(3, 0, base), y(3, 3, base);  // windows of one base: y = (4, 5, 6)
  // Copies the elements into a std::vector, which compares them one by one and prints them on
  // failure.
  auto values = [](const MBM_DenseVector& v) {
    return std::vector<double>(v.data, v.data + v.size);
  };

  // x is (1, 2, 3), so y becomes (1 + 4, 2 + 5, 3 + 6).
  x.scaleAndAddVector(y, 1.0, 1.0);
  EXPECT_EQ(values(y), (std::vector<double>{5, 7, 9}));
  x.scaleAndAddVector(y, 0.0, 2.0);
  EXPECT_EQ(values(y), (std::vector<double>{10, 14, 18}));
  // With x unchanged this gives -1 + 5, -2 + 7 and -3 + 9, the starting values again.
  x.scaleAndAddVector(y, -1.0, 0.5);
  EXPECT_EQ(values(y), (std::vector<double>{4, 5, 6}));
  x.scaleAndAddVector(y, 2.0, 0.0);  // b = 0 leaves y unread
  EXPECT_EQ(values(y), (std::vector<double>{2, 4, 6}));

  // x is shorter than y here: with a = 0 its length must not limit how much of y is zeroed.
  MBM_DenseStandAloneVector nanX(2, kNaN), target(4, 3.0);
  nanX.scaleAndAddVector(target, 0.0, 0.0);  // x unread, all of y zeroed
  EXPECT_EQ(values(target), std::vector<double>(4, 0.0));
  // With b = 0 this NaN has to disappear from the result.
  target.data[0] = kNaN;
  MBM_DenseStandAloneVector ones(4, 1.0);
  ones.scaleAndAddVector(target, 3.0, 0.0);
  EXPECT_EQ(values(target), std::vector<double>(4, 3.0));
}

TEST(MBM_DenseArithmetic, ScaleArray) {
  const double twoPi = 6.283185307179586;
  std::vector<double> values = {1.0, -0.5, 2.0, 7.0};
  // The count is one less than the array length, so the last element 7.0 must survive unscaled.
  scaleArray(3, values.data(), twoPi);
  EXPECT_EQ(values, (std::vector<double>{twoPi, -0.5 * twoPi, 2.0 * twoPi, 7.0}));
  // A count of 0 must change nothing; the factor 0.0 would make any write visible.
  scaleArray(0, values.data(), 0.0);
  EXPECT_EQ(values[0], twoPi);
}
