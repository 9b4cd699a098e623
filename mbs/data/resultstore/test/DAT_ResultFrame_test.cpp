/*
 * Checks the layout, the frame estimate and the copying by identifier of DAT_ResultFrame on small
 * data models built in memory. A test lists its blocks as BlockSpec entries, makeDataModel adds
 * them to a data model in that order, and the frame built from it is compared with numbers worked
 * out by hand. The simulation block is passed as null throughout, so the frame has to find the
 * first "Simulation" block of the model itself.
 */
#include "DAT_ResultFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"

namespace {

// One block to build. The uuid is the identifier under which the frame lists the block's section,
// and the order of the specs fixes the order of sections of the same kind. The texts are held as
// bare pointers, so they must outlive the spec, as string literals do.
struct BlockSpec {
  const char* type;
  const char* subName;
  const char* uuid;
  std::vector<std::pair<const char*, const char*>> keys;
};

std::unique_ptr<IO_DataModel> makeDataModel(const std::vector<BlockSpec>& specs) {
  std::unique_ptr<IO_DataModel> dataModel(new IO_DataModel("m", ""));
  for (const BlockSpec& spec : specs) {
    IO_DataModelBlock* block = new IO_DataModelBlock(spec.type, spec.uuid, "", "");
    block->setSubName(spec.subName);
    for (const auto& key : spec.keys) block->addKeyValue(key.first, key.second);
    dataModel->addBlock(block);
  }
  return dataModel;
}

// two rigid bodies, a flexible one with 10 modes, a generic lock of three rows, a gear, two
// measures, gravity and one other force
std::vector<BlockSpec> mixedModel(bool writeKeys) {
  std::vector<BlockSpec> specs = {
      {"Body", "Rigid_EulerParameter_PAI", "b1", {}},
      {"Body", "Rigid_EulerParameter_PAI", "b2", {}},
      {"Body", "MBS_FlexBody_Full", "b3", {{"NumModes", "10"}}},
      {"Constraint",
       "Generic",
       "c1",
       {{"dxFixed", "yes"}, {"axFixed", "no"}, {"dyFixed", "YES"}, {"dzFixed", "yes"}}},
      {"Constraint", "Gear", "c2", {}},
      {"Measure", "Angle", "m1", {}},
      {"Measure", "Angle", "m2", {}},
      {"Force", "Gravity", "f1", {}},
      {"Force", "Spring", "f2", {}},
      {"Simulation", "Dynamic", "", {{"SimulationTimeEnd", "2.5"}, {"OutputTimeStepSize", "0.5"}}},
  };
  // The keys go to the last spec, so the "Simulation" block has to stay at the end of the list.
  if (writeKeys) {
    specs.back().keys.push_back({"WriteMeasureResultFile", "yes"});
    specs.back().keys.push_back({"WriteForceResultFile", "yes"});
  }
  return specs;
}

TEST(DAT_ResultFrame, LaysOutEverySection) {
  std::unique_ptr<IO_DataModel> dataModel = makeDataModel(mixedModel(true));
  DAT_ResultFrame frame(dataModel.get(), nullptr);
  // Seven coordinates for each of the three bodies plus the 10 modes of b3: 7 + 7 + 17 = 31.
  EXPECT_EQ(frame.numOfPhysicalDof, 31u);
  // Three rows from the lock, where "YES" counts like "yes" and axFixed "no" adds nothing, one row
  // for each of the three bodies and one for the gear: 3 + 3 + 1 = 7.
  EXPECT_EQ(frame.numOfConstraintDof, 7u);
  // Time takes slot 0, then q, qd and qdd take 31 values each: 1, 32, 63, and lambda starts at 94.
  EXPECT_EQ(frame.offsetOfQ, 1u);
  EXPECT_EQ(frame.offsetOfQd, 32u);
  EXPECT_EQ(frame.offsetOfQdd, 63u);
  EXPECT_EQ(frame.offsetOfLambda, 94u);
  // Lambda ends at 94 + 7 = 101, where the bodies start. The flexible body holds 12 + 10 = 22
  // values, so the measures follow at 125 + 22 = 147.
  EXPECT_EQ(frame.vecOfBodyStateOffsets, (std::vector<uint32_t>{101, 113, 125}));
  EXPECT_EQ(frame.vecOfBodyStateCounts, (std::vector<uint32_t>{12, 12, 22}));
  EXPECT_EQ(frame.vecOfMeasureOffsets, (std::vector<uint32_t>{147, 148}));
  EXPECT_EQ(frame.vecOfConstraintForceOffsets, (std::vector<uint32_t>{149, 185}));
  // The last section is the spring force: it starts after the second constraint at 185 + 36 = 221
  // and its 24 values end the frame at 245.
  EXPECT_EQ(frame.vecOfDataOffsets.back(), 221u);
  EXPECT_EQ(frame.vecOfDataCounts.back(), 24u);
  EXPECT_EQ(frame.getNumberOfDataPerTimeFrame(), 245u);
  EXPECT_EQ(frame.numOfBodyStateData, 46u);
  EXPECT_EQ(frame.numOfConstraintForceData, 72u);
  // 2.5 / 0.5 gives five output steps, and the start time adds one frame.
  EXPECT_EQ(frame.getApproxNumberOfTimeFrames(), 6u);
  EXPECT_EQ(frame.pointer2Lambda, frame.frameData + 94);
  EXPECT_EQ(frame.vecOfBodyStates[2], frame.frameData + 125);
  EXPECT_EQ(frame.vecOfMeasures[1], frame.frameData + 148);
  EXPECT_EQ(frame.vecOfConstraintForces[1], frame.frameData + 185);
  // Measures come before constraints whatever the block order in the model, and the gravity force
  // f1 has no entry because it gets no section.
  EXPECT_EQ(frame.vecOfDataIDs,
            (std::vector<std::string>{"", "b1", "b2", "b3", "m1", "m2", "c1", "c2", "f2"}));

  // without the write keys: no measure and no applied-force sections
  std::unique_ptr<IO_DataModel> plain = makeDataModel(mixedModel(false));
  DAT_ResultFrame small(plain.get(), nullptr);
  EXPECT_FALSE(small.containsMeasures());
  EXPECT_FALSE(small.containsAppliedForces());
  EXPECT_TRUE(small.containsStates());
  EXPECT_TRUE(small.containsConstraintForces());
  // With no measures the first constraint moves up to 147, where m1 stood before; the total drops
  // by 2 measure values and 24 force values, 245 - 26 = 219.
  EXPECT_EQ(small.vecOfConstraintForceOffsets.front(), 147u);
  EXPECT_EQ(small.getNumberOfDataPerTimeFrame(), 219u);
}

TEST(DAT_ResultFrame, ModeCountsOfTheBuiltModelOverTheKey) {
  std::vector<BlockSpec> specs = {{"Body", "MBS_FlexBody_Full", "b1", {}},
                                  {"Body", "MBS_FlexBody_Full", "b2", {{"NumModes", "3"}}},
                                  {"Constraint", "Other", "c1", {}},
                                  {"Simulation", "Static", "", {}}};
  std::unique_ptr<IO_DataModel> dataModel = makeDataModel(specs);
  DAT_ResultFrame fromKeys(dataModel.get(), nullptr);
  EXPECT_EQ(fromKeys.numOfPhysicalDof, 7u + 10u);
  // b1 has no "NumModes" and counts as having 0 modes, so it keeps the 12 values of a rigid body;
  // b2 gets 12 + 3 = 15.
  EXPECT_EQ(fromKeys.vecOfBodyStateCounts, (std::vector<uint32_t>{12, 15}));
  // an unknown constraint kind adds no row but keeps its force entry
  EXPECT_EQ(fromKeys.numOfConstraintDof, 2u);
  EXPECT_EQ(fromKeys.numOfConstraintForceData, 36u);
  EXPECT_EQ(fromKeys.getApproxNumberOfTimeFrames(), 1000u);

  // The list has an entry for both bodies, so the 2 replaces the 3 from the key of b2 and the 4
  // fills in for the missing key of b1.
  const std::vector<uint32_t> modes = {4, 2};
  DAT_ResultFrame fromModel(dataModel.get(), nullptr, &modes);
  EXPECT_EQ(fromModel.numOfPhysicalDof, 7u + 4u + 7u + 2u);
  EXPECT_EQ(fromModel.vecOfBodyStateCounts, (std::vector<uint32_t>{16, 14}));
  EXPECT_EQ(fromModel.numOfBodyStateData, 30u);
}

// The estimate is the quotient of end time and step, cut to a whole number, plus one: 0.3 / 0.1 is
// cut to 2 and gives 3. The default of 1000 stands for a "Static" simulation, a missing, zero or
// negative step, and a quotient too large for a double, as 1e300 / 1e-300.
TEST(DAT_ResultFrame, EstimatesTheNumberOfFrames) {
  struct Case {
    const char* subName;
    std::vector<std::pair<const char*, const char*>> keys;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"Dynamic", {{"SimulationTimeEnd", "2.5"}, {"OutputTimeStepSize", "0.5"}}, 6},
      // 0.3 / 0.1 lies just below 3
      {"Dynamic", {{"SimulationTimeEnd", "0.3"}, {"OutputTimeStepSize", "0.1"}}, 3},
      {"Static", {{"SimulationTimeEnd", "2.5"}, {"OutputTimeStepSize", "0.5"}}, 1000},
      {"Dynamic", {{"SimulationTimeEnd", "2.5"}}, 1000},
      {"Dynamic", {{"SimulationTimeEnd", "2.5"}, {"OutputTimeStepSize", "0"}}, 1000},
      {"Dynamic", {{"SimulationTimeEnd", "2.5"}, {"OutputTimeStepSize", "-0.5"}}, 1000},
      {"Dynamic", {{"SimulationTimeEnd", "1e300"}, {"OutputTimeStepSize", "1e-300"}}, 1000},
  };
  for (const Case& c : cases) {
    std::unique_ptr<IO_DataModel> dataModel = makeDataModel(
        {{"Body", "Rigid_EulerParameter_PAI", "b", {}}, {"Simulation", c.subName, "", c.keys}});
    DAT_ResultFrame frame(dataModel.get(), nullptr);
    EXPECT_EQ(frame.getApproxNumberOfTimeFrames(), c.expected) << c.subName;
  }
  // an error text already on the block keeps the default
  std::unique_ptr<IO_DataModel> dataModel =
      makeDataModel({{"Simulation",
                      "Dynamic",
                      "",
                      {{"SimulationTimeEnd", "2.5"}, {"OutputTimeStepSize", "0.5"}}}});
  // The same two keys give 6 on a block without an error text, so the 1000 is due to the text set
  // here.
  dataModel->getFirstBlockOfType("Simulation")->errorString = "ERROR: earlier\n";
  EXPECT_EQ(DAT_ResultFrame(dataModel.get(), nullptr).getApproxNumberOfTimeFrames(), 1000u);
}

TEST(DAT_ResultFrame, CopiesByIdentifierFirstMatchWins) {
  std::unique_ptr<IO_DataModel> dataModel =
      makeDataModel({{"Body", "Rigid_EulerParameter_PAI", "1", {}},
                     {"Constraint", "Gear", "1", {}},
                     {"Force", "gravity", "f", {}},
                     {"Simulation", "Static", "", {{"WriteForceResultFile", "yes"}}}});
  DAT_ResultFrame frame(dataModel.get(), nullptr);
  // a force whose sub-name differs from "Gravity" in letter case takes a section
  EXPECT_EQ(frame.vecOfDataIDs, (std::vector<std::string>{"", "1", "1", "f"}));
  std::vector<double> body(12);
  // The values 1 to 12 all differ, so a shifted copy would show.
  for (int i = 0; i < 12; ++i) body[i] = i + 1.0;
  frame.setDataUsingID("1", body.data());
  frame.setTime(4.25);
  // Sized for the 36 values of the constraint that shares the identifier "1": a copy from the
  // wrong section would then change out[12] instead of running past the buffer.
  std::vector<double> out(36, -1.0);
  frame.getDataUsingID("1", out.data());
  EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 12), body);
  EXPECT_EQ(out[12], -1.0);
  double t = 0.0;
  frame.getDataUsingID("", &t);
  EXPECT_EQ(t, 4.25);
  frame.getDataUsingID("unknown", out.data());
  EXPECT_EQ(out[12], -1.0);
}

// A body alone gives no layout: without a "Simulation" block there is no array and no identifier,
// so a lookup of "b" leaves the caller's value as it was. setTime and getTime must not be called
// on such a frame, since they access frameData directly.
TEST(DAT_ResultFrame, NoSimulationBlockGivesAnEmptyFrame) {
  std::unique_ptr<IO_DataModel> dataModel =
      makeDataModel({{"Body", "Rigid_EulerParameter_PAI", "b", {}}});
  DAT_ResultFrame frame(dataModel.get(), nullptr);
  EXPECT_EQ(frame.frameData, nullptr);
  EXPECT_EQ(frame.getNumberOfDataPerTimeFrame(), 0u);
  EXPECT_TRUE(frame.vecOfDataIDs.empty());
  double value = 1.0;
  frame.getDataUsingID("b", &value);
  EXPECT_EQ(value, 1.0);
}

}  // namespace
