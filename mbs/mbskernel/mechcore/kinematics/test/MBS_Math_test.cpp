/*
 * Exercises MBS_Math on small hand-built operands: block matrices, constraint Jacobian pieces,
 * stand-alone vectors and model dof vectors. Expected values come either from plain dense loops
 * over a copy of the blocks or from closed forms small enough to work out by hand. Partitions run
 * translation (3), rotation (4), modal (0 or 2), so the offsets 3 and 7 in the loops are the
 * starts of the rotational and modal slices. Targets are often preset to odd values, so that a
 * product which adds to its target instead of overwriting it is noticed.
 */
#include "MBS_Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBodyMatrixInstance.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// entries from a fixed sequence so that every block differs
void fillSequence(MBM_DenseStandAloneMatrix* block, double start) {
  // The quadratic rises until k is about 16.8, so the values in a block of up to 16 entries (4 x
  // 4) are all distinct and a swapped index changes the result.
  for (unsigned k = 0; k < block->numRows * block->numCols; ++k)
    block->data[k] = start + 0.37 * k - 0.011 * k * k;
}

// dense n x n copy of a piece whose column partition equals its row partition
std::vector<double> denseOf(const MBS_GeneralBodyBodyMatrix& M) {
  // Only the row partition is read, and it also supplies the column offsets; a piece with
  // different row and column partitions would be copied to wrong places.
  const unsigned* n = M.rowsOfKind;
  const unsigned total = n[0] + n[1] + n[2];
  // For the partition 3, 4, 2 the offsets are 0, 3 and 7 and total is 9.
  const unsigned offset[3] = {0, n[0], n[0] + n[1]};
  std::vector<double> D(total * total, 0.0);
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c) {
      const MBM_DenseStandAloneMatrix* B = M.blocks[r][c];
      // An absent block counts as zeros, which D already holds.
      if (!B) continue;
      for (unsigned i = 0; i < B->numRows; ++i)
        for (unsigned j = 0; j < B->numCols; ++j)
          D[(offset[r] + i) + total * (offset[c] + j)] = B->getValue(i, j);
    }
  return D;
}

// Returns a copy, so the values survive later in-place changes of the block and can serve as the
// reference.
std::vector<double> valuesOf(const MBM_DenseStandAloneMatrix* B) {
  return std::vector<double>(B->data, B->data + B->numRows * B->numCols);
}

}  // namespace

TEST(MBS_Math, MatVecMultOverBlockPartition) {
  // flexible body: all nine blocks but tr and ff, a diagonal tt
  MBS_GeneralBodyBodyMatrix M(3, 4, 2, 3, 4, 2);
  M.deleteBlock(0, 1);
  M.deleteBlock(2, 2);
  M.createBlock(0, 0, "MBM_DiagonalDenseMatrix", 3, 3, 2.0);
  // Starts at 1 because blockList[0] is the diagonal tt block, which keeps its 2.0; the two
  // deleted blocks are null and skipped.
  for (unsigned k = 1; k < 9; ++k)
    if (M.blockList[k]) fillSequence(M.blockList[k], k);
  // The 123.0 would show up in the result if the product added to y or skipped a row.
  MBM_DenseStandAloneVector x(9), y(9, 123.0);
  for (unsigned i = 0; i < 9; ++i) x.data[i] = 1.0 - 0.3 * i;
  MBS_Math math;
  math.matVecMult(&M, &x, &y);
  const std::vector<double> D = denseOf(M);
  for (unsigned i = 0; i < 9; ++i) {
    double expected = 0.0;
    for (unsigned j = 0; j < 9; ++j) expected += D[i + 9 * j] * x.data[j];
    EXPECT_NEAR(y.data[i], expected, 1e-13) << i;
  }
  // a rigid piece writes its 7 values and leaves the ones behind untouched
  MBS_GeneralBodyBodyMatrix rigid(3, 4, 0, 3, 4, 0);
  fillSequence(rigid.blocks[1][1], 1.0);
  // Taken from the flexible product above, so these are computed values that a write past the
  // seventh row would replace.
  const double behind[2] = {y.data[7], y.data[8]};
  math.matVecMult(&rigid, &x, &y);
  EXPECT_EQ(y.data[0], 0.0);
  // Row 3 is the first rotational row; a non-zero value there shows that the filled rr block was
  // applied.
  EXPECT_NE(y.data[3], 0.0);
  EXPECT_EQ(y.data[7], behind[0]);
  EXPECT_EQ(y.data[8], behind[1]);
}

TEST(MBS_Math, CqTTransposedTimesBodySlice) {
  MBS_General_CqT C(3, 4, 2, 2);
  // Without the translational block the first three entries of x must not contribute, although
  // they are non-zero (-0.5, -0.3, -0.1).
  C.deleteBlock(0);
  fillSequence(C.blocks[1], 0.5);
  fillSequence(C.blocks[2], -1.0);
  MBM_DenseStandAloneVector x(9), y(2, 55.0);
  for (unsigned i = 0; i < 9; ++i) x.data[i] = 0.2 * i - 0.5;
  MBS_Math math;
  math.CqTTmultDenseVec(&C, &x, &y);
  for (unsigned j = 0; j < 2; ++j) {
    double expected = 0.0;
    // Rows of the rotational block pair with x[3..6] and rows of the modal block with x[7..8]; the
    // missing block must not shift these offsets.
    for (unsigned i = 0; i < 4; ++i) expected += C.blocks[1]->getValue(i, j) * x.data[3 + i];
    for (unsigned i = 0; i < 2; ++i) expected += C.blocks[2]->getValue(i, j) * x.data[7 + i];
    EXPECT_NEAR(y.data[j], expected, 1e-14);
  }
}

TEST(MBS_Math, MatMatInPlaceSumCreatesMissingBlocksOnce) {
  MBS_BodyBodyMatrixInstance T(3, 4, 0, 3, 4, 0);
  // Leaves T without a tt block while M has one, so the sum has to create it.
  T.deleteBlock(0, 0);
  fillSequence(T.blocks[1][1], 1.0);
  const std::vector<double> rrBefore = valuesOf(T.blocks[1][1]);
  MBS_GeneralBodyBodyMatrix M(3, 4, 0, 3, 4, 0);
  M.createBlock(0, 0, "MBM_DiagonalDenseMatrix", 3, 3, 4.0);
  fillSequence(M.blocks[1][1], -2.0);
  MBS_Math math;

  // factor 0 (or no piece): nothing, no block
  math.matMatInPlaceSum(&T, &M, 0.0);
  math.matMatInPlaceSum(&T, nullptr, 1.0);
  EXPECT_EQ(T.blocks[0][0], nullptr);
  // Exact comparison is right here, since no arithmetic may have touched the block.
  EXPECT_EQ(valuesOf(T.blocks[1][1]), rrBefore);

  math.matMatInPlaceSum(&T, &M, 0.5);
  MBM_DenseStandAloneMatrix* tt = T.blocks[0][0];
  ASSERT_NE(tt, nullptr);
  // The pointer grid and the flat list must name the same new block, because other code may reach
  // it through either.
  EXPECT_EQ(T.blockList[0], tt);
  // The new block is a general dense one even though its source is diagonal: 0.5 * 4.0 gives 2.0
  // on the diagonal and explicit zeros elsewhere.
  EXPECT_EQ(tt->getClassName(), "MBM_GeneralDenseMatrix");
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(tt->getValue(i, j), i == j ? 2.0 : 0.0);
  // a second sum adds into the same block
  math.matMatInPlaceSum(&T, &M, 0.5);
  // An unchanged pointer shows that the block was reused; its diagonal is now 2.0 + 2.0 = 4.0.
  EXPECT_EQ(T.blocks[0][0], tt);
  EXPECT_EQ(tt->getValue(1, 1), 4.0);
  // Two sums with factor 0.5 add M's rr block exactly once in total.
  for (unsigned k = 0; k < 16; ++k)
    EXPECT_NEAR(T.blocks[1][1]->data[k], rrBefore[k] + M.blocks[1][1]->data[k], 1e-14);
}

TEST(MBS_Math, MatScalingByFactorKind) {
  MBS_Math math;
  // Covers clearing, leaving unchanged and a general factor. Each entry takes one multiplication,
  // so the results are compared exactly.
  for (double factor : {0.0, 1.0, -3.0}) {
    MBS_BodyBodyMatrixInstance T(3, 4, 0, 3, 4, 0);
    MBS_General_CqT C(3, 4, 0, 2);
    for (MBM_DenseStandAloneMatrix* b : T.blockList)
      if (b) fillSequence(b, 1.0);
    fillSequence(C.blocks[0], 2.0);
    fillSequence(C.blocks[1], 3.0);
    const std::vector<double> tr = valuesOf(T.blocks[0][1]), rot = valuesOf(C.blocks[1]);
    math.matScaling(&T, factor);
    math.matScaling(&C, factor);
    for (size_t k = 0; k < tr.size(); ++k) EXPECT_EQ(T.blocks[0][1]->data[k], factor * tr[k]);
    for (size_t k = 0; k < rot.size(); ++k) EXPECT_EQ(C.blocks[1]->data[k], factor * rot[k]);
  }
  // The casts select the overload, which a bare nullptr could not do; a null target must be
  // accepted.
  math.matScaling(static_cast<MBS_BodyBodyMatrixInstance*>(nullptr), 2.0);
  math.matScaling(static_cast<MBS_General_CqT*>(nullptr), 2.0);
}

TEST(MBS_Math, NormAndNormLine) {
  MBS_GeneralBodyBodyMatrix M(3, 4, 0, 3, 4, 0);
  M.deleteBlock(0, 1);
  M.deleteBlock(1, 0);
  M.deleteBlock(1, 1);
  M.createBlock(0, 0, "MBM_GeneralDenseMatrix", 3, 3, 0.0);
  for (unsigned i = 0; i < 3; ++i) M.blocks[0][0]->setValue(i, i, 1.0);
  MBS_Math math;
  double norm = -1.0;
  math.euclideanNormOfGeneralBodyBodyMatrix(&M, &norm);
  // Three unit entries give sqrt(1 + 1 + 1).
  EXPECT_DOUBLE_EQ(norm, std::sqrt(3.0));

  // only an rr block of norm 3: a, the label, then eight zeros and 3 b in fifth place
  MBS_GeneralBodyBodyMatrix R(0, 4, 0, 0, 4, 0);
  // Block (1, 1) has row-major position 1 * 3 + 1 = 4, so its norm 3 times the factor 2.0 prints
  // as 6 at k = 4.
  R.blocks[1][1]->data[0] = 3.0;
  testing::internal::CaptureStdout();
  math.printDetailedEuclidianNormInformation2Screen(&R, 1.5, 2.0, "body 3");
  const std::string line = testing::internal::GetCapturedStdout();
  std::ostringstream expected;
  expected << std::setw(12) << 1.5 << " body 3";
  // setw holds for one output only, so it is repeated for each of the nine numbers.
  for (unsigned k = 0; k < 9; ++k) expected << ' ' << std::setw(12) << (k == 4 ? 6.0 : 0.0);
  expected << '\n';
  EXPECT_EQ(line, expected.str());
}

TEST(MBS_Math, GramSchmidtOrthonormalization) {
  // diag(2, 3, 4) gives the identity
  MBM_GeneralDenseMatrix D(3, 3, 0.0);
  D.setValue(0, 0, 2.0);
  D.setValue(1, 1, 3.0);
  D.setValue(2, 2, 4.0);
  MBS_Math::performOrthonormalization(&D);
  EXPECT_TRUE(D.isIdentityMatrix());

  // a rotation stays (to rounding)
  const double c = std::cos(0.4), s = std::sin(0.4);
  // Stored by columns: the first column is (c, s, 0).
  const double rotation[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  MBM_GeneralDenseMatrix Q(3, 3, 0.0);
  for (int k = 0; k < 9; ++k) Q.data[k] = rotation[k];
  MBS_Math::performOrthonormalization(&Q);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(Q.data[k], rotation[k], 1e-15);

  // skewed left-handed columns: orthonormal, first column kept in direction, handedness kept
  const double skewed[9] = {1, 1, 0, 0, 2, 1, 0.5, 0.2, -3};
  MBM_GeneralDenseMatrix A(3, 3, 0.0);
  for (int k = 0; k < 9; ++k) A.data[k] = skewed[k];
  MBS_Math::performOrthonormalization(&A);
  const double* a = A.data;
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) {
      const double dot =
          a[3 * p] * a[3 * q] + a[3 * p + 1] * a[3 * q + 1] + a[3 * p + 2] * a[3 * q + 2];
      EXPECT_NEAR(dot, p == q ? 1.0 : 0.0, 1e-15);
    }
  // The first column is only normalized: (1, 1, 0) / sqrt(2).
  EXPECT_NEAR(a[0], std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(a[1], std::sqrt(0.5), 1e-15);
  const double det = a[0] * (a[4] * a[8] - a[7] * a[5]) - a[3] * (a[1] * a[8] - a[7] * a[2]) +
                     a[6] * (a[1] * a[5] - a[4] * a[2]);
  EXPECT_NEAR(det, -1.0, 1e-14);

  // a zero column yields non-finite values, and no crash
  MBM_GeneralDenseMatrix Z(3, 3, 0.0);
  // Column 0 stays zero, so normalizing it divides zero by zero.
  Z.setValue(1, 1, 1.0);
  MBS_Math::performOrthonormalization(&Z);
  EXPECT_FALSE(std::isfinite(Z.data[0]));
}

TEST(MBS_Math, DofVectorSumsAndScaledSum) {
  MBS_Math math;
  MBS_ModelPhysicalDofVector a, b, out;
  for (unsigned i = 0; i < 7; ++i) {
    a.wholeVector->data[i] = 1.0 + i;
    b.wholeVector->data[i] = 0.5 * i;
  }
  math.vecVecSum(&a, &b, &out);
  // For example i = 2: 3.0 + 1.0 = 4.0, which is 1 + 1.5 * 2. These halves are exact in binary,
  // hence EXPECT_EQ.
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(out.wholeVector->data[i], 1.0 + 1.5 * i);
  math.vecVecSub(&a, &b, &out);
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(out.wholeVector->data[i], 1.0 + 0.5 * i);
  // (A, B, 1, 0) copies A into B; A keeps its values
  math.vecVecSumInPlaceScaling(&a, &b, 1.0, 0.0);
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_EQ(b.wholeVector->data[i], 1.0 + i);
    EXPECT_EQ(a.wholeVector->data[i], 1.0 + i);
  }
  // The target becomes 2 a - b; b equals a after the copy above, so the result is a again.
  math.vecVecSumInPlaceScaling(&a, &b, 2.0, -1.0);
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(b.wholeVector->data[i], 1.0 + i);

  // Two constraints with one row each and one with three give the 5 rows used below.
  MBS_ModelConstraintDofVector la({1, 1}, {3}), lb({1, 1}, {3}), lout({1, 1}, {3});
  for (unsigned i = 0; i < 5; ++i) {
    la.wholeVector->data[i] = i;
    lb.wholeVector->data[i] = 10.0;
  }
  math.vecVecSub(&la, &lb, &lout);
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(lout.wholeVector->data[i], i - 10.0);
  math.vecVecSumInPlaceScaling(&la, &lb, 1.0, 1.0);
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(lb.wholeVector->data[i], i + 10.0);
  // vectors without rows and a shorter target are left alone
  MBS_ModelConstraintDofVector empty(std::vector<unsigned>{}, std::vector<unsigned>{});
  math.vecVecSum(&empty, &empty, &empty);
  MBS_ModelConstraintDofVector shorter({1}, {});
  math.vecVecSum(&la, &lb, &shorter);
  EXPECT_EQ(shorter.wholeVector->data[0], 10.0);
}

TEST(MBS_Math, CopiesShareViewTargets) {
  MBS_GeneralBodyBodyMatrix M(3, 4, 0, 3, 4, 0);
  MBM_DenseStandAloneVector x(7, 1.0), y(7, 0.0);
  MBS_Math math;
  math.matVecMult(&M, &x, &y);
  MBS_Math copy(math);
  // The product leaves its slice views set on the caller's vectors. Copying and assigning carry
  // over the pointers, not the data, so the views are usable only while x and y exist.
  EXPECT_EQ(copy.xRot.data, x.data + 3);
  EXPECT_EQ(copy.xRot.size, 4u);
  MBS_Math assigned;
  assigned = copy;
  EXPECT_EQ(assigned.yTrans.data, y.data);
}
