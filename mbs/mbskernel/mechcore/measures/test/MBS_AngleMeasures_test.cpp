/*
 * Checks the angle and angular velocity measures of one rigid body against ground and of two
 * bodies against each other. Each test builds its measures from key lists through Probe on a
 * MeasureBench, writes orientations and rates into the bench's q and qd, and evaluates. Values are
 * compared with known turns about the global z axis, derivative rows and second-derivative blocks
 * with central differences at random states. The angle measures carry a turn count from one
 * evaluation to the next, so the order of the evaluations in a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBS_MeasureDerivativeChecks.h"
#include "MBS_RefFrameMeasureRiBo_Angle.h"
#include "MBS_RefFrameMeasureRiBo_AngleVel.h"
#include "MBS_RiBoRiBoMeasure_Diff_Angle.h"
#include "MBS_RiBoRiBoMeasure_Diff_AngleVel.h"
#include "MBS_SingleRiBo_LocalAngleVel.h"

using measure_check::Keys;
using measure_check::Probe;
using measure_check::RigidPiece;
using measure_test::MeasureBench;
using measure_test::Row;
using measure_test::rowsAgree;

namespace {

const double pi = 3.14159265358979323846;
// Error strings are compared in full, so this prefix must match to the last line break. The blocks
// that Probe builds report line number 0.
const std::string heading = "In Block <Measure> prior to line number 0:\n";

// The pair "1, 0" measures body 1 against ground, "1, 2" body 1 against body 2. An empty offset
// leaves its key out altogether.
Keys angleKeys(const std::string& ids, const std::string& vec, const std::string& plane1,
               const std::string& plane2, const std::string& offset = "") {
  Keys keys = {{"BodyIDs", ids},
               {"MeasureVec", vec},
               {"MeasurePlaneVec1", plane1},
               {"MeasurePlaneVec2", plane2}};
  if (!offset.empty()) keys.push_back({"UseInitialValueAsOffset", offset});
  return keys;
}

// the measured vector, a unit vector in the global xy plane, and the plane's axes
Keys planarKeys(const std::string& ids, const std::string& vec = "1, 0, 0",
                const std::string& offset = "") {
  return angleKeys(ids, vec, "1, 0, 0", "0, 1, 0", offset);
}

// skewed, non-unit vectors for the derivative checks
Keys skewedKeys(const std::string& ids) {
  return angleKeys(ids, "0.3, -0.8, 0.5", "1.2, 0.2, -0.1", "0.1, 0.9, 0.3");
}

// body b turned by angle about the global z axis from its initial orientation, at rate omega
void turnBody(MeasureBench& bench, unsigned b, double angle, double omega, double initial) {
  // b is a zero-based index, one below the body ID: ID 2 is index 1. Parameters and rates are both
  // overwritten, so omega = 0 also clears a rate left by an earlier call. For body 2 initial must
  // be pi/2, because the half angle is taken of the sum of initial and angle.
  measure_check::turnAboutZ(bench.q.rotationalViews[b]->data, bench.qd.rotationalViews[b]->data,
                            angle, omega, initial);
}

// Three translational entries and four Euler parameters for one rigid body.
std::vector<double> zeros() { return std::vector<double>(7, 0.0); }

}  // namespace

// ---- one-body angle ----

TEST(MBS_RefFrameMeasureRiBo_Angle, KeepsCountingOverSeveralTurns) {
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_Angle> m(bench, "Rotational", planarKeys("1, 0"));
  ASSERT_EQ(m.measure->errorString, "");
  EXPECT_EQ(m.measure->derivativeLevel, 0);
  // forward through pi/2, pi, 3pi/2, 2pi and a second turn, then back below -pi
  double angle = 0.0;
  // Steps of 0.1 rad stay well below pi/4, so each crossing is noticed. The count is carried
  // along, so one missed crossing would spoil the later steps too; ASSERT stops at the first wrong
  // one.
  for (int step = 1; step <= 130; ++step) {
    angle = 0.1 * step;
    turnBody(bench, 0, angle, 0.0, 0.0);
    ASSERT_NEAR(bench.evaluate(m.measure.get()), angle, 1e-12) << "step " << step;
    if (step == 63) {
      // At 6.3 rad the angle has passed pi/2 and 3pi/2, one half turn for each; the principal part
      // left is 6.3 - 2 pi = 0.017.
      EXPECT_EQ(m.measure->halfTurnCount, 2);  // one turn: c back near 0
    }
  }
  // On the way back the count falls from 4 at 13.0 rad to -1 at -4.0 rad, so both signs are
  // covered.
  for (int step = 129; step >= -40; --step) {
    angle = 0.1 * step;
    turnBody(bench, 0, angle, 0.0, 0.0);
    ASSERT_NEAR(bench.evaluate(m.measure.get()), angle, 1e-12) << "step " << step;
  }
  // a reset drops the half turns carried so far: the principal angle remains
  m.measure->resetTurnCounter();
  // The loop ended at -4.0 with a count of -1; without it the value is -4.0 + pi = -0.858. The
  // state has not moved since, so this evaluation finds no new crossing.
  EXPECT_NEAR(bench.evaluate(m.measure.get()), angle + pi, 1e-12);
  EXPECT_EQ(m.measure->halfTurnCount, 0);
}

TEST(MBS_RefFrameMeasureRiBo_Angle, LargeStepAcrossTheBranchFallsBackByPi) {
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_Angle> m(bench, "Rotational", planarKeys("1, 0"));
  turnBody(bench, 0, 1.2, 0.0, 0.0);
  EXPECT_NEAR(bench.evaluate(m.measure.get()), 1.2, 1e-12);
  // 1.2 -> 2.2 crosses x = 0 in one step of more than pi/4: not seen as a crossing
  turnBody(bench, 0, 2.2, 0.0, 0.0);
  // The step is 1.0 rad against pi/4 = 0.785, so no half turn is added and the principal value
  // -0.942 comes out. A caller that needs a continuous angle must evaluate at smaller steps.
  EXPECT_NEAR(bench.evaluate(m.measure.get()), 2.2 - pi, 1e-12);
}

TEST(MBS_RefFrameMeasureRiBo_Angle, InitialAngleOffsetAndBodyAxes) {
  // body 2 stands turned by pi/2; the vector at 170 degrees is global, so u = A0^T v
  const std::string at170 = std::to_string(std::cos(170.0 * pi / 180.0)) + ", " +
                            std::to_string(std::sin(170.0 * pi / 180.0)) + ", 0";
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_Angle> plain(bench, "Rotational", planarKeys("2, 0", at170));
  Probe<MBS_RefFrameMeasureRiBo_Angle> offset(bench, "Rotational",
                                              planarKeys("2, 0", at170, "yes"));
  ASSERT_EQ(plain.measure->errorString, "");
  // A0 is a quarter turn about z, so A0^T takes (vx, vy) to (vy, -vx): (-0.985, 0.174) becomes
  // (0.174, 0.985). The tolerance of 1e-6 allows for the six decimals that std::to_string writes.
  EXPECT_NEAR(plain.measure->measureVecBody.data[0], std::sin(170.0 * pi / 180.0), 1e-6);
  EXPECT_NEAR(plain.measure->measureVecBody.data[1], -std::cos(170.0 * pi / 180.0), 1e-6);
  // the projected line at 170 degrees starts on the principal branch: -10 degrees
  EXPECT_NEAR(plain.measure->value, -pi / 18.0, 1e-6);
  EXPECT_NEAR(bench.evaluate(plain.measure.get()), -pi / 18.0, 1e-6);
  // The initial -10 degrees is taken off during construction already, so the value is zero before
  // an evaluation.
  EXPECT_EQ(offset.measure->value, 0.0);
  EXPECT_NEAR(bench.evaluate(offset.measure.get()), 0.0, 1e-15);
  // a further +20 degrees
  turnBody(bench, 1, 20.0 * pi / 180.0, 0.0, pi / 2.0);
  EXPECT_NEAR(bench.evaluate(plain.measure.get()), pi / 18.0, 1e-6);
  // The line now stands at 190 degrees, principal value 10; less the initial -10 this gives 20
  // degrees = pi/9. Rounding in the vector's text shifts both angles alike and cancels, hence the
  // tighter tolerance.
  EXPECT_NEAR(bench.evaluate(offset.measure.get()), pi / 9.0, 1e-12);

  // an unreadable flag is not reported and leaves the offset off
  Probe<MBS_RefFrameMeasureRiBo_Angle> flag(bench, "Rotational",
                                            planarKeys("2, 0", at170, "maybe"));
  // The two-body angle differs here: it reports the same flag text as an error.
  EXPECT_EQ(flag.measure->errorString, "");
  EXPECT_FALSE(flag.measure->useInitialValueAsOffset);
  Probe<MBS_RefFrameMeasureRiBo_Angle> noPlane(
      bench, "Rotational",
      {{"BodyIDs", "1, 0"}, {"MeasureVec", "1, 0, 0"}, {"MeasurePlaneVec1", "1, 0, 0"}});
  EXPECT_EQ(noPlane.measure->errorString,
            heading +
                "ERROR: Key <MeasurePlaneVec2> not found in read list of keys! Please "
                "check your input file!\n");
}

TEST(MBS_RefFrameMeasureRiBo_Angle, RowsMatchDifferences) {
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_Angle> m(bench, "Rotational", skewedKeys("2, 0"));
  MBS_RefFrameMeasureRiBo_Angle* angle = m.measure.get();
  // A factor other than 1 shows whether the multiplier enters the second derivative.
  const double lambda = 0.7;
  for (unsigned seed : {4u, 5u, 6u}) {
    bench.setRandomState(seed);
    // The measure keeps its half-turn count between calls, so the jump to the new random state is
    // taken here and not inside the first small difference.
    bench.evaluate(angle);
    // the q row is d(theta)/dq
    EXPECT_TRUE(rowsAgree(bench.row(angle, Row::q, 1), bench.numericValueRow(angle, &bench.q, 1)));
    EXPECT_TRUE(rowsAgree(bench.row(angle, Row::qdT, 1), bench.numericRateRow(angle, 1)));
    // lambda d(row)/de into the Euler-parameter block alone
    RigidPiece piece;
    measure_check::secondDerivative(bench, angle, lambda, 1, 1, piece);
    EXPECT_TRUE(measure_check::blocksAgree(
        piece, measure_check::numericRowDerivative(bench, angle, 1, 1), lambda, 3));
    // The piece was filled with -77 beforehand. The translational and mixed blocks must still hold
    // that number, so even zeros written there would fail.
    EXPECT_TRUE(measure_check::onlyTrailingBlockWritten(piece, 3));
    // zero rows: other body, rates and accelerations
    EXPECT_EQ(bench.row(angle, Row::q, 0), zeros());
    EXPECT_EQ(bench.row(angle, Row::qdT, 0), zeros());
    EXPECT_EQ(bench.row(angle, Row::qd, 1), zeros());
    EXPECT_EQ(bench.row(angle, Row::qdd, 1), zeros());
  }
}

// ---- one-body angular velocities ----

TEST(MBS_RefFrameMeasureRiBo_AngleVel, RateOfASpinningBody) {
  MeasureBench bench;
  // the vectors are normalised: lengths do not matter
  Probe<MBS_RefFrameMeasureRiBo_AngleVel> m(bench, "Rotational",
                                            angleKeys("1, 0", "1, 1, 0", "5, 0, 0", "0, 0.2, 0"));
  // A vector along the spin axis has no part in the measuring plane, so its rate is zero whatever
  // the spin.
  Probe<MBS_RefFrameMeasureRiBo_AngleVel> axial(bench, "Rotational", planarKeys("1, 0", "0, 0, 1"));
  ASSERT_EQ(m.measure->errorString, "");
  EXPECT_EQ(m.measure->derivativeLevel, 1);
  for (double angle : {0.0, 1.0, 2.5, 4.0}) {
    turnBody(bench, 0, angle, 1.7, 0.0);
    // A rate has no branch and needs no turn count: the result stays 1.7 at 2.5 and 4.0 rad, past
    // pi/2 and pi.
    EXPECT_NEAR(bench.evaluate(m.measure.get()), 1.7, 1e-12) << angle;
    EXPECT_NEAR(bench.evaluate(axial.measure.get()), 0.0, 1e-15);
  }
}

TEST(MBS_RefFrameMeasureRiBo_AngleVel, RowsMatchDifferencesAndTheAngleRate) {
  MeasureBench bench;
  Probe<MBS_RefFrameMeasureRiBo_AngleVel> m(bench, "Rotational", skewedKeys("2, 0"));
  // the angle measure of the same unit vectors: its q row times x^2 + y^2 is this measure's
  // qd row
  const std::string unitVec = "0.6, 0, 0.8", d1 = "0.6, 0.8, 0", d2 = "-0.8, 0.6, 0";
  // With plane coordinates x and y the angle's q row is (x dy - y dx) / (x^2 + y^2), while the
  // rate is x yd - y xd; the two rows differ by the divisor. All three vectors have length 1, so
  // the normalising in the rate measure changes nothing in the comparison.
  Probe<MBS_RefFrameMeasureRiBo_AngleVel> unit(bench, "Rotational",
                                               angleKeys("2, 0", unitVec, d1, d2));
  Probe<MBS_RefFrameMeasureRiBo_Angle> angle(bench, "Rotational",
                                             angleKeys("2, 0", unitVec, d1, d2));
  MBS_Measure* vel = m.measure.get();
  for (unsigned seed : {7u, 8u}) {
    bench.setRandomState(seed);
    EXPECT_TRUE(rowsAgree(bench.row(vel, Row::q, 1), bench.numericValueRow(vel, &bench.q, 1)));
    EXPECT_TRUE(rowsAgree(bench.row(vel, Row::qd, 1), bench.numericValueRow(vel, &bench.qd, 1)));
    // planeCoord1 and planeCoord2 hold the result of the last evaluation, so the angle must be
    // evaluated at this state before they are read.
    bench.evaluate(angle.measure.get());
    const double x = angle.measure->planeCoord1, y = angle.measure->planeCoord2;
    EXPECT_TRUE(rowsAgree(
        bench.row(unit.measure.get(), Row::qd, 1),
        measure_check::scaled(bench.row(angle.measure.get(), Row::q, 1), x * x + y * y), 1e-12));
    EXPECT_EQ(bench.row(vel, Row::q, 0), zeros());
    EXPECT_EQ(bench.row(vel, Row::qd, 0), zeros());
    EXPECT_EQ(bench.row(vel, Row::qdd, 1), zeros());
  }
}

TEST(MBS_SingleRiBo_LocalAngleVel, BodyAxisComponentAndZeroRows) {
  MeasureBench bench;
  Probe<MBS_SingleRiBo_LocalAngleVel> z(bench, "Rotational",
                                        {{"BodyIDs", "2, 0"}, {"Component", "2"}});
  Probe<MBS_SingleRiBo_LocalAngleVel> x(bench, "Rotational",
                                        {{"BodyIDs", "2, 0"}, {"Component", "0"}});
  ASSERT_EQ(z.measure->errorString, "");
  EXPECT_EQ(z.measure->derivativeLevel, 1);
  // body 2 spins about the global z axis, which is its own z axis
  turnBody(bench, 1, 0.8, -2.5, pi / 2.0);
  // The start of pi/2 is itself a turn about z, so omegaBar is (0, 0, -2.5); Component 2 picks the
  // spin and Component 0 a zero.
  EXPECT_NEAR(bench.evaluate(z.measure.get()), -2.5, 1e-12);
  EXPECT_NEAR(bench.evaluate(x.measure.get()), 0.0, 1e-15);
  // rows are zeros, whatever the caller's buffer held
  for (Row row : {Row::q, Row::qd, Row::qdd})
    EXPECT_EQ(bench.row(z.measure.get(), row, 1), zeros());

  Probe<MBS_SingleRiBo_LocalAngleVel> beyond(bench, "Rotational",
                                             {{"BodyIDs", "2, 0"}, {"Component", "3"}});
  // The index is zero-based, so 3 is the first value past the end.
  EXPECT_EQ(beyond.measure->errorString, heading + "ERROR: Component <3> not valid!\n");
  Probe<MBS_SingleRiBo_LocalAngleVel> negative(bench, "Rotational",
                                               {{"BodyIDs", "2, 0"}, {"Component", "-1"}});
  // The wording for a negative index is left open; the test asks for some error.
  EXPECT_NE(negative.measure->errorString, "");
}

// ---- two-body angle ----

TEST(MBS_RiBoRiBoMeasure_Diff_Angle, KeepsCountingFullTurnsBothWays) {
  // The two-body angle uses the full circle, so its branch lies at pi and whole turns are counted,
  // not half turns. The key vectors are global directions at the initial position, so body 2's own
  // pi/2 does not show and the angle starts at 0.
  MeasureBench bench;
  // body 1 carries the vector, body 2 (at rest, turned by pi/2) the plane
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> m(bench, "Rotational", planarKeys("1, 2"));
  ASSERT_EQ(m.measure->errorString, "");
  double angle = 0.0;
  for (int step = 1; step <= 70; ++step) {
    angle = 0.1 * step;
    turnBody(bench, 0, angle, 0.0, 0.0);
    ASSERT_NEAR(bench.evaluate(m.measure.get()), angle, 1e-12) << "step " << step;
    if (step == 63) {
      // The branch at pi is passed at step 32; the next, at 3 pi = 9.42, lies beyond the last step
      // of 7.0 rad.
      EXPECT_EQ(m.measure->turnCount, 1);
    }
  }
  for (int step = 69; step >= -45; --step) {
    angle = 0.1 * step;
    turnBody(bench, 0, angle, 0.0, 0.0);
    ASSERT_NEAR(bench.evaluate(m.measure.get()), angle, 1e-12) << "step " << step;
  }
  // -4.5 lies below -pi, so one turn is counted backwards: 1.783 - 2 pi. After the reset the bare
  // 1.783 remains.
  EXPECT_EQ(m.measure->turnCount, -1);
  m.measure->resetTurnCounter();
  EXPECT_NEAR(bench.evaluate(m.measure.get()), angle + 2.0 * pi, 1e-12);

  // both bodies turning together: the angle stays
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> together(bench, "Rotational",
                                                 planarKeys("1, 2", "0.6, 0.8, 0"));
  for (double turn : {0.5, 2.0, 3.5}) {
    turnBody(bench, 0, turn, 0.0, 0.0);
    turnBody(bench, 1, turn, 0.0, pi / 2.0);
    // The relative angle rests at atan2(0.8, 0.6) = 0.927, so the large steps of 1.5 rad between
    // these states bring no crossing.
    EXPECT_NEAR(bench.evaluate(together.measure.get()), std::atan2(0.8, 0.6), 1e-12);
  }
}

TEST(MBS_RiBoRiBoMeasure_Diff_Angle, InitialAngleOffsetAndRefusals) {
  const std::string at170 = std::to_string(std::cos(170.0 * pi / 180.0)) + ", " +
                            std::to_string(std::sin(170.0 * pi / 180.0)) + ", 0";
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> plain(bench, "Rotational", planarKeys("1, 2", at170));
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> offset(bench, "Rotational",
                                               planarKeys("1, 2", at170, "yes"));
  // no folding into a half plane
  EXPECT_NEAR(plain.measure->value, 17.0 * pi / 18.0, 1e-6);
  EXPECT_EQ(offset.measure->value, 0.0);
  EXPECT_NEAR(bench.evaluate(offset.measure.get()), 0.0, 1e-15);

  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> flag(bench, "Rotational",
                                             planarKeys("1, 2", at170, "maybe"));
  EXPECT_NE(flag.measure->errorString, "");
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> noBody2(bench, "Rotational", planarKeys("1, 5"));
  // Body2 in the message names the role of the second ID; the bench has no body 5.
  EXPECT_EQ(noBody2.measure->errorString,
            heading + "ERROR: Body2 not found using bodyID: 5 of <77>!\n");
}

TEST(MBS_RiBoRiBoMeasure_Diff_Angle, RowsMatchDifferences) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> m(bench, "Rotational", skewedKeys("2, 1"));
  MBS_RiBoRiBoMeasure_Diff_Angle* angle = m.measure.get();
  const double lambda = -1.3;
  for (unsigned seed : {9u, 10u}) {
    bench.setRandomState(seed);
    // As with one body, the jump to the new state is made before the differences, since the turn
    // count is carried between calls.
    bench.evaluate(angle);
    for (unsigned b : {0u, 1u}) {
      EXPECT_TRUE(rowsAgree(bench.row(angle, Row::q, b), bench.numericValueRow(angle, &bench.q, b)))
          << "body " << b;
      EXPECT_TRUE(
          rowsAgree(bench.row(angle, Row::qdT, b), measure_check::numericRateRow(bench, angle, b)))
          << "body " << b;
      EXPECT_EQ(bench.row(angle, Row::qd, b), zeros());
    }
    // The row of each body depends on the orientation of both, so the mixed pairs (0, 1) and (1,
    // 0) have their own blocks beside the two diagonal ones.
    for (unsigned a : {0u, 1u})
      for (unsigned b : {0u, 1u}) {
        RigidPiece piece;
        measure_check::secondDerivative(bench, angle, lambda, a, b, piece);
        EXPECT_TRUE(measure_check::blocksAgree(
            piece, measure_check::numericRowDerivative(bench, angle, a, b), lambda, 3))
            << "pair " << a << ", " << b;
        EXPECT_TRUE(measure_check::onlyTrailingBlockWritten(piece, 3));
      }
  }
  // a body of neither role: zero rows, no block written
  MeasureBench three(measure_test::twoBodies() +
                     measure_test::bodyBlock("3", "0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 1"));
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> other(three, "Rotational", skewedKeys("2, 1"));
  three.setRandomState(11);
  EXPECT_EQ(three.row(other.measure.get(), Row::q, 2), zeros());
  EXPECT_EQ(three.row(other.measure.get(), Row::qdT, 2), zeros());
  RigidPiece piece;
  measure_check::secondDerivative(three, other.measure.get(), 1.0, 0, 2, piece);
  // With first = 7 all 49 entries count as outside the block, so even a zero written for this pair
  // would fail.
  EXPECT_TRUE(measure_check::allUntouched(piece));
}

// ---- two-body angular velocity ----

TEST(MBS_RiBoRiBoMeasure_Diff_AngleVel, RateOfTheMeasuredVector) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_AngleVel> m(bench, "Rotational", planarKeys("1, 2"));
  ASSERT_EQ(m.measure->errorString, "");
  EXPECT_EQ(m.measure->derivativeLevel, 1);
  // Read straight after construction, before an evaluation.
  EXPECT_EQ(m.measure->value, 0.0);
  // not normalised: plane vectors of length 2 and a vector of length 2 give 16 times the rate
  Probe<MBS_RiBoRiBoMeasure_Diff_AngleVel> longer(
      bench, "Rotational", angleKeys("1, 2", "2, 0, 0", "2, 0, 0", "0, 2, 0"));
  // Each plane coordinate is a product of two lengths, so the longer vectors give x = 4 cos(angle)
  // and y = 4 sin(angle), and x yd - y xd = 16 omega.
  for (double angle : {0.3, 2.0, 5.0}) {
    turnBody(bench, 0, angle, 1.1, 0.0);
    EXPECT_NEAR(bench.evaluate(m.measure.get()), 1.1, 1e-12);
    EXPECT_NEAR(bench.evaluate(longer.measure.get()), 16.0 * 1.1, 1e-11);
  }
  // both bodies turning together
  turnBody(bench, 0, 0.4, 0.9, 0.0);
  turnBody(bench, 1, 0.4, 0.9, pi / 2.0);
  // Equal turns and equal rates leave the vector at rest in the plane that body 2 carries.
  EXPECT_NEAR(bench.evaluate(m.measure.get()), 0.0, 1e-12);
  // a turn about the measured vector itself
  Probe<MBS_RiBoRiBoMeasure_Diff_AngleVel> axial(bench, "Rotational",
                                                 planarKeys("1, 2", "0, 0, 1"));
  // The vector has x = y = 0 in the plane, so both products in the rate vanish although the bodies
  // still spin.
  EXPECT_NEAR(bench.evaluate(axial.measure.get()), 0.0, 1e-15);
}

TEST(MBS_RiBoRiBoMeasure_Diff_AngleVel, RowsMatchDifferencesAndTheAngleRows) {
  MeasureBench bench;
  Probe<MBS_RiBoRiBoMeasure_Diff_AngleVel> m(bench, "Rotational", skewedKeys("2, 1"));
  // Both measures take the skewed vectors at their given lengths, so their rows compare directly.
  // The one-body test needs unit vectors for this, because its rate measure normalises them.
  Probe<MBS_RiBoRiBoMeasure_Diff_Angle> angle(bench, "Rotational", skewedKeys("2, 1"));
  MBS_Measure* vel = m.measure.get();
  for (unsigned seed : {12u, 13u}) {
    bench.setRandomState(seed);
    for (unsigned b : {0u, 1u}) {
      EXPECT_TRUE(rowsAgree(bench.row(vel, Row::q, b), bench.numericValueRow(vel, &bench.q, b)));
      EXPECT_TRUE(rowsAgree(bench.row(vel, Row::qd, b), bench.numericValueRow(vel, &bench.qd, b)));
      // the rows by qd are the angle's rows by q times c^2 + s^2
      bench.evaluate(angle.measure.get());
      const double c = angle.measure->planeCoord1, s = angle.measure->planeCoord2;
      EXPECT_TRUE(rowsAgree(
          bench.row(vel, Row::qd, b),
          measure_check::scaled(bench.row(angle.measure.get(), Row::q, b), c * c + s * s), 1e-12));
      EXPECT_EQ(bench.row(vel, Row::qdd, b), zeros());
    }
  }
}
