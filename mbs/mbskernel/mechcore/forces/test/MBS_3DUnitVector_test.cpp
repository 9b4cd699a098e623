/*
 * Tests the unit vectors that give forces their direction: fixed in space, fixed in a body,
 * between two body points, and from a ground point to a body point. The fixture holds three bodies
 * and compares analytic derivatives with central differences, restoring the state afterwards.
 * Output buffers are prefilled with values such as 7 or -99, so the tests can tell an untouched
 * result from a written one. After a change of coordinates the bench must be refreshed before a
 * direction is evaluated.
 */
#include "MBS_3DUnitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_3DUnitVector_BodyBody.h"
#include "MBS_3DUnitVector_BodyFixed.h"
#include "MBS_3DUnitVector_GroundBody.h"
#include "MBS_3DUnitVector_SpaceFixed.h"
#include "MBS_ForceTestBench.h"
#include "TV_FiniteDifference.h"

using force_test::bodyBlock;
using force_test::ForceBench;

namespace {

// Body "1" at (1, 2, 3) with the identity orientation, body "2" at (0, 1, 0) turned by 90
// degrees about the global z axis, body "3" at the origin.
class UnitVectors : public ::testing::Test {
 protected:
  UnitVectors()
      : bench(bodyBlock("1", "2.0", "1, 2, 3") +
              bodyBlock("2", "2.0", "0, 1, 0", "0, 1, 0, -1, 0, 0, 0, 0, 1") +
              bodyBlock("3", "2.0", "0, 0, 0")) {}

  MBS_Body* body(unsigned i) { return bench.model->bodies[i]; }

  // A state away from the initial one; the Euler parameters are not of unit length.
  void moveBodies() {
    // The squared lengths of the two Euler parameter sets are 1.0025 and 1.05, so a derivative
    // that assumes unit length would show a difference. Body 3 keeps its initial state.
    const double x[2][7] = {{1.2, 1.9, 3.3, 0.9, 0.2, -0.3, 0.25},
                            {-0.1, 1.4, 0.2, 0.6, -0.1, 0.2, 0.8}};
    for (unsigned b = 0; b < 2; ++b)
      for (unsigned i = 0; i < 7; ++i) bench.q.bodyViews[b]->data[i] = x[b][i];
    bench.refresh();
  }

  // getUnitVector_q for body b against central differences of getUnitVector by its 7
  // coordinates, the bodies' shared state following every change.
  ::testing::AssertionResult derivativeAgrees(MBS_3DUnitVector* v, unsigned b) {
    MBM_DenseSubVector* view = bench.q.bodyViews[b];
    // A copy, because the lambda below writes the perturbed coordinates straight into the bench's
    // state vector.
    const std::vector<double> x(view->data, view->data + 7);
    MBM_DenseStandAloneVector e(3, 0.0);
    auto f = [&](const double* xs, double* y) {
      for (unsigned i = 0; i < 7; ++i) view->data[i] = xs[i];
      bench.refresh();
      v->getUnitVector(&bench.q, &bench.qd, &e);
      for (unsigned i = 0; i < 3; ++i) y[i] = e.data[i];
    };
    const std::vector<double> numeric = tvtest::centralJacobian(f, x, 3);
    // The last perturbed state is still in place here; the analytic derivative has to be taken at
    // the same x as the numeric one.
    for (unsigned i = 0; i < 7; ++i) view->data[i] = x[i];
    bench.refresh();
    // An entry that getUnitVector_q leaves unwritten stays at -99 and fails the comparison, also
    // where the true derivative is zero.
    MBM_GeneralDenseMatrix analytic(3, 7, -99.0);
    v->getUnitVector_q(&bench.q, &bench.qd, b, &analytic);
    return tvtest::compareJacobian(analytic.data, numeric, 3, 7, 1e-7, 1e-8);
  }

  ForceBench bench;
};

}  // namespace

TEST_F(UnitVectors, GivenDirectionIsUsedUnchangedOnlyWithUnitNorm) {
  struct Case {
    double x, y, z;
    bool used;
  };
  // The cases bracket the norm tolerance: a length off by 5e-6 is accepted, one off by 2e-5 is
  // rejected, and so is the zero vector.
  const std::vector<Case> cases = {{0, 0, 1, true},
                                   {0, 0, 2, false},
                                   {1.000005, 0, 0, true},
                                   {0, 0, 0, false},
                                   {0.99998, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x + c.z);
    MBS_3DUnitVector_SpaceFixed space(c.x, c.y, c.z);
    MBS_3DUnitVector_BodyFixed fixed(c.x, c.y, c.z, body(0));
    for (MBS_3DUnitVector* v :
         {static_cast<MBS_3DUnitVector*>(&space), static_cast<MBS_3DUnitVector*>(&fixed)}) {
      // A rejected direction must return false and leave the 7s in place. An accepted one must
      // come back exactly as given, so 1.000005 is not rescaled to 1.
      MBM_DenseStandAloneVector out(3, 7.0);
      EXPECT_EQ(v->getUnitVector(&bench.q, &bench.qd, &out), c.used);
      EXPECT_EQ(v->isUnitNorm(), c.used);
      EXPECT_EQ(out.data[0], c.used ? c.x : 7.0);
      EXPECT_EQ(out.data[2], c.used ? c.z : 7.0);
    }
    // no load from a non-unit direction, so no derivative either
    MBM_GeneralDenseMatrix derivative(3, 7, 9.0);
    // The prefilled 9s prove that the zeros for a rejected direction are really written.
    fixed.getUnitVector_q(&bench.q, &bench.qd, 0, &derivative);
    if (!c.used) {
      for (unsigned j = 0; j < 7; ++j)
        for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(derivative.getValue(i, j), 0.0);
    }
  }
  EXPECT_EQ(MBS_3DUnitVector_SpaceFixed(0, 0, 1).getClassName(), "MBS_3DUnitVector_SpaceFixed");
}

TEST_F(UnitVectors, BodyFixedDirectionTurnsWithItsBody) {
  // given in global axes of the initial configuration: body 2 is already turned there
  MBS_3DUnitVector_BodyFixed onTurned(1, 0, 0, body(1));
  MBM_DenseStandAloneVector out(3, 0.0);
  ASSERT_TRUE(onTurned.getUnitVector(&bench.q, &bench.qd, &out));
  EXPECT_NEAR(out.data[0], 1.0, 1e-15);
  EXPECT_NEAR(out.data[1], 0.0, 1e-15);

  // body 1 turned by 90 degrees about z: (1, 0, 0) becomes (0, 1, 0)
  MBS_3DUnitVector_BodyFixed v(1, 0, 0, body(0));
  double* p = bench.q.rotationalViews[0]->data;
  // Half of 90 degrees gives cos 45 = sin 45 = sqrt(0.5), the scalar part in p[0] and the z part
  // in p[3]; p[1] and p[2] are still zero from the identity orientation.
  p[0] = std::sqrt(0.5);
  p[3] = std::sqrt(0.5);
  bench.refresh();
  ASSERT_TRUE(v.getUnitVector(&bench.q, &bench.qd, &out));
  EXPECT_NEAR(out.data[0], 0.0, 1e-15);
  EXPECT_NEAR(out.data[1], 1.0, 1e-15);
  EXPECT_NEAR(out.data[2], 0.0, 1e-15);
}

TEST_F(UnitVectors, LineOfSightThresholds) {
  struct Case {
    bool bodyBody;
    double gap;
    bool used;
  };
  // two body points: undefined only where they coincide to round-off of their coordinates
  const std::vector<Case> cases = {{true, 0.0, false},   {true, 1e-15, false}, {true, 1e-12, true},
                                   {true, 1e-7, true},   {true, 1e-5, true},   {false, 1e-8, true},
                                   {false, 1e-11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    std::unique_ptr<MBS_3DUnitVector> v;
    // The points differ in z alone, so a defined direction must be (0, 0, 1) whatever the size of
    // the gap.
    if (c.bodyBody)
      v.reset(new MBS_3DUnitVector_BodyBody(0.5, 1, 2, 0.5, 1, 2 + c.gap, body(0), body(1)));
    else
      v.reset(new MBS_3DUnitVector_GroundBody(0.5, 1, 2, 0.5, 1, 2 + c.gap, body(0)));
    MBM_DenseStandAloneVector out(3, 7.0);
    EXPECT_EQ(v->getUnitVector(&bench.q, &bench.qd, &out), c.used);
    // from body 1 to body 2, from the ground point to the body point: +z
    EXPECT_NEAR(out.data[2], c.used ? 1.0 : 7.0, 1e-6);
    EXPECT_NEAR(out.data[0], c.used ? 0.0 : 7.0, 1e-6);
  }
}

TEST_F(UnitVectors, DerivativesMatchCentralDifferences) {
  MBS_3DUnitVector_SpaceFixed space(0, 0.6, 0.8);
  MBS_3DUnitVector_BodyFixed fixed(0.6, 0, 0.8, body(0));
  MBS_3DUnitVector_BodyBody line(0.5, 1, 2, -0.3, 2, 1, body(0), body(1));
  MBS_3DUnitVector_GroundBody ground(-1, 0.5, 4, 0.8, 2.5, 3.5, body(0));
  // The directions are built in the initial configuration and evaluated in the moved one, so the
  // bodies have turned and shifted in between.
  moveBodies();
  for (MBS_3DUnitVector* v :
       {static_cast<MBS_3DUnitVector*>(&space), static_cast<MBS_3DUnitVector*>(&fixed),
        static_cast<MBS_3DUnitVector*>(&line), static_cast<MBS_3DUnitVector*>(&ground)}) {
    // Index 2 is body 3, which none of the four directions refers to; its derivative must be
    // written as zeros.
    for (unsigned b = 0; b < 3; ++b) {
      SCOPED_TRACE(v->getClassName() + " body " + std::to_string(b));
      EXPECT_TRUE(derivativeAgrees(v, b));
      // The directions depend on positions alone, so all 21 velocity derivatives must be exactly
      // zero.
      MBM_GeneralDenseMatrix rate(3, 7, -99.0);
      v->getUnitVector_qd(&bench.q, &bench.qd, b, &rate);
      for (unsigned k = 0; k < 21; ++k) EXPECT_EQ(rate.data[k], 0.0);
    }
  }
  // the translational block of body 1 is -(I - e e^T)/l, that of body 2 its negative
  MBM_GeneralDenseMatrix d1(3, 7, 0.0), d2(3, 7, 0.0);
  line.getUnitVector_q(&bench.q, &bench.qd, 0, &d1);
  line.getUnitVector_q(&bench.q, &bench.qd, 1, &d2);
  // The first 9 entries are the three translation columns. Shifting both bodies alike leaves the
  // line's direction unchanged, so the two blocks must cancel exactly.
  for (unsigned k = 0; k < 9; ++k) EXPECT_EQ(d1.data[k], -d2.data[k]);
}

// The derivative contains 1/l, which has no finite value at l = 0. Zeros are required instead, and
// the -99 prefill shows that they are written rather than left over; a NaN would fail the equality
// as well.
TEST_F(UnitVectors, DerivativeAtCoincidentPointsIsZero) {
  MBS_3DUnitVector_BodyBody line(0.5, 1, 2, 0.5, 1, 2, body(0), body(1));
  MBS_3DUnitVector_GroundBody ground(0.5, 1, 2, 0.5, 1, 2, body(0));
  for (MBS_3DUnitVector* v :
       {static_cast<MBS_3DUnitVector*>(&line), static_cast<MBS_3DUnitVector*>(&ground)}) {
    MBM_GeneralDenseMatrix d(3, 7, -99.0);
    v->getUnitVector_q(&bench.q, &bench.qd, 0, &d);
    for (unsigned k = 0; k < 21; ++k) EXPECT_EQ(d.data[k], 0.0) << v->getClassName();
  }
}
