/*
 * Exercises force elements that get their force and torque vectors from a dynamic library named in
 * the input. A test writes parameter files into a temporary directory, extSubBlock puts the keys
 * into a block that carries this directory, and makeElement picks one of four classes for one or
 * two bodies and for body-fixed or space-fixed vectors. Constructing the element loads the library
 * and hands it the parameter file, and problems there end up in errorString. The tests then
 * evaluate the element through the bench and compare loads, result rows and Jacobians. Directory
 * and block are declared before the element and stay alive while it is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExpressionForceBench.h"
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed.h"
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed.h"
#include "MBS_SingleRiBo_ExtSub_BodyFixed.h"
#include "MBS_SingleRiBo_ExtSub_SpaceFixed.h"
#include "TV_TempDir.h"

using namespace expression_force_test;
using EP = MBS_EulerParameterForms;

namespace {

// the example plug-ins and their test variants
std::string plugin(const std::string& name) {
  return std::string(TV_PLUGIN_DIR) + "/lib" + name + ".so";
}

// Three force components followed by three torque components; the constant-load test repeats them
// as F and T, so both places have to agree.
const char* const constantParameters = "1 2 3 0.5 -1 2\n";
// k c L0, direction, torque axis
const char* const springParameters = "40 3 0.5 0.3 -0.6 0.7 0.2 0.5 -0.4\n";

// The two flags choose the class in makeElement and the matching BodyIDs and ForceDirectionType in
// extSubBlock, so class and keys cannot disagree.
struct Element {
  bool twoBodies, bodyFixed;
};

// A force block of the element's kind on body 1 (and 2), its directory dir.
std::unique_ptr<IO_DataModelBlock> extSubBlock(const Element& e, const std::string& dir,
                                               const Keys& keys) {
  std::unique_ptr<IO_DataModelBlock> block(new IO_DataModelBlock("Force", "60", "F", dir));
  block->setSubName("ExternalSubroutine");
  // A one-body element acts on body "1", index 0 in the model, so its row-body index is 0 and its
  // loads start at offset(0, 0).
  block->addKeyValue("BodyIDs", e.twoBodies ? "1, 2" : "1, 0");
  block->addKeyValue("ForceDirectionType", e.bodyFixed ? "BodyFixed" : "SpaceFixed");
  for (const auto& key : keys) block->addKeyValue(key.first, key.second);
  return block;
}

std::unique_ptr<MBS_Force> makeElement(const Element& e, IO_DataModelBlock* block,
                                       MBS_Model* model) {
  if (e.twoBodies && e.bodyFixed)
    return std::make_unique<MBS_RiBo_RiBo_ExtSub_BodyFixed>(block, model);
  if (e.twoBodies) return std::make_unique<MBS_RiBo_RiBo_ExtSub_SpaceFixed>(block, model);
  if (e.bodyFixed) return std::make_unique<MBS_SingleRiBo_ExtSub_BodyFixed>(block, model);
  return std::make_unique<MBS_SingleRiBo_ExtSub_SpaceFixed>(block, model);
}

// the point keys of both bodies
Keys pointKeys() {
  return {{"PointOfApplication_Body1", "1.2, 2.1, 3.3"},
          {"PointOfApplication_Body2", "-0.8, 0.4, 2.2"}};
}

// Appends the points behind the given keys, so the library path stays the first entry; the trace
// in the Jacobian test reads it from there.
Keys withPoints(Keys keys) {
  for (const auto& k : pointKeys()) keys.push_back(k);
  return keys;
}

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// the global moment of an Euler-parameter load Qe for unit e: 0.5 G(e) Qe
void momentOf(const double* e, const double* Qe, double* m) {
  // An Euler-parameter load of a moment m is Qe = 2 G^T m. For a unit e, G G^T is the identity, so
  // G Qe is 2 m and half of it is the moment. With an e that is not of unit length the result
  // would be scaled.
  EP::gTimes(e, Qe, m);
  for (int i = 0; i < 3; ++i) m[i] *= 0.5;
}

}  // namespace

// After a failed construction the element must hold no pieces at all, not even null slots. The
// text is compared in full, so the order of several messages counts as well.
TEST(MBS_ExtSubForces, ConstructionMessagesLeaveNothingLoaded) {
  ForceBench bench;
  tvtest::TempDir dir;
  dir.write("text.so", "not a library\n");
  dir.write("constant.par", constantParameters);
  const std::string d = dir.path;
  const std::string single = "ERROR in MBS_Single_RiBo_ExtSubForceObject: ";
  const std::string two = "ERROR in MBS_RiBo_RiBo_ExtSubForceObject: ";
  const std::string missingKey =
      "> not found in read list of keys! Please check your input file!\n";
  const std::string incomplete = plugin("tv_constant_force_incomplete");
  // parameter files the shipped plug-ins refuse
  const std::string constant = plugin("tv_constant_force");
  const std::string spring = plugin("tv_spring_damper");
  // The number in the message is the position of the first value that cannot be used. Four values
  // leave number 5 missing, and "nan" in third place is read but is not finite, so it is number 3.
  dir.write("cut.par", "1 2 3 0.5\n");
  dir.write("nan.par", "1 2 nan 0.5 -1 2\n");
  // 1e400 is beyond the range of a double, so the sixth value is refused as not finite.
  dir.write("huge.par", "1 2 3 0.5 -1 1e400\n");
  // Seven values are more than six but short of nine, so the spring library reports number 8 as
  // missing.
  dir.write("axis_cut.par", "40 3 0.5 0.3 -0.6 0.7 0.2\n");
  // A directory has a path that exists but yields no number, which gives a complaint about number
  // 1 and not about a file that was not found.
  std::filesystem::create_directory(dir.file("folder.par"));
  // Builds the text for an exception thrown while the library creates its instance: the element
  // catches it and quotes the library's own words. The spelling of the function name is part of
  // the expected text.
  const auto refusedBy = [&](const std::string& library, const std::string& file,
                             const std::string& what) {
    return single + "the dynamic library <" + library +
           "> threw an exception in <createExteralSubroutine>: the parameter file <" + d + "/" +
           file + "> does not hold " + what + "!\n";
  };
  const std::string six = "six finite numbers (number ";
  const std::string sixOrNine = "six or nine finite numbers (number ";
  struct Case {
    Element element;
    Keys keys;
    // The complete text, prefix or heading included, since the cases do not share one beginning.
    std::string message;
  };
  // A name ending in ".dll" is tried as "name.so" and then as "libname.so", giving two lines if
  // neither exists, while a ".so" name is tried as it stands. Independent problems add up: the
  // incomplete library also misses a derivative function once a measure is given, and an absent
  // Path2Dll is reported together with a malformed point. "DX1" draws no message, so measure names
  // are matched here without regard to case.
  const std::vector<Case> cases = {
      {{false, true},
       withPoints({{"Path2Dll", constant}, {"Path2Par", "cut.par"}}),
       refusedBy(constant, "cut.par", six + "5)")},
      {{false, true},
       withPoints({{"Path2Dll", constant}, {"Path2Par", "nan.par"}}),
       refusedBy(constant, "nan.par", six + "3)")},
      {{false, true},
       withPoints({{"Path2Dll", constant}, {"Path2Par", "huge.par"}}),
       refusedBy(constant, "huge.par", six + "6)")},
      {{false, true},
       withPoints({{"Path2Dll", constant}, {"Path2Par", "folder.par"}}),
       refusedBy(constant, "folder.par", six + "1)")},
      {{false, true},
       withPoints({{"Path2Dll", spring}, {"Path2Par", "cut.par"}}),
       refusedBy(spring, "cut.par", sixOrNine + "5)")},
      {{false, true},
       withPoints({{"Path2Dll", spring}, {"Path2Par", "axis_cut.par"}}),
       refusedBy(spring, "axis_cut.par", sixOrNine + "8)")},
      {{false, true},
       withPoints({{"Path2Dll", spring}, {"Path2Par", "nan.par"}}),
       refusedBy(spring, "nan.par", sixOrNine + "3)")},
      {{false, true},
       withPoints({{"Path2Dll", spring}}),
       single + "the dynamic library <" + spring +
           "> threw an exception in <createExteralSubroutine>: cannot open the parameter file "
           "<>!\n"},
      // a relative name resolves against the block's directory
      {{false, true},
       withPoints({{"Path2Dll", "nothing.so"}}),
       "File " + d + "/nothing.so not found.\n" + single + "path to dll does not exist!"},
      {{true, false},
       withPoints({{"Path2Dll", "nothing.dll"}}),
       "File " + d + "/nothing.so not found.\nFile " + d + "/libnothing.so not found.\n" + two +
           "path to dll does not exist!"},
      {{false, false},
       withPoints({{"Path2Dll", d}}),
       single + "path to dll <" + d + "> is not a regular file!\n"},
      {{true, true},
       withPoints({{"Path2Dll", "text.so"}}),
       "ERROR: Could not load the dynamic library <" + d + "/text.so> (" + d +
           "/text.so: file too short)!\n"},
      // every entry point the element calls is required; without measures no derivative
      {{false, true},
       withPoints({{"Path2Dll", incomplete}}),
       single + "the dynamic library <" + incomplete +
           "> does not export <get3x1ForceAndTorqueVector4ResultFile>!\n"},
      {{false, false},
       withPoints({{"Path2Dll", incomplete}, {"Measure_0", "dx1"}}),
       single + "the dynamic library <" + incomplete +
           "> does not export <get3x1ForceAndTorqueVector4ResultFile>!\n" + single +
           "the dynamic library <" + incomplete +
           "> does not export <get3x1TorqueDerivative> or <get3x1TorqueDerivative_Body1>!\n"},
      {{true, false},
       withPoints({{"Path2Dll", incomplete}, {"Measure_0", "dx1"}}),
       two + "the dynamic library <" + incomplete +
           "> does not export <get3x1ForceAndTorqueVector4ResultFile>!\n" + two +
           "the dynamic library <" + incomplete + "> does not export <get3x1TorqueDerivative>!\n"},
      {{false, true},
       withPoints({{"Path2Dll", plugin("tv_constant_force")}, {"Path2Par", "none.par"}}),
       "File " + d + "/none.par not found.\n" + single +
           "path to force parameter file does not exist!"},
      // a measure that is not found is refused, also after a gap in the keys
      {{true, true},
       withPoints({{"Path2Dll", plugin("tv_spring_damper")},
                   {"Measure_0", "DX1"},
                   {"Measure_1", "nothing"},
                   {"Measure_3", "alsoNothing"}}),
       two + "key <Measure_1> <nothing> names no measure!\n"},
      {{false, true},
       {{"Path2Dll", plugin("tv_constant_force")}},
       heading + std::string("ERROR: Key <PointOfApplication_Body1") + missingKey},
      {{true, false},
       {{"PointOfApplication_Body1", "0, 0, 0"}, {"PointOfApplication_Body2", "1, 0"}},
       heading + std::string("ERROR: Key <Path2Dll") + missingKey +
           "ERROR: In definition of key <PointOfApplication_Body2>: \nWrong number of arguments in "
           "(3 double parameters required)!\nPlease check <1, 0> for typos! Delimiter: <, >\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto block = extSubBlock(c.element, d, c.keys);
    std::unique_ptr<MBS_Force> element = makeElement(c.element, block.get(), bench.model);
    EXPECT_EQ(element->errorString, c.message);
    EXPECT_TRUE(element->Qe_qPieces.empty());
    EXPECT_TRUE(element->Qe_qdPieces.empty());
  }
}

// Checks which bodies have pieces, depending on the measures handed to the library, and in which
// order the slots are laid out.
TEST(MBS_ExtSubForces, PiecesExistForTheBodiesTheForceDependsOn) {
  ForceBench bench;
  tvtest::TempDir dir;
  dir.write("spring.par", springParameters);
  // "name.dll" stands for "libname.so" beside it
  const std::string dll = std::string(TV_PLUGIN_DIR) + "/tv_spring_damper.dll";
  struct Case {
    Element element;
    Keys measures;
    unsigned count;
    // per model body: Qe_q and Qe_qd entries present, row-body list
    std::vector<bool> q, qd;
  };
  // In the second case d13 brings in bodies 1 and 3 and vz2 body 2, so the three dQ/dq slots are
  // filled, but just vz2 gives a dQ/dqd piece. The acceleration measure ax2 is counted and adds no
  // piece. Measure_3 is absent, so Measure_4 with its unknown name is neither counted nor refused.
  const std::vector<Case> cases = {
      {{false, true}, {}, 0, {true, false, false}, {false, false, false}},
      // keys after a gap are not read
      {{false, false},
       {{"Measure_0", "d13"}, {"Measure_1", "vz2"}, {"Measure_2", "ax2"}, {"Measure_4", "none"}},
       3,
       {true, true, true},
       {false, true, false}},
      {{true, true},
       {},
       0,
       {true, true, true, true, false, false},
       {false, false, false, false, false, false}},
      {{true, false},
       {{"Measure_0", "vx3"}},
       1,
       {true, true, true, true, true, true},
       {false, false, false, false, true, true}},
  };
  for (const Case& c : cases) {
    Keys keys = withPoints({{"Path2Dll", dll}, {"Path2Par", "spring.par"}});
    for (const auto& m : c.measures) keys.push_back(m);
    auto block = extSubBlock(c.element, dir.path, keys);
    std::unique_ptr<MBS_Force> element = makeElement(c.element, block.get(), bench.model);
    ASSERT_EQ(element->errorString, "");
    EXPECT_EQ(element->numOfMeasures, c.count);
    ASSERT_EQ(element->Qe_qPieces.size(), c.q.size());
    ASSERT_EQ(element->Qe_qdPieces.size(), c.qd.size());
    for (std::size_t k = 0; k < c.q.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(element->Qe_qPieces[k] != nullptr, c.q[k]);
      EXPECT_EQ(element->Qe_qdPieces[k] != nullptr, c.qd[k]);
      const unsigned rows = c.element.twoBodies ? 2 : 1;
      // For two bodies slot 3 has column body 3 / 2 = 1 and row body 3 % 2 = 1; for one body the
      // slot number is the column body.
      EXPECT_EQ(element->columnBodyIndices[k], k / rows);
      EXPECT_EQ(element->rowBodyIndices[k], rows == 2 ? k % 2 : 0u);
    }
  }
  // the class names of the pieces
  auto block = extSubBlock(
      {true, true}, dir.path,
      withPoints({{"Path2Dll", dll}, {"Path2Par", "spring.par"}, {"Measure_0", "vz2"}}));
  MBS_RiBo_RiBo_ExtSub_BodyFixed force(block.get(), bench.model);
  EXPECT_EQ(force.Qe_qPieces[2]->getClassName(), "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_1x");
  EXPECT_EQ(force.Qe_qPieces[3]->getClassName(), "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x");
  EXPECT_EQ(force.Qe_qdPieces[2]->getClassName(), "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_1x");
  EXPECT_EQ(force.Qe_qdPieces[3]->getClassName(), "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_2x");
}

// Rebuilds the generalized force of a constant load from the state: rotated vectors, lever arms
// and the moment recovered from the Euler-parameter rows.
TEST(MBS_ExtSubForces, GeneralizedForcesAndResultRowsOfAConstantLoad) {
  ForceBench bench;
  bench.setRandomState(5);
  tvtest::TempDir dir;
  dir.write("constant.par", constantParameters);
  const double F[3] = {1.0, 2.0, 3.0}, T[3] = {0.5, -1.0, 2.0};
  struct Case {
    Element element;
    std::string library;
    // body 2's vectors: scale times body 1's
    double body2;
  };
  // For one body the factor is not used. With the first library body 2 gets the plain reaction;
  // with the second it gets half of it, so the force in the given axes is (-0.5, -1, -1.5) for F =
  // (1, 2, 3).
  const std::vector<Case> cases = {
      {{false, false}, "tv_constant_force", 0.0},
      {{false, true}, "tv_constant_force", 0.0},
      {{true, false}, "tv_constant_force", -1.0},
      {{true, true}, "tv_constant_force", -1.0},
      {{true, false}, "tv_constant_force_bodies", -0.5},
      {{true, true}, "tv_constant_force_bodies", -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library + (c.element.bodyFixed ? " BodyFixed" : " SpaceFixed") +
                 (c.element.twoBodies ? " two bodies" : " one body"));
    auto block =
        extSubBlock(c.element, dir.path,
                    withPoints({{"Path2Dll", plugin(c.library)}, {"Path2Par", "constant.par"}}));
    std::unique_ptr<MBS_Force> element = makeElement(c.element, block.get(), bench.model);
    ASSERT_EQ(element->errorString, "");
    const std::vector<double> Q = bench.generalizedForce(element.get());

    // per body: the global force and its moment about the reference point
    const unsigned bodies = c.element.twoBodies ? 2 : 1;
    // The points start at zero because a one-body element leaves point[1] unset, and its result
    // row is expected to show zeros there.
    double A1[9], point[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    EP::rotationMatrix(bench.q.rotationalViews[0]->data, A1);
    for (unsigned b = 0; b < bodies; ++b) {
      const double s = b == 0 ? 1.0 : c.body2;
      const double* e = bench.q.rotationalViews[b]->data;
      double u[3], Au[3], A[9], f[3], tau[3], lever[3];
      if (c.element.twoBodies) {
        auto* two = static_cast<MBS_RiBo_RiBo_ExtSubForceObject*>(element.get());
        for (int i = 0; i < 3; ++i)
          u[i] = (b == 0 ? two->localPointBody1 : two->localPointBody2).data[i];
      } else {
        auto* one = static_cast<MBS_Single_RiBo_ExtSubForceObject*>(element.get());
        for (int i = 0; i < 3; ++i) u[i] = one->localPointBody1.data[i];
      }
      // Two rotations are at work: the body's own matrix A turns its lever arm, while a body-fixed
      // load is turned by A1 for both bodies.
      EP::rotationMatrix(e, A);
      for (int i = 0; i < 3; ++i) {
        Au[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
        point[b][i] = bench.q.translationalViews[b]->data[i] + Au[i];
        // body-fixed vectors are in body-1 axes, also those of body 2
        f[i] =
            s * (c.element.bodyFixed ? A1[i] * F[0] + A1[i + 3] * F[1] + A1[i + 6] * F[2] : F[i]);
        tau[i] =
            s * (c.element.bodyFixed ? A1[i] * T[0] + A1[i + 3] * T[1] + A1[i + 6] * T[2] : T[i]);
      }
      cross(Au, f, lever);
      double moment[3];
      // The Euler-parameter rows combine torque and lever-arm moment, so they are turned back into
      // one global moment and compared with the sum of both.
      momentOf(e, &Q[bench.offset(b, 1)], moment);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Q[bench.offset(b, 0) + i], f[i], 1e-13);
        EXPECT_NEAR(moment[i], tau[i] + lever[i], 1e-12);
      }
    }
    for (unsigned b = bodies; b < 3; ++b)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Q[bench.offset(b, 0) + i], 0.0);

    // the result row: points, the plug-in's result vectors, reference points; unused rows zero
    std::vector<MBM_DenseStandAloneVector> v(8, MBM_DenseStandAloneVector(3, 7.0));
    element->getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2],
                             &v[3], &v[4], &v[5], &v[6], &v[7]);
    for (unsigned b = 0; b < 2; ++b) {
      const double sign = b == 0 ? 1.0 : -1.0;
      const bool used = b < bodies;
      const double* r = bench.q.translationalViews[b]->data;
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[4 * b].data[i], point[b][i], 1e-14);
        // The row shows F and T as the library reports them: not rotated to global axes for
        // body-fixed vectors, without the lever-arm moment, and with a plain change of sign for
        // body 2 even where the load applied there is only half as large.
        EXPECT_EQ(v[4 * b + 1].data[i], used ? sign * F[i] : 0.0);
        EXPECT_EQ(v[4 * b + 2].data[i], used ? r[i] : 0.0);
        EXPECT_EQ(v[4 * b + 3].data[i], used ? sign * T[i] : 0.0);
      }
    }
  }
}

// The pieces are checked with measures in play, so the columns of body 3, on which no load acts,
// are covered too through d13.
TEST(MBS_ExtSubForces, EveryPieceMatchesCentralDifferences) {
  ForceBench bench;
  tvtest::TempDir dir;
  dir.write("spring.par", springParameters);
  dir.write("constant.par", constantParameters);
  // d13: positions of bodies 1 and 3, vz2: velocity of body 2
  const Keys spring = withPoints({{"Path2Dll", plugin("tv_spring_damper")},
                                  {"Path2Par", "spring.par"},
                                  {"Measure_0", "d13"},
                                  {"Measure_1", "vz2"}});
  const Keys bodies = withPoints({{"Path2Dll", plugin("tv_constant_force_bodies")},
                                  {"Path2Par", "constant.par"},
                                  {"Measure_0", "d13"}});
  struct Case {
    Element element;
    const Keys* keys;
  };
  const std::vector<Case> cases = {
      {{false, true}, &spring}, {{false, false}, &spring}, {{true, true}, &spring},
      {{true, false}, &spring}, {{true, true}, &bodies},   {{true, false}, &bodies},
  };
  const unsigned n = bench.dofs();
  for (const Case& c : cases) {
    auto block = extSubBlock(c.element, dir.path, *c.keys);
    std::unique_ptr<MBS_Force> element = makeElement(c.element, block.get(), bench.model);
    ASSERT_EQ(element->errorString, "");
    for (unsigned seed : {3u, 17u}) {
      // Entry 0 of the keys is the library path, which tells the cases of one class apart.
      SCOPED_TRACE(element->getClassName() + " " + (*c.keys)[0].second + " seed " +
                   std::to_string(seed));
      bench.setRandomState(seed);
      for (bool velocity : {false, true}) {
        const std::vector<double> analytic = bench.assembledJacobian(element.get(), velocity);
        const std::vector<double> numeric = bench.numericJacobian(element.get(), velocity);
        EXPECT_TRUE(tvtest::compareJacobian(analytic, numeric, n, n, 1e-6, 1e-7))
            << (velocity ? "dQ/dqd" : "dQ/dq");
      }
    }
  }
}

// Three elements share one library but have different parameters. They are built before the first
// evaluation, so parameters kept once per library would show up as one element giving the load of
// another.
TEST(MBS_ExtSubForces, ElementsOnOneLibraryKeepTheirOwnInstances) {
  ForceBench bench;
  tvtest::TempDir dir;
  dir.write("a.par", "1 0 0 0 0 0\n");
  dir.write("b.par", "0 5 0 0 0 0\n");
  const Element element = {false, false};
  auto blockA =
      extSubBlock(element, dir.path,
                  withPoints({{"Path2Dll", plugin("tv_constant_force")}, {"Path2Par", "a.par"}}));
  auto blockB =
      extSubBlock(element, dir.path,
                  withPoints({{"Path2Dll", plugin("tv_constant_force")}, {"Path2Par", "b.par"}}));
  // without "Path2Par" the plug-in receives an empty text and loads nothing
  auto blockC =
      extSubBlock(element, dir.path, withPoints({{"Path2Dll", plugin("tv_constant_force")}}));
  MBS_SingleRiBo_ExtSub_SpaceFixed a(blockA.get(), bench.model);
  MBS_SingleRiBo_ExtSub_SpaceFixed b(blockB.get(), bench.model);
  MBS_SingleRiBo_ExtSub_SpaceFixed none(blockC.get(), bench.model);
  // The joined text is empty exactly when none of the three elements reported an error.
  ASSERT_EQ(a.errorString + b.errorString + none.errorString, "");
  EXPECT_NE(a.subroutineId, b.subroutineId);
  EXPECT_EQ(none.path2Par, "");
  for (double value : bench.generalizedForce(&none)) EXPECT_EQ(value, 0.0);
  const std::vector<double> Qa = bench.generalizedForce(&a);
  const std::vector<double> Qb = bench.generalizedForce(&b);
  for (int i = 0; i < 3; ++i) {
    // The vectors are space-fixed and reach the translational rows without rotation, so the values
    // from the files are compared exactly: (1, 0, 0) for a and (0, 5, 0) for b.
    EXPECT_EQ(Qa[bench.offset(0, 0) + i], i == 0 ? 1.0 : 0.0);
    EXPECT_EQ(Qb[bench.offset(0, 0) + i], i == 1 ? 5.0 : 0.0);
  }
}
