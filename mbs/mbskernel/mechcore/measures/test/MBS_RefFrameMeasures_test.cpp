/*
 * Checks scalar measures of a point on a rigid body (displacement, velocity, acceleration) and of
 * its Euler parameters. A test builds measures from key blocks on a bench that holds a model and
 * the states q, qd and qdd, then compares values with closed forms and derivative rows with finite
 * differences. The measures see whatever state the bench holds when called, so code that shifts a
 * state to differentiate has to restore it before the next analytic check. Body ID 1 is index 0 in
 * the views and ID 2 is index 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_MeasureTestBench.h"
#include "MBS_RefFrameMeasureRiBo_EP.h"
#include "MBS_RefFrameMeasureRiBo_XAcc.h"
#include "MBS_RefFrameMeasureRiBo_XDisp.h"
#include "MBS_RefFrameMeasureRiBo_XVel.h"
#include "MBS_RefFrameMeasureRiBo_XYZDisp.h"
#include "MBS_RefFrameMeasureRiBo_XYZVel.h"
#include "MBS_RefFrameMeasureRiBo_YAcc.h"
#include "MBS_RefFrameMeasureRiBo_YDisp.h"
#include "MBS_RefFrameMeasureRiBo_YVel.h"
#include "MBS_RefFrameMeasureRiBo_ZAcc.h"
#include "MBS_RefFrameMeasureRiBo_ZDisp.h"
#include "MBS_RefFrameMeasureRiBo_ZVel.h"

using measure_test::MeasureBench;
using measure_test::measureBlock;
using measure_test::Row;
using measure_test::rowsAgree;

namespace {

// Common tail of the message for an absent key; the expected text puts the key name in front of
// it.
const char* missingKey = "> not found in read list of keys! Please check your input file!\n";

using Keys = std::vector<std::pair<std::string, std::string>>;

// Builds a measure of class T from the keys; the block lives as long as the measure.
template <class T>
struct Probe {
  Probe(MeasureBench& bench, const Keys& keys) : block(measureBlock("Translational", keys)) {
    measure.reset(new T(block.get(), bench.model));
  }
  // Declared before the measure because members are destroyed in reverse order: the measure goes
  // first, while its block still exists.
  std::unique_ptr<IO_DataModelBlock> block;
  std::unique_ptr<T> measure;
};

// Keys of a point measure on body id with the body point P and fixed point g.
Keys pointKeys(const std::string& id, const std::string& P, const std::string& g = "0.3, -0.2, 0.4",
               const std::string& offset = "no") {
  // The second ID is fixed at 0, so id "2" gives BodyIDs "2, 0"; the point g then takes the place
  // of a location on a second body.
  return {{"BodyIDs", id + ", 0"},
          {"MeasureLocation_Body1", P},
          {"MeasureLocation_Body2", g},
          {"UseInitialValueAsOffset", offset}};
}

// P = r + A(p) u for normalised p, with A written as (e0^2 - e.e) I + 2 e e^T + 2 e0 [e x]
std::vector<double> globalPoint(const double* r, const double* p, const double* u) {
  // Written out independently of the measures so that it can serve as their reference. With p =
  // (s, 0, 0, s), s = sqrt(1/2), and u = (1, 0, 0), the first two terms vanish and 2 e0 (e x u)
  // gives (0, 1, 0), a quarter turn about z.
  const double e0 = p[0], e[3] = {p[1], p[2], p[3]};
  const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  const double eu = e[0] * u[0] + e[1] * u[1] + e[2] * u[2];
  const double exu[3] = {e[1] * u[2] - e[2] * u[1], e[2] * u[0] - e[0] * u[2],
                         e[0] * u[1] - e[1] * u[0]};
  std::vector<double> P(3);
  for (int i = 0; i < 3; ++i)
    P[i] = r[i] + (e0 * e0 - ee) * u[i] + 2.0 * e[i] * eu + 2.0 * e0 * exu[i];
  return P;
}

// A row has 7 entries per body: 3 for the translation, then 4 for the Euler parameters.
std::vector<double> zeros(unsigned n = 7) { return std::vector<double>(n, 0.0); }

}  // namespace

// ---- displacement ----

TEST(MBS_RefFrameMeasureRiBo_Disp, InitialValueOffsetAndLocalPoint) {
  // Covers the work done at construction: the global location is turned into body coordinates, the
  // first value is computed and, on request, kept as the offset.
  MeasureBench bench;
  // identity body at (1, 2, 3), point at its origin: X value 1 from construction on
  Probe<MBS_RefFrameMeasureRiBo_XDisp> x(bench, pointKeys("1", "1, 2, 3", "0, 0, 0"));
  ASSERT_EQ(x.measure->errorString, "");
  EXPECT_DOUBLE_EQ(x.measure->value, 1.0);
  EXPECT_DOUBLE_EQ(bench.evaluate(x.measure.get()), 1.0);
  EXPECT_EQ(x.measure->derivativeLevel, 0);
  EXPECT_EQ(x.measure->getNumOfValues(), 1);

  // the location is global: body 2 turned by 90 degrees about z sees (1, 0, 0) as (0, -1, 0)
  Probe<MBS_RefFrameMeasureRiBo_YDisp> y(bench, pointKeys("2", "0, 0.5, 2", "0, 0, 0", "yes"));
  ASSERT_EQ(y.measure->errorString, "");
  EXPECT_NEAR(y.measure->localPoint1.data[0], 0.0, 1e-15);
  EXPECT_NEAR(y.measure->localPoint1.data[1], -1.0, 1e-15);
  EXPECT_NEAR(y.measure->localPoint1.data[2], 0.0, 1e-15);
  // with the offset the value is 0 at construction and in the initial configuration
  EXPECT_EQ(y.measure->value, 0.0);
  // The point has Y = 0.5 and the fixed point Y = 0, so 0.5 is stored and subtracted from later
  // values.
  EXPECT_DOUBLE_EQ(y.measure->offset, 0.5);
  EXPECT_NEAR(bench.evaluate(y.measure.get()), 0.0, 1e-15);

  // The points differ by (0, 4, 0), so the distance is 4; with the offset the same pair has to
  // give 0.
  Probe<MBS_RefFrameMeasureRiBo_XYZDisp> xyz(bench, pointKeys("1", "1, 2, 3", "1, -2, 3"));
  EXPECT_DOUBLE_EQ(xyz.measure->value, 4.0);
  Probe<MBS_RefFrameMeasureRiBo_XYZDisp> xyzOffset(bench,
                                                   pointKeys("1", "1, 2, 3", "1, -2, 3", "yes"));
  EXPECT_EQ(xyzOffset.measure->value, 0.0);
  EXPECT_NEAR(bench.evaluate(xyzOffset.measure.get()), 0.0, 1e-15);
}

TEST(MBS_RefFrameMeasureRiBo_Disp, MissingKeysAndBodiesAreReported) {
  // A failed read does not throw: the measure is still constructed and carries the problem in
  // errorString, so both the text and the later behaviour can be checked.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_XDisp> noPoint(
      bench, {{"BodyIDs", "1, 0"}, {"MeasureLocation_Body2", "0, 0, 0"}});
  // The expression starts with a std::string because two character pointers cannot be joined with
  // +.
  EXPECT_EQ(noPoint.measure->errorString,
            std::string("In Block <Measure> prior to line number 0:\n") +
                "ERROR: Key <MeasureLocation_Body1" + missingKey);
  Probe<MBS_RefFrameMeasureRiBo_ZDisp> noBody(bench, pointKeys("9", "0, 0, 0"));
  EXPECT_EQ(noBody.measure->errorString,
            "In Block <Measure> prior to line number 0:\nERROR: Body not found using bodyID: 9 of "
            "<77>!\n");
  // With an unknown ID no body is stored, and the calls below have to cope with the empty list.
  EXPECT_TRUE(noBody.measure->bodies.empty());
  // evaluating a measure without a body changes nothing
  EXPECT_EQ(bench.evaluate(noBody.measure.get()), 0.0);
  EXPECT_EQ(bench.row(noBody.measure.get(), Row::q, 0), zeros());
}

TEST(MBS_RefFrameMeasureRiBo_Disp, ValuesAndRowsAtRandomStates) {
  // Compares against globalPoint for the values and against numeric differentiation for the rows,
  // on the turned body 2, where body and global axes differ.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_XDisp> x(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_YDisp> y(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_ZDisp> z(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_XYZDisp> xyz(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  MBS_Measure* components[3] = {x.measure.get(), y.measure.get(), z.measure.get()};
  // The four measures are built from the same keys, so the body point and fixed point of one of
  // them serve as reference for all.
  const double* u = x.measure->localPoint1.data;
  const double* g = x.measure->groundPoint.data;

  for (unsigned seed : {1u, 2u, 3u}) {
    bench.setRandomState(seed);
    const std::vector<double> P =
        globalPoint(bench.q.translationalViews[1]->data, bench.q.rotationalViews[1]->data, u);
    // The keys leave the offset switched off, so the value is the plain difference between the
    // moving point and the fixed one.
    const double d[3] = {P[0] - g[0], P[1] - g[1], P[2] - g[2]};
    for (unsigned c = 0; c < 3; ++c) {
      MBS_Measure* m = components[c];
      EXPECT_NEAR(bench.evaluate(m), d[c], 1e-12) << "component " << c;
      // The row by q is the derivative of the value by the 7 coordinates of body 2, checked by
      // shifting those coordinates numerically.
      EXPECT_TRUE(rowsAgree(bench.row(m, Row::q, 1), bench.numericValueRow(m, &bench.q, 1)));
      EXPECT_TRUE(rowsAgree(bench.row(m, Row::qdT, 1), bench.numericRateRow(m, 1)));
      // A displacement depends on neither qd nor qdd, so these rows have to be exactly zero and
      // not just small.
      EXPECT_EQ(bench.row(m, Row::qd, 1), zeros());
      EXPECT_EQ(bench.row(m, Row::qdd, 1), zeros());
      // the other body
      EXPECT_EQ(bench.row(m, Row::q, 0), zeros());
      EXPECT_EQ(bench.row(m, Row::qdT, 0), zeros());
    }
    // The distance is checked on the same states; unlike the components it leaves its qdT row at
    // zero.
    MBS_Measure* m = xyz.measure.get();
    EXPECT_NEAR(bench.evaluate(m), std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1e-12);
    EXPECT_TRUE(rowsAgree(bench.row(m, Row::q, 1), bench.numericValueRow(m, &bench.q, 1)));
    EXPECT_EQ(bench.row(m, Row::q, 0), zeros());
    EXPECT_EQ(bench.row(m, Row::qd, 1), zeros());
    EXPECT_EQ(bench.row(m, Row::qdT, 1), zeros());
  }
}

TEST(MBS_RefFrameMeasureRiBo_Disp, SecondDerivativeTimesMultiplier) {
  // Checks the second derivative by q times a multiplier, which the measure writes into the blocks
  // of a body-body matrix. Only the Euler parameter block can be nonzero, since the point depends
  // linearly on the translation.
  MeasureBench bench;
  MBS_ModelConstraintDofVector lambda({1, 1}, {2, 1});
  // The multiplier sits in the second view, and the index 1 passed to getMeasure_qTLe_q has to
  // select it; reading view 0 would miss the -1.75.
  lambda.externalViews[1]->data[0] = -1.75;
  bench.setRandomState(5);
  for (unsigned c = 0; c < 3; ++c) {
    Keys keys = pointKeys("1", "0.4, -0.7, 1.5");
    // Declared before the measure in the loop body so that it is destroyed after it.
    std::unique_ptr<IO_DataModelBlock> block = measureBlock("Translational", keys);
    std::unique_ptr<MBS_Measure> m;
    if (c == 0) m.reset(new MBS_RefFrameMeasureRiBo_XDisp(block.get(), bench.model));
    if (c == 1) m.reset(new MBS_RefFrameMeasureRiBo_YDisp(block.get(), bench.model));
    if (c == 2) m.reset(new MBS_RefFrameMeasureRiBo_ZDisp(block.get(), bench.model));

    // a sentinel in every entry shows which ones the measure writes
    MBS_GeneralBodyBodyMatrix piece(3, 4, 0, 3, 4, 0);
    for (MBM_DenseStandAloneMatrix* block4 : piece.blockList)
      if (block4 != nullptr) block4->fill("Unit");
    // Block 1 in both directions belongs to the Euler parameters. It gets its 7s after the fill
    // above, which would otherwise overwrite them; the remaining blocks keep the unit pattern.
    MBM_DenseStandAloneMatrix* H = piece.blocks[1][1];
    for (unsigned k = 0; k < 16; ++k) H->data[k] = 7.0;
    m->getMeasure_qTLe_q(0.0, &bench.q, &bench.qd, &bench.qdd, &lambda, 1, piece.blockList.data(),
                         0, 0);

    // lambda d(row by p)/dp by central differences
    MBM_DenseSubVector* p = bench.q.rotationalViews[0];
    // A copy of the values, needed both as the centre of the differences and to restore the state
    // afterwards.
    std::vector<double> p0(p->data, p->data + 4);
    auto rowByP = [&](const double* x, double* out) {
      for (int k = 0; k < 4; ++k) p->data[k] = x[k];
      // The row is linear in p, so central differences of it are exact up to rounding, even though
      // a shifted p is no longer normalised.
      const std::vector<double> r = bench.row(m.get(), Row::q, 0);
      for (int k = 0; k < 4; ++k) out[k] = -1.75 * r[3 + k];
    };
    const std::vector<double> numeric = tvtest::centralJacobian(rowByP, p0, 4);
    // The differentiation leaves p at its last shifted position; without this the next component
    // would start from another state.
    for (int k = 0; k < 4; ++k) p->data[k] = p0[k];

    for (unsigned i = 0; i < 4; ++i)
      for (unsigned j = 0; j < 4; ++j) {
        // Both arrays are stored by columns: entry (2, 1) is at 2 + 4 * 1 = 6.
        const double expected = numeric[i + 4 * j];
        const double got = H->data[i + 4 * j];
        // entries that are zero in the formula keep the caller's value
        if (std::fabs(expected) < 1e-9)
          EXPECT_EQ(got, 7.0) << "c " << c << " (" << i << ", " << j << ")";
        else
          EXPECT_NEAR(got, expected, 1e-7) << "c " << c << " (" << i << ", " << j << ")";
      }
    // the other blocks are not touched
    EXPECT_EQ(piece.blocks[0][0]->data[0], 1.0);
    EXPECT_EQ(piece.blocks[0][1]->data[0], 1.0);
  }
}

TEST(MBS_RefFrameMeasureRiBo_Disp, ZComponentWritesOnlyItsEntries) {
  // Repeats the check with numbers simple enough to follow by hand, so that the pattern of written
  // and skipped entries is visible.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_ZDisp> z(bench, pointKeys("1", "1.5, 2.25, 2"));
  MBS_ModelConstraintDofVector lambda({1, 1}, {1});
  // Here the multiplier is in view 0, and the call passes index 0 to match.
  lambda.externalViews[0]->data[0] = 2.0;
  MBS_GeneralBodyBodyMatrix piece(3, 4, 0, 3, 4, 0);
  MBM_DenseStandAloneMatrix* H = piece.blocks[1][1];
  for (unsigned k = 0; k < 16; ++k) H->data[k] = 7.0;
  z.measure->getMeasure_qTLe_q(0.0, &bench.q, &bench.qd, &bench.qdd, &lambda, 0,
                               piece.blockList.data(), 0, 0);
  // u = (0.5, 0.25, -1): entries 2 H_z(u)
  const double expected[4][4] = {
      {7.0, 1.0, -2.0, 7.0},
      {1.0, 8.0, 7.0, 2.0},
      {-2.0, 7.0, 8.0, 1.0},
      {7.0, 2.0, 1.0, 7.0},
  };
  // For example (0, 1) is 2 * 2 u_y = 1 and (1, 1) is 2 * (-4 u_z) = 8, while (3, 3) has no term
  // and keeps its 7. Written entries replace the old value, they are not added to it.
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(H->data[i + 4 * j], expected[i][j]);
  // without blocks nothing happens
  z.measure->getMeasure_qTLe_q(0.0, &bench.q, &bench.qd, &bench.qdd, &lambda, 0, nullptr, 0, 0);
}

TEST(MBS_RefFrameMeasureRiBo_Disp, DistanceRowVanishesAtTheFixedPoint) {
  // The gradient of a distance is d / |d|, which is 0 / 0 when the points coincide. The measure
  // has to return a zero row there; a NaN would fail the comparison, as NaN is not equal to
  // anything.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_XYZDisp> xyz(bench, pointKeys("1", "1.5, 2, 3", "1.5, 2, 3"));
  EXPECT_EQ(bench.evaluate(xyz.measure.get()), 0.0);
  EXPECT_EQ(bench.row(xyz.measure.get(), Row::q, 0), zeros());
}

// ---- velocity ----

TEST(MBS_RefFrameMeasureRiBo_Vel, ClosedForms) {
  // The point is at u = (1, 0, 0) on the unturned body 1, so translation and rotation can be tried
  // one at a time with exact results.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_XVel> x(bench, pointKeys("1", "2, 2, 3"));
  Probe<MBS_RefFrameMeasureRiBo_YVel> y(bench, pointKeys("1", "2, 2, 3"));
  Probe<MBS_RefFrameMeasureRiBo_ZVel> z(bench, pointKeys("1", "2, 2, 3"));
  ASSERT_EQ(x.measure->errorString, "");
  // The level is the order of the time derivative: 0 for displacements, 1 here and 2 for
  // accelerations.
  EXPECT_EQ(x.measure->derivativeLevel, 1);
  // translation with rd = (1, 0, 0) and no rotation rate
  bench.qd.translationalViews[0]->data[0] = 1.0;
  EXPECT_DOUBLE_EQ(bench.evaluate(x.measure.get()), 1.0);
  EXPECT_DOUBLE_EQ(bench.evaluate(y.measure.get()), 0.0);
  EXPECT_DOUBLE_EQ(bench.evaluate(z.measure.get()), 0.0);
  // unit rotation rate about z at u = (1, 0, 0): pd = (0, 0, 0, 0.5)
  bench.qd.translationalViews[0]->data[0] = 0.0;
  // With p = (1, 0, 0, 0) the rate of A u is 2 e0 (ed x u) = 2 * 0.5 * (z x x), which is 1 along
  // y.
  bench.qd.rotationalViews[0]->data[3] = 0.5;
  EXPECT_DOUBLE_EQ(bench.evaluate(x.measure.get()), 0.0);
  EXPECT_DOUBLE_EQ(bench.evaluate(y.measure.get()), 1.0);
}

TEST(MBS_RefFrameMeasureRiBo_Vel, ComponentRowsAtRandomStates) {
  // Ties the velocity measures to the displacement measures: each velocity has to equal the
  // numeric time derivative of the displacement of the same point.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_XVel> x(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_YVel> y(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_ZVel> z(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_XDisp> xDisp(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_YDisp> yDisp(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_ZDisp> zDisp(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  MBS_Measure* velocities[3] = {x.measure.get(), y.measure.get(), z.measure.get()};
  MBS_Measure* positions[3] = {xDisp.measure.get(), yDisp.measure.get(), zDisp.measure.get()};
  for (unsigned seed : {11u, 12u}) {
    bench.setRandomState(seed);
    for (unsigned c = 0; c < 3; ++c) {
      MBS_Measure* m = velocities[c];
      // the velocity is the rate of the displacement: d/dt m(q + qd t) at t = 0
      MBS_ModelPhysicalDofVector q0(bench.q);
      // Each call starts from q0 and not from the last shifted state, so the steps do not add up.
      auto along = [&](double t) {
        for (unsigned i = 0; i < bench.q.getNumOfDof(); ++i)
          bench.q.wholeVector->data[i] =
              q0.wholeVector->data[i] + t * bench.qd.wholeVector->data[i];
        return bench.evaluate(positions[c]);
      };
      const double rate = tvtest::centralDerivative(along, 0.0);
      // The last call of along left q shifted, and the analytic velocity and its rows have to be
      // taken at the original state.
      bench.q = q0;
      EXPECT_NEAR(bench.evaluate(m), rate, 1e-8);
      EXPECT_TRUE(rowsAgree(bench.row(m, Row::q, 1), bench.numericValueRow(m, &bench.q, 1)));
      EXPECT_TRUE(rowsAgree(bench.row(m, Row::qd, 1), bench.numericValueRow(m, &bench.qd, 1)));
      // A velocity does not depend on qdd, and this measure has no qdT part either.
      EXPECT_EQ(bench.row(m, Row::qdd, 1), zeros());
      EXPECT_EQ(bench.row(m, Row::qdT, 1), zeros());
      EXPECT_EQ(bench.row(m, Row::q, 0), zeros());
      EXPECT_EQ(bench.row(m, Row::qd, 0), zeros());
    }
  }
}

TEST(MBS_RefFrameMeasureRiBo_XYZVel, ApproachRate) {
  // The value is the signed rate of the distance, d.v / |d|, and not the speed of the point. Here
  // d = (2, 0, 0), so v = (2, 0, 0) gives 4 / 2 = 2 and the reversed motion gives -2.
  MeasureBench bench;
  // body point (2, 2, 3) lies along +x from the fixed point (0, 2, 3)
  Probe<MBS_RefFrameMeasureRiBo_XYZVel> xyz(bench, pointKeys("1", "2, 2, 3", "0, 2, 3"));
  ASSERT_EQ(xyz.measure->errorString, "");
  EXPECT_EQ(xyz.measure->value, 0.0);
  bench.qd.translationalViews[0]->data[0] = 2.0;
  EXPECT_DOUBLE_EQ(bench.evaluate(xyz.measure.get()), 2.0);
  bench.qd.translationalViews[0]->data[0] = -2.0;
  EXPECT_DOUBLE_EQ(bench.evaluate(xyz.measure.get()), -2.0);

  // the rate of the distance to the same fixed point
  Probe<MBS_RefFrameMeasureRiBo_XYZDisp> distance(bench, pointKeys("1", "2, 2, 3", "0, 2, 3"));
  for (unsigned seed : {21u, 22u}) {
    bench.setRandomState(seed);
    MBS_Measure* m = xyz.measure.get();
    const MBS_ModelPhysicalDofVector q0(bench.q);
    auto along = [&](double t) {
      for (unsigned i = 0; i < bench.q.getNumOfDof(); ++i)
        bench.q.wholeVector->data[i] = q0.wholeVector->data[i] + t * bench.qd.wholeVector->data[i];
      return bench.evaluate(distance.measure.get());
    };
    // Differentiating the distance covers directions that are not along an axis, where both the
    // translation and the rotation contribute.
    const double rate = tvtest::centralDerivative(along, 0.0);
    // Restored before the comparison, because the measure has to see the state at t = 0.
    bench.q = q0;
    EXPECT_NEAR(bench.evaluate(m), rate, 1e-8);
    EXPECT_TRUE(rowsAgree(bench.row(m, Row::q, 0), bench.numericValueRow(m, &bench.q, 0)));
    EXPECT_TRUE(rowsAgree(bench.row(m, Row::qd, 0), bench.numericValueRow(m, &bench.qd, 0)));
    EXPECT_EQ(bench.row(m, Row::qdd, 0), zeros());
    EXPECT_EQ(bench.row(m, Row::q, 1), zeros());
  }
}

TEST(MBS_RefFrameMeasureRiBo_XYZVel, KeepsTheLastDirectionAtTheFixedPoint) {
  // On the fixed point the direction d / |d| is undefined. The measure then falls back on the last
  // direction it had, or on zero if there has been none.
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_XYZVel> start(bench, pointKeys("1", "1, 2, 3", "1, 2, 3"));
  // The point moves at rate 1 along y, so the zero value below comes from the missing direction
  // and not from a body at rest.
  bench.qd.translationalViews[0]->data[1] = 1.0;
  // on the fixed point from the start: value and both rows 0
  EXPECT_EQ(bench.evaluate(start.measure.get()), 0.0);
  EXPECT_EQ(bench.row(start.measure.get(), Row::q, 0), zeros());
  EXPECT_EQ(bench.row(start.measure.get(), Row::qd, 0), zeros());

  // passing through: rows of the last direction (0, 1, 0) while the distance is below 1e-6
  Probe<MBS_RefFrameMeasureRiBo_XYZVel> pass(bench, pointKeys("1", "1, 2, 3", "1, 1, 3"));
  // Taken while the point is still 1 above the fixed point along y; this gives the direction (0,
  // 1, 0) that has to survive the next step.
  const std::vector<double> before = bench.row(pass.measure.get(), Row::q, 0);
  // Moves the body from y = 2 to y = 1, which brings the distance to exactly 0.
  bench.q.translationalViews[0]->data[1] = 1.0;
  EXPECT_EQ(bench.evaluate(pass.measure.get()), 0.0);
  EXPECT_EQ(bench.row(pass.measure.get(), Row::q, 0), before);
  // The first three entries are the derivative by the translation rate, which is the direction
  // itself, so they show directly what was kept.
  const std::vector<double> qdRow = bench.row(pass.measure.get(), Row::qd, 0);
  EXPECT_EQ(std::vector<double>(qdRow.begin(), qdRow.begin() + 3),
            std::vector<double>({0.0, 1.0, 0.0}));
}

// ---- acceleration ----

TEST(MBS_RefFrameMeasureRiBo_Acc, ClosedForms) {
  // Both bodies sit at the origin, so a global location is the offset from the body's origin. The
  // nine numbers list the body axes one after another: body 2 has its y axis along global z.
  MeasureBench bench(measure_test::bodyBlock("1", "0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
                     measure_test::bodyBlock("2", "0, 0, 0", "1, 0, 0, 0, 0, 1, 0, -1, 0"));
  // No location for the second body is given, and the measures accept that: an acceleration does
  // not refer to a fixed point.
  Keys keys = {{"BodyIDs", "1, 0"}, {"MeasureLocation_Body1", "0.5, 0, 0"}};
  Probe<MBS_RefFrameMeasureRiBo_XAcc> x(bench, keys);
  Probe<MBS_RefFrameMeasureRiBo_YAcc> y(bench, keys);
  Probe<MBS_RefFrameMeasureRiBo_ZAcc> z(bench, keys);
  ASSERT_EQ(x.measure->errorString, "");
  EXPECT_EQ(x.measure->derivativeLevel, 2);
  // at rest with the identity: 9810 along z
  EXPECT_EQ(bench.evaluate(x.measure.get()), 0.0);
  EXPECT_EQ(bench.evaluate(y.measure.get()), 0.0);
  EXPECT_EQ(bench.evaluate(z.measure.get()), 9810.0);
  // in free fall
  bench.qdd.translationalViews[0]->data[2] = -9810.0;
  EXPECT_EQ(bench.evaluate(x.measure.get()), 0.0);
  EXPECT_EQ(bench.evaluate(z.measure.get()), 0.0);

  // spinning about z at rate w, point u = (R, 0, 0): X = -w^2 R in body axes
  const double w = 3.0, R = 0.5, t = 0.4;
  double* p = bench.q.rotationalViews[0]->data;
  double* pd = bench.qd.rotationalViews[0]->data;
  double* pdd = bench.qdd.rotationalViews[0]->data;
  // p, pd and pdd have to belong to the same motion p(t) = (cos(w t / 2), 0, 0, sin(w t / 2));
  // each is the time derivative of the one before, taken at w t / 2 = 0.6.
  p[0] = std::cos(w * t / 2);
  p[3] = std::sin(w * t / 2);
  pd[0] = -0.5 * w * std::sin(w * t / 2);
  pd[3] = 0.5 * w * std::cos(w * t / 2);
  pdd[0] = -0.25 * w * w * std::cos(w * t / 2);
  pdd[3] = -0.25 * w * w * std::sin(w * t / 2);
  // Ends the free fall set above; the z value is then 9810 again.
  bench.qdd.translationalViews[0]->data[2] = 0.0;
  // The point needs the acceleration -w^2 R = -9 * 0.5 = -4.5 towards the axis, and in body axes
  // it stays along x whatever the angle.
  EXPECT_NEAR(bench.evaluate(x.measure.get()), -w * w * R, 1e-12);
  EXPECT_NEAR(bench.evaluate(y.measure.get()), 0.0, 1e-12);
  EXPECT_NEAR(bench.evaluate(z.measure.get()), 9810.0, 1e-9);
  // without qdd only the rate term J(pd, u) pd = 2 (A(pd) - I) u and the constant remain;
  // in body axes that is -w^2 R cos^2(w t / 2) along x
  const double c = std::cos(w * t / 2);
  // The measure accepts a null qdd and leaves out the terms that need it; the expected value is
  // -4.5 * cos^2(0.6), about -3.065.
  EXPECT_NEAR(x.measure->evaluate(0.0, &bench.q, &bench.qd, nullptr, nullptr), -w * w * R * c * c,
              1e-12);

  // body 2 turned by +90 degrees about x, at rest: Y = 9810
  Keys keys2 = {{"BodyIDs", "2, 0"}, {"MeasureLocation_Body1", "0.5, 0, 0"}};
  Probe<MBS_RefFrameMeasureRiBo_XAcc> x2(bench, keys2);
  Probe<MBS_RefFrameMeasureRiBo_YAcc> y2(bench, keys2);
  Probe<MBS_RefFrameMeasureRiBo_ZAcc> z2(bench, keys2);
  EXPECT_NEAR(bench.evaluate(x2.measure.get()), 0.0, 1e-9);
  // The value is taken along the body's own axes, and the y axis of body 2 points along global z,
  // so the constant shows up in Y.
  EXPECT_NEAR(bench.evaluate(y2.measure.get()), 9810.0, 1e-9);
  EXPECT_NEAR(bench.evaluate(z2.measure.get()), 0.0, 1e-9);
}

TEST(MBS_RefFrameMeasureRiBo_Acc, RowsOfTheGlobalComponent) {
  // The value and the rows refer to different axes: the value is in body axes, while row k is the
  // derivative of the global component pointAcc[k]. The rows are therefore compared with
  // differences of pointAcc and not of the value.
  MeasureBench bench;
  Keys keys = {{"BodyIDs", "2, 0"}, {"MeasureLocation_Body1", "0.4, -0.7, 1.5"}};
  Probe<MBS_RefFrameMeasureRiBo_XAcc> x(bench, keys);
  Probe<MBS_RefFrameMeasureRiBo_YAcc> y(bench, keys);
  Probe<MBS_RefFrameMeasureRiBo_ZAcc> z(bench, keys);
  MBS_RefFrameMeasureRiBo_Acc* measures[3] = {x.measure.get(), y.measure.get(), z.measure.get()};
  // positions of the same point, to differentiate twice in time
  Probe<MBS_RefFrameMeasureRiBo_XDisp> xDisp(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_YDisp> yDisp(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  Probe<MBS_RefFrameMeasureRiBo_ZDisp> zDisp(bench, pointKeys("2", "0.4, -0.7, 1.5"));
  MBS_Measure* positions[3] = {xDisp.measure.get(), yDisp.measure.get(), zDisp.measure.get()};

  for (unsigned seed : {31u, 32u}) {
    bench.setRandomState(seed);
    const MBS_ModelPhysicalDofVector q0(bench.q);
    double global[3];
    // The three global components are collected first, because each value below mixes all of them
    // through the rotation.
    for (unsigned k = 0; k < 3; ++k) {
      // a_P = d2/dt2 P(q + qd t + qdd t^2/2) at t = 0
      auto along = [&](double t) {
        for (unsigned i = 0; i < bench.q.getNumOfDof(); ++i)
          bench.q.wholeVector->data[i] = q0.wholeVector->data[i] +
                                         t * bench.qd.wholeVector->data[i] +
                                         0.5 * t * t * bench.qdd.wholeVector->data[i];
        return bench.evaluate(positions[k]);
      };
      // The second difference divides by h^2 = 1e-8, which magnifies rounding, hence the wider
      // tolerance of 1e-5.
      const double h = 1e-4;
      global[k] = (along(h) - 2.0 * along(0.0) + along(-h)) / (h * h);
      bench.q = q0;
      // Called for its side effect: it fills pointAcc for the restored state, and the returned
      // value is not needed.
      bench.evaluate(measures[k]);
      // pointAcc already contains the constant in z, which the differentiated positions do not
      // have.
      EXPECT_NEAR(measures[k]->pointAcc.data[k] - (k == 2 ? 9810.0 : 0.0), global[k], 1e-5);
    }
    for (unsigned k = 0; k < 3; ++k) {
      // the value is A^T (a_P + 9810 e_z) with A of the body's shared state
      const double* A = bench.model->bodies[1]->commons->A.data;
      const double a[3] = {global[0], global[1], global[2] + 9810.0};
      EXPECT_NEAR(bench.evaluate(measures[k]),
                  A[3 * k] * a[0] + A[3 * k + 1] * a[1] + A[3 * k + 2] * a[2], 1e-5);

      MBS_RefFrameMeasureRiBo_Acc* m = measures[k];
      // Evaluates first so that pointAcc belongs to the state that numericRow has just shifted.
      auto globalComponent = [&] {
        bench.evaluate(m);
        return m->pointAcc.data[k];
      };
      EXPECT_TRUE(
          rowsAgree(bench.row(m, Row::q, 1), bench.numericRow(&bench.q, 1, globalComponent)));
      EXPECT_TRUE(
          rowsAgree(bench.row(m, Row::qd, 1), bench.numericRow(&bench.qd, 1, globalComponent)));
      EXPECT_TRUE(
          rowsAgree(bench.row(m, Row::qdd, 1), bench.numericRow(&bench.qdd, 1, globalComponent)));
      EXPECT_EQ(bench.row(m, Row::qdd, 0), zeros());
      EXPECT_EQ(bench.row(m, Row::qdT, 1), zeros());
    }
  }
  // the row by q needs qdd; without it the Euler-parameter entries are 0
  MBM_GeneralDenseMatrix out(1, 7, -1.0);
  // The rate term depends on pd alone, so the Euler parameters enter only through qdd. The buffer
  // starts at -1, so the zeros have to be written by the measure.
  x.measure->getMeasure_q(0.0, &bench.q, &bench.qd, nullptr, nullptr, 1, &out);
  EXPECT_EQ(std::vector<double>(out.data, out.data + 7), zeros());
}

// ---- Euler parameter ----

TEST(MBS_RefFrameMeasureRiBo_EP, StateAndRateMeasures) {
  // The measure passes on a single Euler parameter, or its rate, so value and rows can be compared
  // exactly.
  MeasureBench bench;
  bench.setRandomState(41);
  struct Case {
    const char* index;
    const char* state;
    unsigned k;
    bool isState;
  };
  // The mixed spellings show that the flag is read without regard to case.
  for (const Case& c : {Case{"0", "no", 0, false}, Case{"3", "yes", 3, true},
                        Case{"1", "YES", 1, true}, Case{"2", "No", 2, false}}) {
    std::unique_ptr<IO_DataModelBlock> block = measureBlock(
        "EP", {{"BodyIDs", "2, 0"}, {"EulerParameterIndex", c.index}, {"IsStateMeasure", c.state}});
    MBS_RefFrameMeasureRiBo_EP m(block.get(), bench.model);
    ASSERT_EQ(m.errorString, "") << c.index;
    EXPECT_EQ(m.derivativeLevel, c.isState ? 0 : 1);
    // A state measure reads q, a rate measure reads qd; the rows below follow the same choice.
    const MBS_ModelPhysicalDofVector& v = c.isState ? bench.q : bench.qd;
    EXPECT_EQ(bench.evaluate(&m), v.rotationalViews[1]->data[c.k]);
    std::vector<double> unit = zeros();
    // The Euler parameters come after the 3 translations, so index 3 lands in the last entry, 6.
    unit[3 + c.k] = 1.0;
    EXPECT_EQ(bench.row(&m, Row::q, 1), c.isState ? unit : zeros());
    EXPECT_EQ(bench.row(&m, Row::qd, 1), c.isState ? zeros() : unit);
    EXPECT_EQ(bench.row(&m, Row::qdd, 1), zeros());
    EXPECT_EQ(bench.row(&m, Row::q, 0), zeros());
    EXPECT_EQ(bench.row(&m, Row::qd, 0), zeros());
  }
}

TEST(MBS_RefFrameMeasureRiBo_EP, RefusesIndicesBeyondThree) {
  MeasureBench bench;
  std::unique_ptr<IO_DataModelBlock> block = measureBlock(
      "EP", {{"BodyIDs", "1, 0"}, {"EulerParameterIndex", "4"}, {"IsStateMeasure", "yes"}});
  MBS_RefFrameMeasureRiBo_EP m(block.get(), bench.model);
  EXPECT_EQ(
      m.errorString,
      "In Block <Measure> prior to line number 0:\nERROR: EulerParameterIndex <4> not valid!\n");
  // The refused index is not stored; the member stays at 0, which is within the range 0 to 3.
  EXPECT_EQ(m.eulerParameterIndex, 0u);

  std::unique_ptr<IO_DataModelBlock> missing =
      measureBlock("EP", {{"BodyIDs", "1, 0"}, {"EulerParameterIndex", "-1"}});
  MBS_RefFrameMeasureRiBo_EP noFlag(missing.get(), bench.model);
  // Both problems have to be in the text: the missing flag must not hide the complaint about the
  // index -1.
  EXPECT_NE(noFlag.errorString.find("Key <IsStateMeasure> not found"), std::string::npos);
  EXPECT_NE(noFlag.errorString.find("EulerParameterIndex"), std::string::npos);
}
