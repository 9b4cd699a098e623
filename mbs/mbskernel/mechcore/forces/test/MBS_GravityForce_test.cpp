/*
 * Checks the gravity force from its run-in over time to the weights it adds to a model's
 * generalized force and the acceleration shown in the result file. Weights are worked out once,
 * when the force is constructed, from the masses of the bodies present then. Each evaluation
 * scales them by the run-in factor and adds them to the translational rows of the output vector.
 * The tests therefore vary the time, the set of bodies and the vector layout, and finally the keys
 * that make construction fail.
 */
#include "MBS_GravityForce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "IO_TextFunctions.h"
#include "MBM_DenseSubVector.h"
#include "MBS_ForceResultFileWriter.h"
#include "MBS_ForceTestBench.h"
#include "MBS_InternalModel.h"

using force_test::bodyBlock;
using force_test::ForceBench;
using force_test::forceBlock;
using force_test::memoryBlock;

namespace {

const char* missingKey = "> not found in read list of keys! Please check your input file!\n";

// Bodies of masses 2, 0 and 5, then the given force blocks.
std::string threeBodies(const std::string& forces) {
  // The massless body stands in the middle, so its zero weight must still occupy a place; skipping
  // it would shift the weight of body 3.
  return bodyBlock("1", "2.0") + bodyBlock("2", "0.0", "0, 1, 0") +
         bodyBlock("3", "5.0", "0, 0, 1") + forces;
}

// the generalized external force of the model at time t
std::vector<double> externalForces(ForceBench& bench, double t) {
  MBS_ModelPhysicalDofVector out(bench.model);
  bench.model->getExternalForces(t, &bench.q, &bench.qd, nullptr, &out);
  // Copied into a plain vector because out ends with this function.
  return std::vector<double>(out.wholeVector->data, out.wholeVector->data + out.getNumOfDof());
}

}  // namespace

TEST(MBS_GravityForce, RunInFactor) {
  struct Case {
    std::string activationTime;  // empty: key absent
    double t, factor;
  };
  // Between 0 and T the factor is 0.5 - 0.5 cos(pi t / T). With T = 2, t = 0.5 gives 0.5 - 0.5 *
  // 0.7071 = 0.1464 and t = 1 gives 0.5; from t = T on it stays at 1. An absent, zero or negative
  // T means full gravity at once, even at the negative times listed.
  const std::vector<Case> cases = {
      {"2", 0.0, 0.0},
      {"2", 1.0, 0.5},
      {"2", 2.0, 1.0},
      {"2", 7.0, 1.0},
      {"2", 0.5, 0.5 - 0.5 * std::cos(M_PI / 4.0)},
      {"", 0.0, 1.0},
      {"", 3.0, 1.0},
      {"0", 0.0, 1.0},
      {"0", -1.0, 1.0},
      {"-1", -2.0, 1.0},
      {"-1", 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("T = " + c.activationTime + ", t = " + std::to_string(c.t));
    std::vector<std::pair<std::string, std::string>> keys = {{"GravityAccVector", "0, 0, -9.81"}};
    if (!c.activationTime.empty()) keys.push_back({"ActivationTime", c.activationTime});
    std::unique_ptr<IO_DataModelBlock> block = memoryBlock("Gravity", keys);
    // No model is needed here, since the factor depends only on the time and the activation time.
    MBS_GravityForce gravity(block.get(), nullptr);
    ASSERT_EQ(gravity.errorString, "");
    EXPECT_NEAR(gravity.getRunInFactor(c.t), c.factor, 1e-15);
    // Once run in, the factor must be exactly 1, not just within the tolerance, so that the full
    // weights pass through unchanged.
    if (c.factor == 1.0) {
      EXPECT_EQ(gravity.getRunInFactor(c.t), 1.0);
    }
  }
}

TEST(MBS_GravityForce, WeightsGoToTranslationalRowsOnly) {
  ForceBench bench(
      threeBodies(forceBlock("Gravity", "GravityAccVector = 0, 0, -9.81\nActivationTime = 2\n")));
  // Added after the model has built its force, so the gravity force still knows three bodies while
  // q, qd and new output vectors cover four.
  bench.addOtherBody("4", 2);
  ASSERT_EQ(bench.model->forces.size(), 1u);
  // The cast is unchecked; the class name compared in the next line confirms it.
  MBS_GravityForce* gravity = static_cast<MBS_GravityForce*>(bench.model->forces[0]);
  EXPECT_EQ(gravity->getClassName(), "MBS_GravityForce");
  EXPECT_TRUE(gravity->isGravity());
  EXPECT_TRUE(gravity->isSingleBodyForce());
  EXPECT_TRUE(gravity->isWrittenToForceResultFile());
  // Weight does not depend on the coordinates, so there is no derivative by q to provide.
  EXPECT_TRUE(gravity->Qe_qPieces.empty());
  // Filled with ones so that a getter that wrote nothing would be noticed.
  double g[3] = {1, 1, 1};
  gravity->getGravityAcceleration(g);
  EXPECT_EQ(g[2], -9.81);

  // weights fixed at construction, in body order; the body added later has none
  ASSERT_EQ(gravity->bodyGravityForces.size(), 3u);
  // Mass times acceleration: 2 * -9.81 = -19.62, 0 * -9.81 = 0 and 5 * -9.81 = -49.05.
  const double expected[3] = {-19.62, 0.0, -49.05};
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(gravity->bodyGravityForces[i][0], 0.0);
    EXPECT_DOUBLE_EQ(gravity->bodyGravityForces[i][2], expected[i]);
  }

  // the force adds into out: at t = 1 half the weight on top of what out held
  MBS_ModelPhysicalDofVector out(bench.model);
  // Starting from ones instead of zeros separates adding from overwriting and exposes any write to
  // a rotational or modal row.
  for (unsigned i = 0; i < out.getNumOfDof(); ++i) out.wholeVector->data[i] = 1.0;
  gravity->addExternalForces(1.0, &bench.q, &bench.qd, nullptr, &out);
  // With T = 2 the factor at t = 1 is 0.5, so body 1 ends at 1 - 9.81 = -8.81. Index 3 is the body
  // added later; it has no entry in expected, hence the test b < 3 below.
  for (unsigned b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    const double* t = out.translationalViews[b]->data;
    EXPECT_EQ(t[0], 1.0);
    EXPECT_DOUBLE_EQ(t[2], 1.0 + (b < 3 ? 0.5 * expected[b] : 0.0));
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(out.rotationalViews[b]->data[k], 1.0);
  }
  EXPECT_EQ(out.flexibleViews[3]->data[0], 1.0);
  EXPECT_EQ(out.flexibleViews[3]->data[1], 1.0);

  // a body of another class weighs nothing
  std::unique_ptr<IO_DataModelBlock> block =
      memoryBlock("Gravity", {{"GravityAccVector", "0, 0, -9.81"}});
  // Constructed with the fourth body present, so the list has an entry for it, in contrast to the
  // three of the first force.
  MBS_GravityForce later(block.get(), bench.model);
  ASSERT_EQ(later.bodyGravityForces.size(), 4u);
  EXPECT_EQ(later.bodyGravityForces[3][2], 0.0);
}

TEST(MBS_GravityForce, WeightsFollowTheLayoutOfEachVector) {
  // Without an activation time the factor is 1, so the full weights are expected at t = 5.
  ForceBench bench(threeBodies(forceBlock("Gravity", "GravityAccVector = 0, 0, -10\n")));
  ASSERT_EQ(bench.model->forces.size(), 1u);
  MBS_Force* gravity = bench.model->forces[0];
  // the same size and body count, the modes on the last or on the first body, used in turn
  MBS_ModelPhysicalDofVector last({3, 3, 3}, {4, 4, 4}, {0, 0, 2});
  // Both layouts hold 9 + 12 + 2 = 23 values for three bodies, so neither size nor body count
  // tells them apart. Positions remembered from one vector must not be used for the other.
  MBS_ModelPhysicalDofVector first({3, 3, 3}, {4, 4, 4}, {2, 0, 0});
  const double weight[3] = {-20.0, 0.0, -50.0};
  for (MBS_ModelPhysicalDofVector* out : {&last, &first, &last, &first}) {
    for (unsigned i = 0; i < out->getNumOfDof(); ++i) out->wholeVector->data[i] = 1.0;
    gravity->addExternalForces(5.0, &bench.q, &bench.qd, nullptr, out);
    std::vector<double> expected(out->getNumOfDof(), 1.0);
    // The expected position comes from the vector itself: the distance of the body's translational
    // view from the start of the whole vector, plus 2 for z.
    for (unsigned b = 0; b < 3; ++b)
      expected[out->translationalViews[b]->data - out->wholeVector->data + 2] += weight[b];
    EXPECT_EQ(
        std::vector<double>(out->wholeVector->data, out->wholeVector->data + out->getNumOfDof()),
        expected);
  }
}

TEST(MBS_GravityForce, TwoGravityBlocksBothAct) {
  // The two accelerations act along different axes, so the share of each block can be read from
  // its own row.
  ForceBench bench(threeBodies(forceBlock("Gravity", "GravityAccVector = 0, 0, -10\n", "1") +
                               forceBlock("Gravity", "GravityAccVector = 1, 0, 0\n", "2")));
  ASSERT_EQ(bench.model->forces.size(), 2u);
  const std::vector<double> f = externalForces(bench, 0.0);
  // body 3 (index 2, mass 5) starts at value 14
  EXPECT_DOUBLE_EQ(f[14], 5.0);
  // Each body before it takes 3 + 4 = 7 values, so body 3 starts at 14 and its z row is 16: 5 *
  // -10 = -50. Its x row gets 5 * 1 = 5 from the second block.
  EXPECT_DOUBLE_EQ(f[16], -50.0);

  // the force result file lists no gravity force and shows the last one's acceleration
  MBS_ForceResultFileWriter writer(bench.built.dir.file("model.frf"), bench.model, false);
  EXPECT_EQ(writer.numOfForces, 0u);
  ASSERT_TRUE(writer.openResultFile());
  writer.writeHeader();
  // Closed before the file is read back, so that buffered output has reached it.
  writer.closeResultFile();
  const std::string header = MBS_TestDir::read(bench.built.dir.file("model.frf"));
  EXPECT_NE(header.find("Gravity On (with acceleration:)\n" + double2String(1.0) + " " +
                        double2String(0.0) + " " + double2String(0.0) + "\n"),
            std::string::npos);
}

TEST(MBS_GravityForce, BadKeysDiscardTheForce) {
  struct Case {
    std::string keys, message;
  };
  // The faults are a missing vector, a vector with two components and a time that is not a number.
  // The last block has a valid acceleration and is still discarded as a whole, although the time
  // is optional.
  const std::vector<Case> cases = {
      {"ActivationTime = 2\n", std::string("ERROR: Key <GravityAccVector") + missingKey},
      {"GravityAccVector = 0, -9.81\n", "GravityAccVector"},
      {"GravityAccVector = 0, 0, -9.81\nActivationTime = soon\n", "ActivationTime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ForceBench bench(threeBodies(forceBlock("Gravity", c.keys)));
    EXPECT_TRUE(bench.model->forces.empty());
    // The line number is left out of the search because it changes with the number of keys in the
    // case.
    EXPECT_NE(bench.model->getErrorString().find("In Block <Force> prior to line number "),
              std::string::npos);
    EXPECT_NE(bench.model->getErrorString().find(c.message), std::string::npos);
  }
}
