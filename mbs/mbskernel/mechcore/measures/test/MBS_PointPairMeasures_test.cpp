/*
 * Checks measures between points of two rigid bodies: distance, its rate, and the velocity and
 * displacement components along axes of the measure's first body. A test builds a bench,
 * constructs measures from key/value pairs through Probe, sets a state on the bench and compares
 * values and rows with numbers worked by hand or with central differences. The offset is taken
 * when the measure is constructed, so probes that use it have to be built before the state is
 * changed. The bench's numeric rows put the state back, so checks can follow one another on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureDerivativeChecks.h"
#include "MBS_RiBoRiBoMeasure_Diff_GlobalDistance.h"
#include "MBS_RiBoRiBoMeasure_Diff_GlobalVel.h"
#include "MBS_RiBoRiBoMeasure_Diff_x.h"
#include "MBS_RiBoRiBoMeasure_Vel_x.h"

using measure_check::globalPoint;
using measure_check::Keys;
using measure_check::Probe;
using measure_check::RigidPiece;
using measure_test::MeasureBench;
using measure_test::Row;
using measure_test::rowsAgree;

namespace {

const double pi = 3.14159265358979323846;
const std::string heading = "In Block <Measure> prior to line number 0:\n";

// The first id goes with location1 and the second with location2, so with ids "2, 1" the measure's
// body 1 is the bench's body index 1. Locations are global points at the initial configuration.
Keys pairKeys(const std::string& ids, const std::string& location1, const std::string& location2,
              const std::string& coordinate = "", const std::string& offset = "") {
  Keys keys = {
      {"BodyIDs", ids}, {"MeasureLocation_Body1", location1}, {"MeasureLocation_Body2", location2}};
  // An empty argument leaves the key out rather than adding it with an empty value, which is how
  // skewedPair() without a coordinate reaches the missing-key message.
  if (!coordinate.empty()) keys.push_back({"MeasureCoordinate", coordinate});
  if (!offset.empty()) keys.push_back({"UseInitialValueAsOffset", offset});
  return keys;
}

// points off the bodies' origins (body "1" at (1, 2, 3), body "2" at (-1, 0.5, 2))
Keys skewedPair(const std::string& coordinate = "") {
  // Relative to the origins the points lie at (0.4, -0.3, 0.6) and (0.8, 0.4, -0.9) in global
  // axes, so rotations of either body move them and the Euler parameter columns get tested; P1 -
  // P2 is (1.6, 0.8, 2.5).
  return pairKeys("1, 2", "1.4, 1.7, 3.6", "-0.2, 0.9, 1.1", coordinate);
}

// A three-body bench: body "3" takes part in no measure of these tests.
std::string threeBodies() {
  return measure_test::twoBodies() +
         measure_test::bodyBlock("3", "0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 1");
}

// Three translations and four Euler parameters, the row width of a body without modal coordinates.
// Since row() fills its buffer with -99 beforehand, equality with this shows that the measure
// wrote the zeros itself.
std::vector<double> zeros() { return std::vector<double>(7, 0.0); }

// P_i of body index b of a two-body measure's point u at the bench's state
std::vector<double> point(MeasureBench& bench, unsigned b, const double* u) {
  return globalPoint(bench.q.translationalViews[b]->data, bench.q.rotationalViews[b]->data, u);
}

// every pair of the measure's two bodies: lambda d2m/(dq_a dq_b) against central differences
// of the q rows, all four blocks of translations and Euler parameters
void checkSecondDerivatives(MeasureBench& bench, MBS_Measure* measure, double lambda) {
  for (unsigned a : {0u, 1u})
    for (unsigned b : {0u, 1u}) {
      RigidPiece piece;
      measure_check::secondDerivative(bench, measure, lambda, a, b, piece);
      EXPECT_TRUE(measure_check::blocksAgree(
          piece, measure_check::numericRowDerivative(bench, measure, a, b), lambda, 0))
          << "pair " << a << ", " << b;
    }
}

// a pair with body 3: rows of zeros, and no block written
void checkForeignBody(MBS_Measure* measure, MeasureBench& three) {
  // A row has to be overwritten with zeros, while the second-derivative piece has to stay as it
  // was. One foreign body in the pair is enough: body index 0 belongs to the measure.
  EXPECT_EQ(three.row(measure, Row::q, 2), zeros());
  RigidPiece piece;
  measure_check::secondDerivative(three, measure, 1.0, 2, 0, piece);
  EXPECT_TRUE(measure_check::allUntouched(piece));
}

}  // namespace

// ---- distance ----

TEST(MBS_RiBoRiBoMeasure_Diff_GlobalDistance, ValueAndOffset) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> plain(bench, "Translational", skewedPair());
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> offset(
      bench, "Translational", pairKeys("1, 2", "1.4, 1.7, 3.6", "-0.2, 0.9, 1.1", "", "yes"));
  ASSERT_EQ(plain.measure->errorString, "");
  const double d0 = std::sqrt(1.6 * 1.6 + 0.8 * 0.8 + 2.5 * 2.5);
  // Before the test calls evaluate, value already holds the initial distance, less the offset
  // where one is requested.
  EXPECT_NEAR(plain.measure->value, d0, 1e-15);
  EXPECT_EQ(offset.measure->value, 0.0);
  EXPECT_NEAR(bench.evaluate(plain.measure.get()), d0, 1e-14);
  EXPECT_NEAR(bench.evaluate(offset.measure.get()), 0.0, 1e-14);
  // The offset stays at the initial d0 in later states, so the expected value is d - d0 and not a
  // difference against the previous state.
  for (unsigned seed : {1u, 2u, 3u}) {
    bench.setRandomState(seed);
    const std::vector<double> P1 = point(bench, 0, plain.measure->localPoint1.data);
    const std::vector<double> P2 = point(bench, 1, plain.measure->localPoint2.data);
    const double d = std::hypot(P1[0] - P2[0], P1[1] - P2[1], P1[2] - P2[2]);
    EXPECT_NEAR(bench.evaluate(plain.measure.get()), d, 1e-12);
    EXPECT_NEAR(bench.evaluate(offset.measure.get()), d - d0, 1e-12);
  }
  // swapped bodies and points: the same value
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> swapped(
      bench, "Translational", pairKeys("2, 1", "-0.2, 0.9, 1.1", "1.4, 1.7, 3.6"));
  EXPECT_NEAR(bench.evaluate(swapped.measure.get()), bench.evaluate(plain.measure.get()), 1e-14);
  // Rows are requested by the bench's body index, not by position in BodyIDs, so index 0 means
  // body "1" for both measures although it is the second body of the swapped one.
  EXPECT_TRUE(rowsAgree(bench.row(swapped.measure.get(), Row::q, 0),
                        bench.row(plain.measure.get(), Row::q, 0), 1e-14));

  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> flag(
      bench, "Translational", pairKeys("1, 2", "0, 0, 0", "1, 1, 1", "", "maybe"));
  EXPECT_NE(flag.measure->errorString, "");
}

TEST(MBS_RiBoRiBoMeasure_Diff_GlobalDistance, RowsMatchDifferences) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> m(bench, "Translational", skewedPair());
  MBS_Measure* distance = m.measure.get();
  for (unsigned seed : {4u, 5u}) {
    bench.setRandomState(seed);
    for (unsigned b : {0u, 1u}) {
      EXPECT_TRUE(
          rowsAgree(bench.row(distance, Row::q, b), bench.numericValueRow(distance, &bench.q, b)));
      EXPECT_TRUE(rowsAgree(bench.row(distance, Row::qdT, b),
                            measure_check::numericRateRow(bench, distance, b)));
      EXPECT_EQ(bench.row(distance, Row::qd, b), zeros());
    }
    // With a multiplier other than 1, a block that left out the factor would disagree.
    checkSecondDerivatives(bench, distance, 0.6);
  }
  MeasureBench three(threeBodies());
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> other(three, "Translational", skewedPair());
  checkForeignBody(other.measure.get(), three);
}

// The gradient of |d| is d/|d|, which is 0/0 where the points meet. The measure has to return
// zeros there; a NaN would fail the exact comparisons, since it equals nothing.
TEST(MBS_RiBoRiBoMeasure_Diff_GlobalDistance, CoincidentPointsGiveZeroDerivatives) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalDistance> m(
      bench, "Translational", pairKeys("1, 2", "0.3, 0.4, 0.5", "0.3, 0.4, 0.5", "", "yes"));
  EXPECT_EQ(m.measure->value, 0.0);
  EXPECT_EQ(m.measure->offset, 0.0);
  // Nonzero rates make the qdT check meaningful: with qd = 0 that row would vanish anyway.
  bench.qd.wholeVector->fill("Random");
  EXPECT_NEAR(bench.evaluate(m.measure.get()), 0.0, 1e-14);
  for (unsigned b : {0u, 1u}) {
    EXPECT_EQ(bench.row(m.measure.get(), Row::q, b), zeros());
    EXPECT_EQ(bench.row(m.measure.get(), Row::qdT, b), zeros());
  }
  RigidPiece piece;
  measure_check::secondDerivative(bench, m.measure.get(), 1.0, 0, 1, piece);
  for (unsigned i = 0; i < 7; ++i)
    for (unsigned j = 0; j < 7; ++j) EXPECT_EQ(piece.entry(i, j), 0.0);
}

// ---- rate of the distance ----

TEST(MBS_RiBoRiBoMeasure_Diff_GlobalVel, ApproachSpeedAlongTheLine) {
  MeasureBench bench;
  // the bodies' origins; d = P1 - P2 = (2, 1.5, 1)
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalVel> m(bench, "Translational",
                                              pairKeys("1, 2", "1, 2, 3", "-1, 0.5, 2"));
  ASSERT_EQ(m.measure->errorString, "");
  EXPECT_EQ(m.measure->derivativeLevel, 1);
  // n is the unit vector of d, with |d|^2 = 4 + 2.25 + 1 = 7.25; the expected value is n . (v1 -
  // v2).
  const double n[3] = {2.0 / std::sqrt(7.25), 1.5 / std::sqrt(7.25), 1.0 / std::sqrt(7.25)};
  const double perpendicular[3] = {1.5, -2.0, 0.0};
  struct Case {
    const char* label;
    double v[3];
    double expected;
  };
  const Case cases[] = {{"apart", {0.7 * n[0], 0.7 * n[1], 0.7 * n[2]}, 0.7},
                        {"together", {-0.7 * n[0], -0.7 * n[1], -0.7 * n[2]}, -0.7},
                        {"perpendicular", {perpendicular[0], perpendicular[1], 0.0}, 0.0}};
  for (const Case& c : cases) {
    for (unsigned i = 0; i < 3; ++i) bench.qd.translationalViews[0]->data[i] = c.v[i];
    EXPECT_NEAR(bench.evaluate(m.measure.get()), c.expected, 1e-14) << c.label;
  }
  // the same velocity on both bodies: no rate, no translational derivative
  for (unsigned i = 0; i < 3; ++i) bench.qd.translationalViews[1]->data[i] = cases[0].v[i];
  for (unsigned i = 0; i < 3; ++i) bench.qd.translationalViews[0]->data[i] = cases[0].v[i];
  EXPECT_NEAR(bench.evaluate(m.measure.get()), 0.0, 1e-14);
  // By position, the rate varies as the part of v1 - v2 across the line, divided by |d|; with
  // equal velocities that part is zero.
  const std::vector<double> row = bench.row(m.measure.get(), Row::q, 0);
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(row[i], 0.0, 1e-14);
}

TEST(MBS_RiBoRiBoMeasure_Diff_GlobalVel, RowsMatchDifferences) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalVel> m(bench, "Translational", skewedPair());
  MBS_Measure* vel = m.measure.get();
  for (unsigned seed : {6u, 7u}) {
    bench.setRandomState(seed);
    // value: the central difference in time of |P1 - P2| along q + t qd
    auto distanceAfter = [&](double t) {
      double P[2][3];
      for (unsigned b = 0; b < 2; ++b) {
        double r[3], e[4], A[9];
        for (unsigned i = 0; i < 3; ++i)
          r[i] =
              bench.q.translationalViews[b]->data[i] + t * bench.qd.translationalViews[b]->data[i];
        for (unsigned i = 0; i < 4; ++i)
          e[i] = bench.q.rotationalViews[b]->data[i] + t * bench.qd.rotationalViews[b]->data[i];
        // e must stay unnormalised: the random qd is not tangent to |p| = 1, and normalising would
        // drop the radial part of the rate that the measure includes.
        MBS_EulerParameterForms::rotationMatrix(e, A);
        const double* u = b == 0 ? m.measure->localPoint1.data : m.measure->localPoint2.data;
        for (unsigned i = 0; i < 3; ++i)
          P[b][i] = r[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
      }
      return std::hypot(P[0][0] - P[1][0], P[0][1] - P[1][1], P[0][2] - P[1][2]);
    };
    // The distance has no derivative at zero, so the comparison below needs the points apart.
    EXPECT_GT(distanceAfter(0.0), 1e-3);
    EXPECT_TRUE(tvtest::checkDerivative(distanceAfter, 0.0, bench.evaluate(vel), 1e-8, 1e-8));
    for (unsigned b : {0u, 1u}) {
      EXPECT_TRUE(rowsAgree(bench.row(vel, Row::q, b), bench.numericValueRow(vel, &bench.q, b)));
      EXPECT_TRUE(rowsAgree(bench.row(vel, Row::qd, b), bench.numericValueRow(vel, &bench.qd, b)));
      EXPECT_EQ(bench.row(vel, Row::qdd, b), zeros());
    }
  }
}

// The measure carries a direction from one evaluate to the next, so the order of evaluations is
// part of this test. A row() call evaluates again, but at zero distance that leaves the stored
// direction alone.
TEST(MBS_RiBoRiBoMeasure_Diff_GlobalVel, KeepsTheLastDirectionAtZeroDistance) {
  MeasureBench bench;
  // a point of body 1 off its origin (u1 = (0.5, 0, 0)) on a point of body 2
  Probe<MBS_RiBoRiBoMeasure_Diff_GlobalVel> m(bench, "Translational",
                                              pairKeys("1, 2", "1.5, 2, 3", "1.5, 2, 3"));
  bench.qd.wholeVector->fill("Random");
  // first evaluation at zero distance: no direction yet, so zero rows
  EXPECT_EQ(bench.evaluate(m.measure.get()), 0.0);
  EXPECT_EQ(bench.row(m.measure.get(), Row::q, 0), zeros());
  EXPECT_EQ(bench.row(m.measure.get(), Row::qd, 1), zeros());
  // body 1 a little higher: direction (0, 0, 1), kept when the points meet again
  bench.q.translationalViews[0]->data[2] += 0.01;
  // This call is needed for its effect on the measure: P1 - P2 = (0, 0, 0.01) is normalised and
  // stored. Without it the rows below would stay zero.
  bench.evaluate(m.measure.get());
  bench.q.translationalViews[0]->data[2] -= 0.01;
  // The value is zero at zero distance even with a direction stored; the direction shows in the
  // rows by qd.
  EXPECT_EQ(bench.evaluate(m.measure.get()), 0.0);
  const std::vector<double> qd1 = bench.row(m.measure.get(), Row::qd, 0);
  const std::vector<double> qd2 = bench.row(m.measure.get(), Row::qd, 1);
  const std::vector<double> q1 = bench.row(m.measure.get(), Row::q, 0);
  // The value has the form n . (v1 - v2), so the translational columns by qd are +n for body 1 and
  // -n for body 2, while body 1's translational columns by q stay exactly zero.
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(qd1[i], i == 2 ? 1.0 : 0.0, 1e-14);
    EXPECT_NEAR(qd2[i], i == 2 ? -1.0 : 0.0, 1e-14);
    EXPECT_EQ(q1[i], 0.0);
  }
}

// ---- relative velocity component ----

TEST(MBS_RiBoRiBoMeasure_Vel_x, ComponentsAlongBodyOneAxes) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Vel_x> x(bench, "Translational", skewedPair("X"));
  Probe<MBS_RiBoRiBoMeasure_Vel_x> y(bench, "Translational", skewedPair("Y"));
  Probe<MBS_RiBoRiBoMeasure_Vel_x> z(bench, "Translational", skewedPair("Z"));
  ASSERT_EQ(x.measure->errorString, "");
  EXPECT_EQ(x.measure->derivativeLevel, 1);
  // body 1 at rest and unrotated, the body-2 point moving with w
  const double w[3] = {0.3, -0.4, 0.5};
  for (unsigned i = 0; i < 3; ++i) bench.qd.translationalViews[1]->data[i] = w[i];
  // The value is the velocity of the body-2 point minus that of the body-1 point, resolved in body
  // 1's axes; here these are the global axes, so the components of w come out unchanged.
  EXPECT_NEAR(bench.evaluate(x.measure.get()), 0.3, 1e-15);
  EXPECT_NEAR(bench.evaluate(y.measure.get()), -0.4, 1e-15);
  EXPECT_NEAR(bench.evaluate(z.measure.get()), 0.5, 1e-15);
  // body 1 turned by 90 degrees about z: its x axis is the global y axis
  measure_check::turnAboutZ(bench.q.rotationalViews[0]->data, nullptr, pi / 2.0, 0.0);
  EXPECT_NEAR(bench.evaluate(x.measure.get()), -0.4, 1e-15);
  // the same velocity on both bodies
  for (unsigned i = 0; i < 3; ++i) bench.qd.translationalViews[0]->data[i] = w[i];
  EXPECT_NEAR(bench.evaluate(x.measure.get()), 0.0, 1e-15);

  // the coordinate message after the block's text; a missing key also leaves the block's
  // own message, reported once more after the locations are read
  const std::string missing =
      "ERROR: Key <MeasureCoordinate> not found in read list of keys! Please check your input "
      "file!\n";
  const std::pair<Keys, std::string> refused[] = {
      {skewedPair("x"), heading + "ERROR: MeasureCoordinate <x> not valid!\n"},
      {skewedPair("XY"), heading + "ERROR: MeasureCoordinate <XY> not valid!\n"},
      {skewedPair(),
       heading + missing + "ERROR: MeasureCoordinate <> not valid!\n" + heading + missing}};
  // Letters are matched with their case, so "x" is refused where "X" is accepted. A missing key
  // reads as empty text and gets both the block's message and the coordinate message.
  for (const auto& c : refused) {
    Probe<MBS_RiBoRiBoMeasure_Vel_x> bad(bench, "Translational", c.first);
    EXPECT_EQ(bad.measure->errorString, c.second);
    // A refused coordinate leaves the level at 0, where an accepted block has 1.
    EXPECT_EQ(bad.measure->derivativeLevel, 0);
  }
}

TEST(MBS_RiBoRiBoMeasure_Vel_x, RowsMatchDifferences) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Vel_x> m(bench, "Translational", skewedPair("Y"));
  MBS_Measure* vel = m.measure.get();
  for (unsigned seed : {8u, 9u}) {
    bench.setRandomState(seed);
    for (unsigned b : {0u, 1u}) {
      const std::vector<double> rowQ = bench.row(vel, Row::q, b);
      EXPECT_TRUE(rowsAgree(rowQ, bench.numericValueRow(vel, &bench.q, b)));
      EXPECT_TRUE(rowsAgree(bench.row(vel, Row::qd, b), bench.numericValueRow(vel, &bench.qd, b)));
      // The value is a difference of point velocities without a term from the bodies' separation,
      // so the origins' positions drop out exactly.
      for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(rowQ[i], 0.0);
    }
  }
}

// ---- relative displacement component ----

TEST(MBS_RiBoRiBoMeasure_Diff_x, ComponentsInBodyOneAxesAndOffset) {
  MeasureBench bench;
  // body "2" is turned by 90 degrees about z; the body-2 point lies one unit along global y
  Probe<MBS_RiBoRiBoMeasure_Diff_x> x(bench, "Translational",
                                      pairKeys("2, 1", "-1, 0.5, 2", "-1, 1.5, 2", "X"));
  Probe<MBS_RiBoRiBoMeasure_Diff_x> y(bench, "Translational",
                                      pairKeys("2, 1", "-1, 0.5, 2", "-1, 1.5, 2", "Y"));
  ASSERT_EQ(x.measure->errorString, "");
  // Unlike the distance measure, this one leaves value at 0 until the first evaluate, which then
  // gives 1.
  EXPECT_EQ(x.measure->value, 0.0);
  // P2 - P1 = (0, 1, 0), and body "2" is the measure's body 1 with x axis (0, 1, 0) and y axis
  // (-1, 0, 0), so X gives 1 and Y gives 0.
  EXPECT_NEAR(bench.evaluate(x.measure.get()), 1.0, 1e-15);
  EXPECT_NEAR(bench.evaluate(y.measure.get()), 0.0, 1e-15);

  // body 1 unrotated: with the offset 0 at the initial configuration, without it the
  // components of location2 - location1
  const char* names[3] = {"X", "Y", "Z"};
  const double difference[3] = {-1.6, -0.8, -2.5};
  for (unsigned k = 0; k < 3; ++k) {
    Probe<MBS_RiBoRiBoMeasure_Diff_x> plain(bench, "Translational", skewedPair(names[k]));
    Probe<MBS_RiBoRiBoMeasure_Diff_x> offset(
        bench, "Translational",
        pairKeys("1, 2", "1.4, 1.7, 3.6", "-0.2, 0.9, 1.1", names[k], "yes"));
    EXPECT_NEAR(bench.evaluate(plain.measure.get()), difference[k], 1e-14) << names[k];
    EXPECT_NEAR(bench.evaluate(offset.measure.get()), 0.0, 1e-14) << names[k];
  }
  // coincident points: -o_k
  Probe<MBS_RiBoRiBoMeasure_Diff_x> apart(bench, "Translational",
                                          pairKeys("1, 2", "0, 0, 0", "0, 0, 1", "Z", "yes"));
  bench.q.translationalViews[1]->data[2] -= 1.0;  // the body-2 point moves onto the other
  EXPECT_NEAR(bench.evaluate(apart.measure.get()), -1.0, 1e-14);
}

TEST(MBS_RiBoRiBoMeasure_Diff_x, Refusals) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_x> lower(bench, "Translational", skewedPair("x"));
  EXPECT_EQ(lower.measure->errorString, heading + "MeasureCoordinate <x> not valid!\n");
  Probe<MBS_RiBoRiBoMeasure_Diff_x> twice(bench, "Translational",
                                          pairKeys("2, 2", "0, 0, 0", "1, 0, 0", "X"));
  EXPECT_EQ(twice.measure->errorString,
            heading + "ERROR: Body1 and Body2 must be different bodies, bodyID: 2!\n");
  Probe<MBS_RiBoRiBoMeasure_Diff_x> flag(bench, "Translational",
                                         pairKeys("1, 2", "0, 0, 0", "1, 0, 0", "X", "maybe"));
  EXPECT_NE(flag.measure->errorString, "");
}

TEST(MBS_RiBoRiBoMeasure_Diff_x, RowsMatchDifferences) {
  MeasureBench bench;
  // The pair is given as "2, 1", so in this test the measure's body 1 is bench index 1 and its
  // body 2 is index 0; the two rows below are treated differently for that reason.
  Probe<MBS_RiBoRiBoMeasure_Diff_x> m(bench, "Translational",
                                      pairKeys("2, 1", "-0.2, 0.9, 1.1", "1.4, 1.7, 3.6", "Y"));
  MBS_Measure* diff = m.measure.get();
  for (unsigned seed : {10u, 11u}) {
    bench.setRandomState(seed);
    // value: (A1^T (P2 - P1))_y with body 1 = bench body index 1
    const std::vector<double> P1 = point(bench, 1, m.measure->localPoint1.data);
    const std::vector<double> P2 = point(bench, 0, m.measure->localPoint2.data);
    // Points into the live state rather than to a copy. The projection below can still use it, as
    // numericValueRow has written the old coordinates back by then.
    const double* p = bench.q.rotationalViews[1]->data;
    // axis y of body 1 in global axes: column 1 of A(p)
    const double axisY[3] = {2.0 * (p[1] * p[2] - p[0] * p[3]),
                             p[0] * p[0] - p[1] * p[1] + p[2] * p[2] - p[3] * p[3],
                             2.0 * (p[2] * p[3] + p[0] * p[1])};
    double expected = 0.0;
    for (unsigned i = 0; i < 3; ++i) expected += axisY[i] * (P2[i] - P1[i]);
    EXPECT_NEAR(bench.evaluate(diff), expected, 1e-12);

    // body 2 enters through A2 u2 only: the whole row; body 1: translations and the Euler
    // parameter directions tangent to |p| = 1, where the row's form equals the value
    EXPECT_TRUE(rowsAgree(bench.row(diff, Row::q, 0), bench.numericValueRow(diff, &bench.q, 0)));
    std::vector<double> row1 = bench.row(diff, Row::q, 1);
    std::vector<double> numeric1 = bench.numericValueRow(diff, &bench.q, 1);
    for (std::vector<double>* r : {&row1, &numeric1}) {
      double radial = 0.0;
      // Removes the component along p by r - (r . p) p, which needs |p| = 1 as setRandomState
      // leaves it. With p = (1, 0, 0, 0), entries (5, 2, 3, 4) become (0, 2, 3, 4).
      for (unsigned k = 0; k < 4; ++k) radial += (*r)[3 + k] * p[k];
      for (unsigned k = 0; k < 4; ++k) (*r)[3 + k] -= radial * p[k];
    }
    EXPECT_TRUE(rowsAgree(row1, numeric1));

    for (unsigned b : {0u, 1u}) {
      EXPECT_TRUE(
          rowsAgree(bench.row(diff, Row::qdT, b), measure_check::numericRateRow(bench, diff, b)));
      EXPECT_EQ(bench.row(diff, Row::qd, b), zeros());
    }
    // These differences are taken from the rows and not from the value, so body 1's Euler
    // parameter blocks are compared without the projection used above.
    checkSecondDerivatives(bench, diff, 0.9);
  }
  // lambda = 0: zero blocks for every pair
  for (unsigned a : {0u, 1u})
    for (unsigned b : {0u, 1u}) {
      RigidPiece piece;
      measure_check::secondDerivative(bench, diff, 0.0, a, b, piece);
      for (unsigned i = 0; i < 7; ++i)
        for (unsigned j = 0; j < 7; ++j) EXPECT_EQ(piece.entry(i, j), 0.0);
    }
  MeasureBench three(threeBodies());
  Probe<MBS_RiBoRiBoMeasure_Diff_x> other(three, "Translational", skewedPair("Z"));
  checkForeignBody(other.measure.get(), three);
}
