/*
 * Builds actors from hand-made key lists on a one-body model and checks what they read, how their
 * target moves and what they write back. Bench holds the model, its body and the blocks; its
 * make() passes a block to the actor constructor, which enters a complete actor in the body's
 * table. The caller owns the actor while the table holds a plain pointer, so the tests clear
 * body->actors before they end. Stepping is driven by isFinalStateReached(), which advances the
 * target as well as answering, so the order of calls and checks matters.
 */
#include "MBS_Actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

const std::string prefix = "In Block <Actor> prior to line number 0:\n";
const std::string notFound = "> not found in read list of keys! Please check your input file!\n";

// The order counts: a test reaches "TargetPointIRF" as entry 5, so the optional key goes behind
// it. An empty argument leaves "MaxUpdateOfActorTargets" out rather than giving it an empty value.
Keys actorKeys(const std::string& maxUpdate = "") {
  Keys keys = {{"BodyID", "5"},
               {"ScaleA_t", "2"},
               {"ScaleA_r", "3"},
               {"ScaleB", "4"},
               {"ActingPointIRF", "0, 0, 0"},
               {"TargetPointIRF", "1, 0, 0"}};
  if (!maxUpdate.empty()) keys.push_back({"MaxUpdateOfActorTargets", maxUpdate});
  return keys;
}

Keys without(Keys keys, const std::string& key) {
  for (auto it = keys.begin(); it != keys.end(); ++it)
    if (it->first == key) {
      // erase() invalidates the iterator, so the loop has to end here. The list is a copy, and the
      // caller's keys stay as they were.
      keys.erase(it);
      break;
    }
  return keys;
}

std::unique_ptr<IO_DataModelBlock> block(const Keys& keys, const std::string& id = "a1") {
  std::unique_ptr<IO_DataModelBlock> b(new IO_DataModelBlock("Actor", id, "Pull", "/tmp"));
  b->setSubName("KinematicActor");
  for (const auto& k : keys) b->addKeyValue(k.first, k.second);
  return b;
}

// The member built is declared before body because body is read out of it during construction. The
// blocks are kept for the life of the bench, as the actors are given plain pointers to them.
struct Bench {
  Bench() : built(rigidBodyBlock("Arm", "5")), body(built.internal()->bodies[0]) {}
  std::unique_ptr<MBS_Actor> make(const Keys& keys, const std::string& id = "a1") {
    blocks.push_back(block(keys, id));
    return std::unique_ptr<MBS_Actor>(new MBS_Actor(blocks.back().get(), built.internal()));
  }
  MBS_TestModel built;
  MBS_Body* body;
  std::vector<std::unique_ptr<IO_DataModelBlock>> blocks;
};

std::vector<double> target(const MBS_Actor& a) {
  return {a.targetPoint[0], a.targetPoint[1], a.targetPoint[2]};
}

}  // namespace

TEST(MBS_Actor, ReadsItsKeysAndJoinsTheBodyOnlyWhenComplete) {
  Bench bench;
  struct Case {
    Keys keys;
    std::string text;
  } cases[] = {
      {without(actorKeys(), "BodyID"), prefix + "ERROR: Key <BodyID" + notFound + "\n"},
      {{{"BodyID", "9"}}, "Body with ID 9 does not exist!\n"},
      {without(actorKeys(), "ScaleB"), prefix + "ERROR: Key <ScaleB" + notFound + "\n"},
      {without(actorKeys(), "ActingPointIRF"),
       prefix + "ERROR: Key <ActingPointIRF" + notFound + "\n"},
      {without(actorKeys(), "TargetPointIRF"),
       prefix + "ERROR: Key <TargetPointIRF" + notFound + "\n"},
  };
  // Each text holds a single message, since reading stops at the first failure. With "BodyID" 9
  // and no other key, the unknown body is reported and the missing scales and points are not.
  for (const Case& c : cases) {
    std::unique_ptr<MBS_Actor> actor = bench.make(c.keys);
    EXPECT_EQ(actor->errorString, c.text);
  }
  // no failed actor is left in the body's table
  EXPECT_TRUE(bench.body->actors.empty());

  std::unique_ptr<MBS_Actor> actor = bench.make(actorKeys());
  ASSERT_EQ(actor->errorString, "");
  EXPECT_EQ(actor->getClassName(), "MBS_Actor");
  EXPECT_EQ(actor->scaleA_t, 2.0);
  EXPECT_EQ(actor->scaleA_r, 3.0);
  EXPECT_EQ(actor->scaleBMatrix.getValue(1, 1), 4.0);
  EXPECT_EQ(actor->scaleBMatrix.getValue(0, 1), 0.0);
  EXPECT_EQ(actor->maxUpdate, -1.0);
  EXPECT_EQ(actor->bodyIndex, 0u);
  ASSERT_EQ(bench.body->actors.size(), 1u);
  EXPECT_EQ(bench.body->actors[0], actor.get());
  EXPECT_EQ(bench.body->actorIDs[0], "a1");
  // The identifier table is longer than the actor list; a free slot reads "-1".
  EXPECT_EQ(bench.body->actorIDs[1], "-1");
  bench.body->actors.clear();
}

TEST(MBS_Actor, TableGrowsByFiftySlots) {
  Bench bench;
  std::vector<std::unique_ptr<MBS_Actor>> actors;
  actors.reserve(201);
  // Actor i sits in slot i. The 201st actor no longer fits into 200 slots, so the capacity goes to
  // 250 and slot 201 is the first free one.
  for (int i = 0; i < 201; ++i) actors.push_back(bench.make(actorKeys(), "id" + std::to_string(i)));
  EXPECT_EQ(bench.body->actorCapacity, 250u);
  ASSERT_EQ(bench.body->actorIDs.size(), 250u);
  EXPECT_EQ(bench.body->actorIDs[199], "id199");
  EXPECT_EQ(bench.body->actorIDs[200], "id200");
  EXPECT_EQ(bench.body->actorIDs[201], "-1");
  bench.body->actors.clear();
}

TEST(MBS_Actor, StepsTowardsTheGoal) {
  Bench bench;
  // 1 / 0.3: four steps of 0.25, the first taken with the goal
  std::unique_ptr<MBS_Actor> actor = bench.make(actorKeys("0.3"));
  ASSERT_EQ(actor->errorString, "");
  EXPECT_EQ(actor->stepCount, 4u);
  EXPECT_EQ(target(*actor), (std::vector<double>{0.25, 0, 0}));
  // The call that moves the target to 1.0 still returns false; true comes one call later.
  // Multiples of 0.25 are exact in binary, which allows comparing without a tolerance.
  for (double x : {0.5, 0.75, 1.0}) {
    EXPECT_FALSE(actor->isFinalStateReached());
    EXPECT_EQ(target(*actor), (std::vector<double>{x, 0, 0}));
  }
  EXPECT_TRUE(actor->isFinalStateReached());
  EXPECT_TRUE(actor->isFinalStateReached());

  // a new goal in the middle of a move starts from the intermediate target
  std::unique_ptr<IO_DataModelBlock> goal = block({{"TargetPointIRF", "1, 0, 0"}});
  std::unique_ptr<IO_DataModelBlock> back = block({{"TargetPointIRF", "0, 0, 0"}});
  actor->modifyModelElement(back.get());  // 1 -> 0: targets 0.75, 0.5, ...
  // modifyModelElement() has already taken the step to 0.75, so this call yields 0.5.
  EXPECT_FALSE(actor->isFinalStateReached());
  EXPECT_EQ(target(*actor), (std::vector<double>{0.5, 0, 0}));
  // The remaining distance 0.5 over 0.3 is 1.67, rounded up to two steps of 0.25.
  actor->modifyModelElement(goal.get());  // 0.5 -> 1: two steps
  EXPECT_EQ(actor->stepCount, 2u);
  EXPECT_EQ(target(*actor), (std::vector<double>{0.75, 0, 0}));

  // inactive: final at once and does not advance
  actor->active = false;
  EXPECT_TRUE(actor->isFinalStateReached());
  EXPECT_EQ(target(*actor), (std::vector<double>{0.75, 0, 0}));
  actor->active = true;
  // The step left over from before the pause is still there: 0.75 goes to 1.0.
  EXPECT_FALSE(actor->isFinalStateReached());
  EXPECT_EQ(target(*actor), (std::vector<double>{1.0, 0, 0}));
  bench.body->actors.clear();
}

TEST(MBS_Actor, TakesTheGoalInOneJumpWithoutStepping) {
  Bench bench;
  // absent, zero, negative maximum update; a goal within 1e-10 of the target
  for (const std::string& maxUpdate : {std::string(""), std::string("0"), std::string("-2")}) {
    std::unique_ptr<MBS_Actor> actor = bench.make(actorKeys(maxUpdate));
    ASSERT_EQ(actor->errorString, "") << maxUpdate;
    EXPECT_EQ(actor->stepCount, 0u);
    EXPECT_EQ(target(*actor), (std::vector<double>{1, 0, 0}));
    EXPECT_TRUE(actor->isFinalStateReached());
  }
  Keys near = actorKeys("0.3");
  // Entry 5 is the target point. Its distance of 1e-11 counts as no move, so even a positive
  // maximum update gives no steps.
  near[5].second = "1e-11, 0, 0";
  std::unique_ptr<MBS_Actor> actor = bench.make(near);
  EXPECT_EQ(actor->stepCount, 0u);
  EXPECT_TRUE(actor->isFinalStateReached());
  bench.body->actors.clear();
}

TEST(MBS_Actor, ModifyStopsAtTheFirstBadKey) {
  Bench bench;
  std::unique_ptr<MBS_Actor> actor = bench.make(actorKeys());
  actor->actingPointConverted = true;
  std::unique_ptr<IO_DataModelBlock> good = block({{"ScaleB", "7"}, {"ActingPointIRF", "1, 2, 3"}});
  actor->modifyModelElement(good.get());
  EXPECT_EQ(actor->scaleBMatrix.getValue(2, 2), 7.0);
  EXPECT_FALSE(actor->actingPointConverted);
  EXPECT_EQ(actor->actingPoint[2], 3.0);
  // the current target is not moved by a new acting point
  EXPECT_EQ(target(*actor), (std::vector<double>{1, 0, 0}));

  std::unique_ptr<IO_DataModelBlock> bad =
      block({{"ScaleA_t", "5"}, {"ScaleA_r", "x"}, {"ScaleB", "9"}});
  // Values read before the bad one are kept: ScaleA_t becomes 5, "x" fails as a number, and ScaleB
  // stays 7 instead of becoming 9.
  actor->modifyModelElement(bad.get());
  EXPECT_EQ(actor->scaleA_t, 5.0);
  EXPECT_EQ(actor->scaleA_r, 3.0);
  EXPECT_EQ(actor->scaleB, 7.0);
  EXPECT_NE(actor->errorString, "");
  actor->modifyModelElement(nullptr);
  bench.body->actors.clear();
}

TEST(MBS_Actor, WritesTheActingPointBack) {
  Bench bench;
  std::unique_ptr<MBS_Actor> actor = bench.make(actorKeys());
  MBS_ModelPhysicalDofVector q(bench.built.internal());
  // r and e point into q, so the later writes change the state that the actor reads.
  double* r = q.translationalViews[0]->data;
  double* e = q.rotationalViews[0]->data;
  r[0] = r[1] = r[2] = 0.0;
  e[0] = 1.0, e[1] = e[2] = e[3] = 0.0;
  actor->actingPoint[0] = 1.0, actor->actingPoint[1] = 2.0, actor->actingPoint[2] = 3.0;
  std::unique_ptr<IO_DataModelBlock> out = block({{"ActingPointIRF", "0, 0, 0"}});
  actor->getDataModelOfObject(&q, out.get());
  EXPECT_EQ(out->values[0], "1.000000, 2.000000, 3.000000");

  // a quarter turn about z and a shift: r + A u
  const double h = std::sqrt(0.5);
  // The parameters take half the angle: the cosine and sine of 45 degrees are both sqrt(0.5). The
  // point (1, 2, 3) turns into (-2, 1, 3), and adding r gives (-1.5, 0.5, 5).
  e[0] = h, e[3] = h;
  r[0] = 0.5, r[1] = -0.5, r[2] = 2.0;
  actor->getDataModelOfObject(&q, out.get());
  EXPECT_EQ(out->values[0], "-1.500000, 0.500000, 5.000000");

  // A block without "ActingPointIRF" is left as it was.
  std::unique_ptr<IO_DataModelBlock> other = block({{"TargetPointIRF", "4, 4, 4"}});
  actor->getDataModelOfObject(&q, other.get());
  EXPECT_EQ(other->values[0], "4, 4, 4");
  bench.body->actors.clear();
}
