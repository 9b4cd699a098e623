/*
 * Builds key/value blocks in memory, hands each to the constructor of a solver parameter class and
 * checks the members it fills. The constructor does the reading, so a test makes the block,
 * constructs the object and then compares. Reading errors collect in the block's errorString and
 * not in the parameter object, which is why tests look at both. Optional keys fall back to a
 * default, while missing required keys leave NaN and an error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IO_DataModelBlock.h"
#include "SOL_DynSolverHHTParameter.h"
#include "SOL_KinematicSolverNewtonParameter.h"
#include "SOL_SolverParameter.h"
#include "SOL_StaticEquilibriumSolverNewtonParameter.h"

// Keys, defaults and reading errors of the parameter objects of the Newton solvers.
namespace {

// Returns a block by value with the keys added in the order given. The tests keep it in a local
// variable, because the constructors take its address and the error texts are read from it
// afterwards.
IO_DataModelBlock block(const std::string& subName,
                        const std::vector<std::pair<std::string, std::string>>& keys) {
  IO_DataModelBlock b("Solver", "", "solver", "");
  b.setSubName(subName);
  for (const auto& key : keys) b.addKeyValue(key.first, key.second);
  return b;
}

}  // namespace

TEST(SOL_SolverParameter, StaticDefaultsOfAnEmptyBlock) {
  IO_DataModelBlock b = block("NEWTON", {});
  SOL_StaticEquilibriumSolverNewtonParameter p(&b);
  EXPECT_EQ(p.getClassName(), "SOL_Item");
  // Exact comparison is right here and below: a default and the literal come from the same decimal
  // number and round to the same double.
  EXPECT_EQ(p.solverMinTimeStep, 1e-14);
  EXPECT_EQ(p.solverMaxTimeStep, 1000.0);
  EXPECT_EQ(p.debugLevel, 0);
  EXPECT_EQ(p.debugTimeBegin, 0.0);
  EXPECT_EQ(p.debugTimeEnd, 0.0);
  EXPECT_EQ(p.staticTimeStep, 0.1);
  EXPECT_FALSE(p.useSVD);
  EXPECT_EQ(p.epsForNormOfForceResiduum, 1e-6);
  EXPECT_EQ(p.epsForNormOfConstraintResiduum, 1e-7);
  EXPECT_EQ(p.maxNumberOfIterations, 1000u);
  EXPECT_EQ(p.maxNumberOfStepSizeReductions, 100u);
  EXPECT_EQ(b.errorString, "");
}

TEST(SOL_SolverParameter, KeysAreReadWithoutRangeTests) {
  // Each value differs from the default of its member, so a key that was ignored would show. The
  // extreme ones, a tolerance of 1e-300, a negative debug begin and 0 iterations, must pass
  // without an error text.
  IO_DataModelBlock b = block("NEWTON", {{"SolverMinTimeStep", "1e-9"},
                                         {"SolverMaxTimeStep", "0.5"},
                                         {"DebugLevel", "3"},
                                         {"DebugTimeBegin", "-1.5"},
                                         {"DebugTimeEnd", "2"},
                                         {"EpsForNormOfForceResiduum", "1e-300"},
                                         {"EpsForNormOfConstraintResiduum", "1e-3"},
                                         {"MaxNumberOfIterations", "0"},
                                         {"MaxNumberOfStepSizeReductions", "7"}});
  SOL_StaticEquilibriumSolverNewtonParameter p(&b);
  EXPECT_EQ(b.errorString, "");
  EXPECT_EQ(p.solverMinTimeStep, 1e-9);
  // one key fills both members
  EXPECT_EQ(p.solverMaxTimeStep, 0.5);
  // Without the key the two members differ, 1000 for solverMaxTimeStep and 0.1 for staticTimeStep,
  // so 0.5 in both shows that the key overrides two separate defaults.
  EXPECT_EQ(p.staticTimeStep, 0.5);
  EXPECT_EQ(p.debugLevel, 3);
  EXPECT_EQ(p.debugTimeBegin, -1.5);
  EXPECT_EQ(p.debugTimeEnd, 2.0);
  EXPECT_EQ(p.epsForNormOfForceResiduum, 1e-300);
  EXPECT_EQ(p.epsForNormOfConstraintResiduum, 1e-3);
  EXPECT_EQ(p.maxNumberOfIterations, 0u);
  EXPECT_EQ(p.maxNumberOfStepSizeReductions, 7u);
}

TEST(SOL_SolverParameter, StepsAndTolerancesMustBePositiveAndFinite) {
  // the other required keys of each kind, valid
  const std::vector<std::pair<std::string, std::string>> hht = {
      {"Alpha", "-0.1"}, {"MaxNumberOfInnerIterations", "10, 4"}, {"GlobalErrorTolerance", "1e-7"}};
  // ScaleNormQDelta is 0 on purpose: a scale factor may be zero, and an error for it would break
  // the check below that the block holds a single error.
  const std::vector<std::pair<std::string, std::string>> kinematic = {
      {"EpsForNormOfPhysicalAndConstraintDOFs", "1e-8"},
      {"ScaleNormQDelta", "0"},
      {"ScaleNormC", "1"}};
  // The kind is the sub-name of the block and also picks the class to construct. "NEWTON" (static)
  // and "Newton" (kinematic) differ in letter case alone, so the spelling matters.
  const struct {
    const char* kind;
    const char* key;
  } keys[] = {{"HHT", "SolverMinTimeStep"},
              {"HHT", "SolverMaxTimeStep"},
              {"HHT", "GlobalErrorTolerance"},
              {"NEWTON", "SolverMaxTimeStep"},
              {"NEWTON", "EpsForNormOfForceResiduum"},
              {"NEWTON", "EpsForNormOfConstraintResiduum"},
              {"Newton", "EpsForNormOfPhysicalAndConstraintDOFs"}};
  // "1e-400" is below the smallest double and reads as 0
  for (const char* value : {"0", "-1e-3", "-0", "1e-400", "1e400"}) {
    // Five values times seven keys give 35 cases. "-0" belongs to them because it compares equal
    // to 0, so a test for a negative sign or for "less than 0" would not catch it.
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(k.kind) + " " + k.key + " = " + value);
      const std::string kind = k.kind;
      std::vector<std::pair<std::string, std::string>> pairs =
          kind == "HHT"      ? hht
          : kind == "Newton" ? kinematic
                             : std::vector<std::pair<std::string, std::string>>{};
      // A key that the base list already has gets its value replaced, and another key is appended,
      // so that no key stands twice in the block. GlobalErrorTolerance is replaced in the HHT
      // list, for example, while SolverMinTimeStep is added to it.
      bool replaced = false;
      for (auto& pair : pairs)
        if (pair.first == k.key) pair.second = value, replaced = true;
      if (!replaced) pairs.emplace_back(k.key, value);
      IO_DataModelBlock b = block(kind, pairs);
      // The object lives just for its own branch. What is checked is the text that its constructor
      // leaves in the block.
      if (kind == "HHT")
        SOL_DynSolverHHTParameter p(&b);
      else if (kind == "Newton")
        SOL_KinematicSolverNewtonParameter p(&b);
      else
        SOL_StaticEquilibriumSolverNewtonParameter p(&b);
      // an overflow is the reader's conversion error, once
      const std::string expected =
          std::string(value) == "1e400"
              ? std::string("ERROR: In definition of key <") + k.key + ">"
              : std::string("ERROR: Key <") + k.key +
                    "> must be a positive number! Please check your input file!\n";
      // Position 0 means that the error string begins with the expected text. For 1e400 this
      // compares the start of the message up to the key name, and for the other values the whole
      // sentence.
      EXPECT_EQ(b.errorString.find(expected), 0u) << b.errorString;
      // The search starts at index 1 to skip the "ERROR" at the front, so any hit would be a
      // second message.
      EXPECT_EQ(b.errorString.find("ERROR", 1), std::string::npos) << b.errorString;
    }
  }
}

TEST(SOL_SolverParameter, ModeSelectsSvdInAnyLetterCase) {
  // Words other than "svd" select the other mode without being looked at further: "lu", an empty
  // value and "svd " with a trailing blank all give false. The blank counts because the value is
  // compared in full length.
  const struct {
    const char* value;  // null: no key
    bool svd;
  } cases[] = {{"svd", true}, {"SVD", true}, {"Svd", true},   {"pardiso", false},
               {"lu", false}, {"", false},   {"svd ", false}, {nullptr, false}};
  for (const auto& c : cases) {
    // A null value leaves the key out, while "" adds the key with an empty value; these are two
    // different inputs with the same result.
    IO_DataModelBlock b = c.value ? block("NEWTON", {{"Mode", c.value}}) : block("NEWTON", {});
    SOL_StaticEquilibriumSolverNewtonParameter p(&b);
    EXPECT_EQ(p.useSVD, c.svd) << (c.value ? c.value : "(absent)");
  }
}

TEST(SOL_SolverParameter, KinematicKeys) {
  // "No" with a capital letter must be understood as false. The default is true, so the value has
  // to be read for the check on it to hold.
  IO_DataModelBlock b = block("Newton", {{"EpsForNormOfPhysicalAndConstraintDOFs", "1e-6"},
                                         {"ScaleNormQDelta", "2"},
                                         {"ScaleNormC", "0.5"},
                                         {"usePardisoScalingAndMatching", "No"}});
  SOL_KinematicSolverNewtonParameter p(&b);
  EXPECT_EQ(b.errorString, "");
  EXPECT_EQ(p.epsForNormOfPhysicalAndConstraintDOFs, 1e-6);
  EXPECT_EQ(p.scaleNormQDelta, 2.0);
  EXPECT_EQ(p.scaleNormC, 0.5);
  EXPECT_FALSE(p.usePardisoScalingAndMatching);
  EXPECT_EQ(p.solverMaxTimeStep, 1000.0);

  // the capitalised key is another key
  IO_DataModelBlock c = block("Newton", {{"UsePardisoScalingAndMatching", "no"}});
  // This block also lacks the three required keys and collects errors for them, which do not
  // matter here. The point is that the flag keeps its default of true, because key names are
  // compared with their letter case.
  SOL_KinematicSolverNewtonParameter q(&c);
  EXPECT_TRUE(q.usePardisoScalingAndMatching);
}

TEST(SOL_SolverParameter, MissingKinematicKeysLeaveNaNAndTheirTextsInOrder) {
  // One of the three required keys is given, so exactly two texts are expected, in the order in
  // which the constructor asks for the keys and not in the order of the block.
  IO_DataModelBlock b = block("Newton", {{"ScaleNormQDelta", "1"}});
  SOL_KinematicSolverNewtonParameter p(&b);
  EXPECT_EQ(
      b.errorString,
      "ERROR: Key <EpsForNormOfPhysicalAndConstraintDOFs> not found in read list of keys! Please "
      "check your input file!\n"
      "ERROR: Key <ScaleNormC> not found in read list of keys! Please check your input file!\n");
  // NaN is unequal to everything, itself included, so std::isnan is needed in place of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(p.epsForNormOfPhysicalAndConstraintDOFs));
  EXPECT_TRUE(std::isnan(p.scaleNormC));
  EXPECT_EQ(p.scaleNormQDelta, 1.0);
  // the parameter object reports nothing itself
  EXPECT_EQ(p.errorText, "");
}

TEST(SOL_SolverParameter, BadValuesLeaveTextsAndKeepDefaults) {
  IO_DataModelBlock b =
      block("NEWTON", {{"EpsForNormOfForceResiduum", "1.5,2"}, {"MaxNumberOfIterations", "-3"}});
  // The first value is a list where one number is expected, the second a negative count for an
  // unsigned member. Unlike a missing required key, an unreadable optional one leaves the default,
  // so the object holds usable numbers and the error shows in the block alone.
  SOL_StaticEquilibriumSolverNewtonParameter p(&b);
  EXPECT_NE(b.errorString.find("EpsForNormOfForceResiduum"), std::string::npos);
  EXPECT_NE(b.errorString.find("MaxNumberOfIterations"), std::string::npos);
  EXPECT_EQ(p.epsForNormOfForceResiduum, 1e-6);
  EXPECT_EQ(p.maxNumberOfIterations, 1000u);
}
