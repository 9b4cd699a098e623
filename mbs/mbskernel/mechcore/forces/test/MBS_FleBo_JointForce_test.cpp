/*
 * Exercises the joint force of a flexible body from input text to result file. Helpers write a
 * small set of contact data and a two-mode beam to test directories, assemble model text that
 * points at them, and JointBench builds the model and hands out the force object. The tests share
 * the same two slave points and, where contact is wanted, the modal state eta = (1, 0.3), which
 * closes both, so numbers worked out for one test hold in the others. Pressures, stresses and
 * result rows reflect the calculator's last evaluation, so a test has to evaluate the force before
 * it inspects or writes them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CC_ModalForceCalculator.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_FleBo_JointForce.h"
#include "MBS_FleBo_JointForce_Qe_q.h"
#include "MBS_ForceTestBench.h"
#include "MBS_NumJacPhysDof_SiBo_Force.h"
#include "MBS_ResultFileManager.h"
#include "MBS_ResultFileWriter.h"
#include "TV_BeamMtx.h"
#include "TV_FiniteDifference.h"

using force_test::bodyBlock;
using force_test::forceBlock;

namespace {

// Text of a full matrix: a line with the two sizes, then the values in row order. With 17
// significant digits a double survives the trip through text unchanged, so expected values
// computed from S are not spoiled by rounding in the files.
std::string dense(unsigned rows, unsigned cols, const std::vector<double>& rowMajor) {
  std::ostringstream s;
  s.precision(17);
  s << rows << " " << cols << "\n";
  for (double v : rowMajor) s << v << " ";
  return s.str() + "\n";
}

// Text of a sparse unit matrix: rows, columns and number of entries, then one "row column value"
// line per entry, counted from 1. For n = 2 this gives "2 2 2", "1 1 1", "2 2 1".
std::string identity(unsigned n) {
  std::string s = std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n) + "\n";
  for (unsigned i = 1; i <= n; ++i) s += std::to_string(i) + " " + std::to_string(i) + " 1\n";
  return s;
}

// Two slave points, two modes: local relative displacements S (6 x 2, row-major, t1 t2 n per
// point) and, with Q = A = I and no master side, P = Phi_S^T = -S^T.
const std::vector<double> S = {0.01, 0.002, -0.004, 0.003, -0.05, 0.01,
                               0.03, -0.01, 0.002,  0.001, -0.02, -0.03};
// The same two numbers are typed as text into the .gap0 file below; change both together, since
// the expected gaps are computed from this array. Both are positive, so the joint is open when the
// modal coordinates are zero.
const double gap0[2] = {0.0005, 0.0002};

// folder/ContactData/joint.* of the two points with modes mode columns (the first columns of
// S); returns folder/joint
std::string writeJoint(const MBS_TestDir& dir, unsigned modes = 2) {
  // The data files go into the ContactData subfolder, while the returned path leaves that folder
  // out: it is the value for the FilesCreatedViaContactDefiner key.
  mkdir(dir.file("ContactData").c_str(), 0755);
  std::vector<double> shapes, slave;
  for (unsigned r = 0; r < 6; ++r)
    for (unsigned c = 0; c < modes; ++c) {
      // S is stored with two columns whatever modes is, so the stride stays 2. With modes = 1 the
      // entries 0, 2, 4, ... are taken, which is the first column.
      shapes.push_back(S[2 * r + c]);
      slave.push_back(-S[2 * r + c]);
    }
  const std::string base = "ContactData/joint";
  dir.write(base + ".gap0", "2\n0.0005 0.0002\n");
  dir.write(base + ".PhiPS", dense(6, modes, shapes));
  // These labels come back in the header of the result file, where ResultFileLayout expects "7 9
  // ".
  dir.write(base + ".SlaveLabels", "2\n7 9\n");
  dir.write(base + ".A", identity(6));
  dir.write(base + ".Q", identity(6));
  dir.write(base + ".PhiSlave", dense(6, modes, slave));
  dir.write(base + ".N", "6 1 0\n");
  // One row of zeros, so the master side contributes no displacement.
  dir.write(base + ".PhiMaster", dense(1, modes, std::vector<double>(modes, 0.0)));
  return dir.file("joint");
}

// a free-free beam of two modes
std::string writeBeam(const MBS_TestDir& dir) {
  tvtest::BeamSpec spec;
  // The mode count has to match the columns that writeJoint writes by default; a joint with one
  // mode on this beam is the refused "mode count" case.
  spec.elements = 4;
  spec.modes = 2;
  const tvtest::BeamModel beam = tvtest::buildBeamModel(spec);
  std::string path = dir.file("beam.mtx");
  tvtest::writeBeamMtx(beam, path, tvtest::MtxStorage::FullRows, false);
  return path;
}

// The body starts at rest in the origin with unit orientation and no damping. The id is a
// parameter because the joint keys refer to the body by it.
std::string flexBody(const std::string& id, const std::string& mtx) {
  return "Body MBS_FlexBody_Full\nBodyName = Beam\nBodyID = " + id +
         "\nIs_Itf_active = no\nIs_QuadraticTermOF_Itt_active = no\nPath2MtxFile = " + mtx +
         "\nLocationCenterMass = 0, 0, 0\nOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "InitialVelocityVector = 0, 0, 0\nInitialOmegaVector = 0, 0, 0\n"
         "GlobalDampingFactor = 0.0\nEndBody\n";
}

// Four friction values are passed by default although the laws keep different numbers of them:
// three for Coulomb, four for Valanis, none for NoFriction. In the same way the linear contact law
// keeps just the 1000 of "1000, 5".
std::string jointKeys(const std::string& folder, const std::string& contact,
                      const std::string& friction, const std::string& more = "",
                      const std::string& frictionParameters = "0.3, 1000, 0, 0.5") {
  return "BodyIDs = 2, 0\nFilesCreatedViaContactDefiner = " + folder +
         "\nContactModel = " + contact +
         "\nContactParameter = 1000, 5\nFrictionModel = " + friction +
         "\nFrictionParameter = " + frictionParameters + "\n" + more;
}

// the model of a flexible body "2" (and a rigid body "3") with one joint force block
struct JointBench {
  explicit JointBench(const std::string& keys, const std::string& id = "50")
      : mtx(writeBeam(files)),
        bench(flexBody("2", mtx) + bodyBlock("3") + forceBlock("FlexBodyJointForce", keys, id)),
        qdd(bench.model) {
    // The flexible body comes first in the model text, which is why the tests find its modal
    // coordinates in flexibleViews[0] and its frame in bodyViews[0].
    qdd.wholeVector->setAllValues(0.0);
  }
  MBS_FleBo_JointForce* force() const {
    // Yields null when the block was refused or is of another type, so the tests assert on the
    // result before using it and print the model's error string. evaluate() relies on that check
    // having been made.
    auto& forces = bench.model->forces;
    return forces.size() == 1 ? dynamic_cast<MBS_FleBo_JointForce*>(forces[0]) : nullptr;
  }
  // the force at the modal state eta (q = omega eta)
  void evaluate(const double* eta) {
    MBS_FleBo_JointForce* f = force();
    for (unsigned i = 0; i < 2; ++i)
      bench.q.flexibleViews[0]->data[i] = eta[i] * f->modalAngularFrequencies.data[i];
    // The summed force is thrown away here; what counts is the state that the call leaves in the
    // calculator, which the result file tests then write and compare.
    MBS_ModelPhysicalDofVector out(bench.model);
    f->addExternalForces(0.0, &bench.q, &bench.qd, &qdd, &out);
  }
  // The order of these members matters, since they are initialised as declared: files must exist
  // before writeBeam uses it, mtx before the model text is put together, and bench before qdd is
  // sized from its model.
  MBS_TestDir files;
  std::string mtx;
  force_test::ForceBench bench;
  MBS_ModelPhysicalDofVector qdd;
};

// the joint of the two points, written once per process
std::string defaultFolder() {
  // The static directory object lives until the process ends, so the files stay available to each
  // bench that is built from the returned path. It must be declared before path, whose initialiser
  // writes into it.
  static MBS_TestDir dir;
  static const std::string path = writeJoint(dir);
  return path;
}

}  // namespace

TEST(MBS_FleBo_JointForce, RefusesWhatItCannotUse) {
  MBS_TestDir dir;
  const std::string mtx = writeBeam(dir);
  const std::string good = writeJoint(dir);
  // A directory of its own, because writeJoint uses fixed file names and the one-mode data would
  // overwrite the good joint.
  MBS_TestDir oneMode;
  const std::string single = writeJoint(oneMode, 1);
  struct Case {
    const char* what;
    std::string keys;
    // A part of the message that must appear. It is matched as a substring, so the paths and
    // wording around it may vary.
    std::string text;
  };
  const std::vector<Case> cases = {
      {"rigid body", "BodyIDs = 3, 0\n", "FleBo_JointForce only can act on a flexible body!\n"},
      {"no friction parameters",
       "BodyIDs = 2, 0\nFilesCreatedViaContactDefiner = " + good +
           "\nContactModel = Linear\nContactParameter = 1, 2\nFrictionModel = NoFriction\n",
       "ERROR: Key <FrictionParameter> not found"},
      {"one contact parameter",
       "BodyIDs = 2, 0\nFilesCreatedViaContactDefiner = " + good +
           "\nContactModel = Linear\nContactParameter = 1\nFrictionModel = NoFriction\n"
           "FrictionParameter = 0, 0, 0, 0\n",
       "<ContactParameter>"},
      {"missing folder", jointKeys(dir.file("nothing"), "Linear", "Coulomb"),
       "ERROR: Lap-joint contact data <" + dir.file("nothing") + "> not usable: "},
      {"mode count", jointKeys(single, "Linear", "Coulomb"),
       "> hold 1 modes, the flexible body 2!\n"},
      {"Valanis parameters", jointKeys(good, "Linear", "Valanis", "", "0.3, 1, 1, 0.5"),
       "ERROR: Valanis friction parameters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MBS_TestModel built(flexBody("2", mtx) + bodyBlock("3") +
                        forceBlock("FlexBodyJointForce", c.keys));
    // A refused block leaves no force behind in the model; the reason is found in the error
    // string.
    EXPECT_TRUE(built.internal()->forces.empty());
    const std::string error = built.internal()->getErrorString();
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
    // Checked apart from the text because some of the expected fragments, such as the one for the
    // rigid body, do not contain the word ERROR themselves.
    EXPECT_NE(error.find("ERROR"), std::string::npos) << error;
  }
}

TEST(MBS_FleBo_JointForce, KeysSelectLawsParametersAndOutput) {
  struct Case {
    std::string contact, friction, output;
    int contactCode;
    std::vector<double> contactParameters;
    bool frictionOn;
    int frictionCode;
    unsigned frictionParameters;
    bool numerical;
    // One flag per result quantity, in the order in which the file numbers them from 1: gap,
    // pressure, status, the two tangential displacements, tangential stress. The displacement key
    // sets two flags at once, indices 3 and 4.
    std::vector<bool> flags;
  };
  const std::vector<bool> none(6, false);
  // The names are matched by exact spelling and case. "Quadaraticlinear" selects code 2, whereas
  // "QuadraticLinear" and "exponential" end up as the linear law, code 0, with one parameter. For
  // friction, "Stribeck" and "coulomb" both give code 100 with three parameters. The output values
  // are more lenient: "YES" counts as yes.
  const std::vector<Case> cases = {
      {"Exponential", "NoFriction", "", 1, {1000, 5}, false, 100, 0, false, none},
      {"exponential", "Coulomb", "", 0, {1000}, true, 0, 3, false, none},
      {"Quadaraticlinear", "Dahl", "", 2, {1000, 5}, true, 1, 3, true, none},
      {"QuadraticLinear", "Valanis", "", 0, {1000}, true, 2, 4, true, none},
      {"Linear",
       "Stribeck",
       "OutputRelativeTangentialDisplacement = yes\n",
       0,
       {1000},
       true,
       100,
       3,
       false,
       {false, false, false, true, true, false}},
      {"Linear",
       "coulomb",
       "OutputNormalGap = yes\nOutputContactStatus = YES\nOutputTangentialStress = no\n",
       0,
       {1000},
       true,
       100,
       3,
       false,
       {true, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contact + " " + c.friction);
    JointBench b(jointKeys(defaultFolder(), c.contact, c.friction, c.output));
    MBS_FleBo_JointForce* f = b.force();
    ASSERT_NE(f, nullptr) << b.bench.model->getErrorString();
    const CC_ModalForceCalculator& calc = *f->calculator;
    EXPECT_EQ(calc.contactModel, c.contactCode);
    EXPECT_EQ(calc.contactParameters, c.contactParameters);
    EXPECT_EQ(calc.isFrictionActive, c.frictionOn);
    // Without friction the model code carries no meaning, so the 100 in the NoFriction row is not
    // compared.
    if (c.frictionOn) {
      EXPECT_EQ(calc.frictionModel, c.frictionCode);
      EXPECT_EQ(calc.frictionParameters.size(), c.frictionParameters);
    }
    EXPECT_EQ(f->frictionParameters.size(), c.frictionParameters);
    // Dahl and Valanis are the laws whose Jacobian is formed by differences; the others must not
    // create the numerical helper.
    EXPECT_EQ(f->jacobianPiece->numericalJacobian != nullptr, c.numerical);
    EXPECT_EQ(f->outputFlags, c.flags);
    EXPECT_EQ(f->isOutputRequested, c.output.find("yes") != std::string::npos ||
                                        c.output.find("YES") != std::string::npos);
    // Holds for the rows with output switched on as well: the joint's quantities go to a file of
    // its own.
    EXPECT_FALSE(f->isWrittenToForceResultFile());
    // one piece on the body's own block, modal-modal only
    ASSERT_EQ(f->Qe_qPieces.size(), 1u);
    EXPECT_EQ(f->Qe_qdPieces[0], nullptr);
    EXPECT_EQ(f->rowBodyIndices[0], 0u);
    EXPECT_EQ(f->columnBodyIndices[0], 0u);
    // The nine blocks form a 3 x 3 grid in row order, so index 8 = 3 * 2 + 2 is blocks[2][2], the
    // modal-modal block that the Jacobian tests read.
    for (unsigned k = 0; k < 9; ++k)
      EXPECT_EQ(f->Qe_qPieces[0]->blockList[k] != nullptr, k == 8) << k;
  }
}

// the linear law on both points in contact: F_r = sum_i P_ri c0 (Phi_N(i) q/omega + g0_i) / omega_r
TEST(MBS_FleBo_JointForce, ScalesCoordinatesAndForceByTheModalFrequencies) {
  JointBench b(jointKeys(defaultFolder(), "Linear", "NoFriction"));
  MBS_FleBo_JointForce* f = b.force();
  ASSERT_NE(f, nullptr) << b.bench.model->getErrorString();
  const double* omega = f->modalAngularFrequencies.data;
  // Two different frequencies are needed, otherwise a scaling by the wrong mode's frequency would
  // go unnoticed.
  ASSERT_GT(omega[1], omega[0]);
  const double eta[2] = {1.0, 0.3};
  double* q = b.bench.q.flexibleViews[0]->data;
  for (unsigned i = 0; i < 2; ++i) q[i] = eta[i] * omega[i];
  MBS_ModelPhysicalDofVector out(b.bench.model);
  // A start value other than zero shows that the force is added to the vector and does not
  // overwrite it.
  out.wholeVector->setAllValues(0.5);
  f->addExternalForces(0.0, &b.bench.q, &b.bench.qd, nullptr, &out);
  for (unsigned r = 0; r < 2; ++r) {
    double expected = 0.0;
    for (unsigned i = 0; i < 2; ++i) {
      // Row 3 i + 2 of S is the normal direction of point i. Point 0 gives -0.05 + 0.01 * 0.3 +
      // 0.0005 = -0.0465, point 1 gives -0.02 - 0.03 * 0.3 + 0.0002 = -0.0288.
      const double g = S[2 * (3 * i + 2)] * eta[0] + S[2 * (3 * i + 2) + 1] * eta[1] + gap0[i];
      // The formula below holds for closed points; an open one would have to contribute nothing.
      ASSERT_LT(g, 0.0);
      // Mode 0 sums to 0.05 * 1000 * (-0.0465) + 0.02 * 1000 * (-0.0288) = -2.325 - 0.576 =
      // -2.901, before the division by omega.
      expected += -S[2 * (3 * i + 2) + r] * 1000 * g;
    }
    EXPECT_NEAR(out.flexibleViews[0]->data[r], 0.5 + expected / omega[r], 1e-12);
    EXPECT_NEAR(f->scaledModalCoordinates.data[r], eta[r], 1e-15);
  }
  // the frame rows get nothing
  for (unsigned k = 0; k < 7; ++k) EXPECT_EQ(out.bodyViews[0]->data[k], 0.5);
}

// the piece against central differences of the force over the modal coordinates, for the
// analytic forms (one point sticking, one sliding in one direction) and the numerical one,
// the latter also at the time of the last accepted step, where the step falls back
TEST(MBS_FleBo_JointForce, JacobianMatchesDifferencesOfTheForce) {
  struct Case {
    const char* contact;
    const char* friction;
    double t;
  };
  const Case cases[] = {{"Linear", "NoFriction", 0.01},        {"Linear", "Coulomb", 0.01},
                        {"Exponential", "Coulomb", 0.01},      {"Linear", "Stribeck", 0.01},
                        {"Quadaraticlinear", "Coulomb", 0.01}, {"Exponential", "Dahl", 0.01},
                        {"Exponential", "Dahl", 0.0},          {"Linear", "Valanis", 0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.contact) + " " + c.friction + " at " + std::to_string(c.t));
    JointBench b(jointKeys(defaultFolder(), c.contact, c.friction));
    MBS_FleBo_JointForce* f = b.force();
    ASSERT_NE(f, nullptr) << b.bench.model->getErrorString();
    const double* omega = f->modalAngularFrequencies.data;
    double* q = b.bench.q.flexibleViews[0]->data;
    const double eta[2] = {1.0, 0.3};
    for (unsigned i = 0; i < 2; ++i) q[i] = eta[i] * omega[i];
    // A copy, because the lambda below writes its trial coordinates straight into the bench's q.
    const std::vector<double> x0(q, q + 2);
    MBS_ModelPhysicalDofVector out(b.bench.model);
    auto force = [&](const double* x, double* y) {
      std::copy(x, x + 2, q);
      // The force adds to out, so without the reset each difference would carry the sum of the
      // earlier calls.
      out.wholeVector->setAllValues(0.0);
      f->addExternalForces(c.t, &b.bench.q, &b.bench.qd, &b.qdd, &out);
      std::copy(out.flexibleViews[0]->data, out.flexibleViews[0]->data + 2, y);
    };
    const std::vector<double> numeric = tvtest::centralJacobian(force, x0, 2);
    double y[2];
    // The differences leave q and the calculator at a displaced state. This call brings both back
    // to x0, which the stress checks and the Jacobian update below depend on.
    force(x0.data(), y);
    const std::string friction = c.friction;
    if (friction == "Coulomb" && std::string(c.contact) == "Linear") {
      // point 0 sticks in both directions, point 1 slides in its first
      const CC_ModalForceCalculator& calc = *f->calculator;
      // The friction limit is 0.3 times the pressure. Gaps of -0.0465 and -0.0288 with stiffness
      // 1000 give limits of 13.95 and 8.64. The first tangential displacements are 0.0106 at point
      // 0 and 0.027 at point 1, so the two points fall on different sides of their limits.
      const double d0 = 0.3 * std::fabs(calc.pressure->data[0]);
      const double d1 = 0.3 * std::fabs(calc.pressure->data[1]);
      EXPECT_LT(std::fabs(calc.trialStress->data[0]), d0);
      EXPECT_LT(std::fabs(calc.trialStress->data[1]), d0);
      EXPECT_GT(std::fabs(calc.trialStress->data[2]), d1);
      EXPECT_LT(std::fabs(calc.trialStress->data[3]), d1);
    }
    f->updateMatricesForJacobian(c.t, &b.bench.q, &b.bench.qd, &b.qdd);
    const MBM_DenseStandAloneMatrix* J = f->Qe_qPieces[0]->blocks[2][2];
    ASSERT_NE(J, nullptr);
    // the numerical forms are differences themselves, with steps of 1e-8 and below
    const bool analytic = friction != "Dahl" && friction != "Valanis";
    // Sum of the diagonal magnitudes of the 2 x 2 matrix. It makes the absolute tolerance follow
    // the size of the Jacobian, which differs between the laws.
    const double scale = std::fabs(numeric[0]) + std::fabs(numeric[3]);
    EXPECT_TRUE(
        tvtest::compareJacobian(J->data, numeric, 2, 2, analytic ? 1e-6 : 1e-3, 1e-9 * scale));
    // the state ends where it was, with the force of that state
    EXPECT_EQ(q[0], x0[0]);
    EXPECT_EQ(q[1], x0[1]);
    // After the numerical form has displaced the state, the stored modal force must again belong
    // to x0 and not to the last displaced evaluation.
    EXPECT_DOUBLE_EQ(f->modalForce.data[0], y[0]);
  }
}

// out of contact with no friction, the joint adds nothing and its piece is zero
TEST(MBS_FleBo_JointForce, OpenJointGivesNoForceAndZeroJacobian) {
  JointBench b(jointKeys(defaultFolder(), "Linear", "NoFriction"));
  MBS_FleBo_JointForce* f = b.force();
  ASSERT_NE(f, nullptr) << b.bench.model->getErrorString();
  MBS_ModelPhysicalDofVector out(b.bench.model);
  out.wholeVector->setAllValues(0.0);
  // The bench's q is left as built here, without the modal state that closes the points, and the
  // call passes no accelerations.
  f->addExternalForces(0.0, &b.bench.q, &b.bench.qd, nullptr, &out);
  f->updateMatricesForJacobian(0.0, &b.bench.q, &b.bench.qd, nullptr);
  const MBM_DenseStandAloneMatrix* J = f->Qe_qPieces[0]->blocks[2][2];
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(J->data[k], 0.0);
  for (unsigned k = 0; k < 9; ++k) EXPECT_EQ(out.wholeVector->data[k], 0.0);
}

namespace {

// Five keys but six quantities, since the relative tangential displacement is written as two rows,
// one per direction.
const std::string allOutput =
    "OutputNormalGap = yes\nOutputContactPressure = yes\nOutputContactStatus = yes\n"
    "OutputRelativeTangentialDisplacement = yes\nOutputTangentialStress = yes\n";

std::vector<std::string> fileLines(const std::string& path) {
  std::istringstream s(MBS_TestDir::read(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// the values of a row line
std::vector<double> values(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  // Reading stops at the first token that is not a number, so a text line yields an empty vector;
  // the size check on the gaps catches a row offset that lands on text.
  for (double x; s >> x;) v.push_back(x);
  return v;
}

}  // namespace

// header and row blocks of the lap-joint file, with friction and every quantity: rows from
// line 36 on; pressures positive in compression, the calculator's left as they are; one point
// sticking and one sliding
TEST(MBS_FleBo_JointForce, ResultFileLayout) {
  JointBench b(jointKeys(defaultFolder(), "Linear", "Coulomb", allOutput), "7");
  ASSERT_NE(b.force(), nullptr) << b.bench.model->getErrorString();
  const double eta[2] = {1.0, 0.3};
  b.evaluate(eta);
  const CC_ModalForceCalculator& calc = *b.force()->calculator;
  // Copied before anything is written, so that the comparison after the manager is gone can tell
  // whether the sign change for the file touched the calculator's own values.
  const std::vector<double> pressure(calc.pressure->data, calc.pressure->data + 2);
  IO_DataModelBlock settings("Simulation", "sim", "Simulation", "");
  {
    // The manager lives in an inner scope and is destroyed before the file is read back.
    MBS_ResultFileManager manager(b.bench.model, b.bench.built.output.get(), &settings);
    ASSERT_EQ(manager.writers.size(), 1u);
    EXPECT_EQ(manager.writers[0]->getClassName(), "MBS_JointForceFileWriter");
    EXPECT_NE(b.force()->resultWriter, nullptr);
    EXPECT_FALSE(manager.isErrorOccured()) << manager.getErrorString();
    EXPECT_TRUE(manager.writeResultsToFile(0.5, &b.bench.q, &b.bench.qd, &b.qdd, nullptr));
    // The state is not evaluated again between the two writes, so both blocks carry the same
    // values and differ in their time line.
    EXPECT_TRUE(manager.writeResultsToFile(0.75, &b.bench.q, &b.bench.qd, &b.qdd, nullptr));
  }
  EXPECT_EQ(calc.pressure->data[0], pressure[0]);
  const std::vector<std::string> lines = fileLines(b.bench.built.dir.file("model.7jrf"));
  const std::string separator(35, '-');
  // A block is seven lines: the time and six quantities. The 35 lines before it are the header.
  ASSERT_EQ(lines.size(), 35u + 2 * 7);
  // Line numbers here count from 1, hence the number - 1 in the loop below. The parameter lines
  // show what the laws kept: one contact value of two and three friction values of four.
  const std::pair<unsigned, std::string> header[] = {
      {1, separator},
      {2, "Result file for joint force with ID 7 based on a simulation via Talvero."},
      {3, separator},
      {4, "Pellanor Version: 0.1"},
      {6, separator},
      {7, "Header"},
      {10, "Time"},
      {11, "1 - Normal Gap at Slave Nodes"},
      {13, "3 - Contact Status at Slave Nodes (0 open, 1 sticking, 2 sliding)"},
      {16, "6 - Tangential Stress at Slave Nodes (optional only if friction active)"},
      {17, "Joint Result file (.jrf)"},
      {19, "General Info"},
      {20, "Contact model: 0"},
      {21, "Contact Parameters: 1000 "},
      {22, "Friction model: 0"},
      {23, "Friction Parameters: 0.3 1000 0 "},
      {24, "Number of Slave Nodes: 2"},
      {25, "Topology"},
      {27, "1 2 3 4 5 6 "},
      {29, "SlaveNodeLabels"},
      {31, "7 9 "},
      {32, separator},
      {33, separator},
      {34, "Data"},
      {35, separator},
      {36, "5.000000000000E-01"},
      {43, "7.500000000000E-01"}};
  for (const auto& [number, text] : header) EXPECT_EQ(lines[number - 1], text) << number;
  for (unsigned block = 0; block < 2; ++block) {
    const unsigned first = 36 + 7 * block;
    const std::vector<double> gaps = values(lines[first]), compression = values(lines[first + 1]),
                              status = values(lines[first + 2]), t1 = values(lines[first + 3]),
                              stress = values(lines[first + 5]);
    ASSERT_EQ(gaps.size(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
      EXPECT_NEAR(gaps[i], calc.gap->data[i], 1e-15);
      // The calculator counts compression as negative. Point 0 has a pressure of 1000 * (-0.0465)
      // = -46.5 and appears in the file as 46.5.
      EXPECT_NEAR(compression[i], -pressure[i], 1e-12);
      EXPECT_NEAR(t1[i], calc.tangentialDisplacement->data[2 * i], 1e-15);
      // The file holds one stress per node, the length of the vector formed by the two tangential
      // components.
      EXPECT_NEAR(
          stress[i],
          std::hypot(calc.tangentialStress->data[2 * i], calc.tangentialStress->data[2 * i + 1]),
          1e-10);
    }
    EXPECT_GT(compression[0], 0.0);
    // Point 0 sticks in both directions and gets 1; point 1 slides in its first direction alone,
    // which is enough for 2.
    EXPECT_EQ(status, (std::vector<double>{1, 2}));
  }
}

// without friction the selection 1 2 3 gives rows from line 34 of four lines each; a second
// manager starts the file anew; a name leaving the output folder and a file that cannot be
// opened are reported and nothing is written
TEST(MBS_FleBo_JointForce, ResultFileWithoutFrictionAndRefusedFiles) {
  JointBench b(jointKeys(defaultFolder(), "Linear", "NoFriction",
                         "OutputNormalGap = yes\nOutputContactPressure = yes\n"
                         "OutputContactStatus = yes\n"));
  ASSERT_NE(b.force(), nullptr) << b.bench.model->getErrorString();
  const double eta[2] = {1.0, 0.3};
  b.evaluate(eta);
  IO_DataModelBlock settings("Simulation", "sim", "Simulation", "");
  // The extension is built from the force's id, here the default 50 of JointBench.
  const std::string path = b.bench.built.dir.file("model.50jrf");
  {
    MBS_ResultFileManager first(b.bench.model, b.bench.built.output.get(), &settings);
    first.writeResultsToFile(0.5, &b.bench.q, &b.bench.qd, &b.qdd, nullptr);
    // Opened while the first manager still exists; its block for time 0.5 must not survive in the
    // file.
    MBS_ResultFileManager second(b.bench.model, b.bench.built.output.get(), &settings);
    second.writeResultsToFile(0.75, &b.bench.q, &b.bench.qd, &b.qdd, nullptr);
  }
  const std::vector<std::string> lines = fileLines(path);
  ASSERT_EQ(lines.size(), 33u + 4);
  EXPECT_EQ(lines[21], "Number of Slave Nodes: 2");
  EXPECT_EQ(lines[24], "1 2 3 ");
  EXPECT_EQ(lines[33], "7.500000000000E-01");
  // Without friction a closed point is reported as 1, the code that the header calls sticking.
  EXPECT_EQ(values(lines[36]), (std::vector<double>{1, 1}));

  IO_OutputManager missing(b.bench.built.dir.file("no/such/folder"), "model",
                           b.bench.built.dir.file("other.status"), false, true);
  MBS_ResultFileManager failed(b.bench.model, &missing, &settings);
  EXPECT_TRUE(failed.isErrorOccured());
  EXPECT_NE(failed.getErrorString().find("ERROR: Could not open file : "), std::string::npos)
      << failed.getErrorString();
  // After a failed opening the manager can still be called; it reports failure through its return
  // value.
  EXPECT_FALSE(failed.writeResultsToFile(1.0, &b.bench.q, &b.bench.qd, &b.qdd, nullptr));

  // The id becomes part of the file name, so "../x" would lead out of the output folder. The force
  // itself is still built; it is the manager that rejects the name and creates no writer.
  JointBench named(jointKeys(defaultFolder(), "Linear", "NoFriction", "OutputNormalGap = yes\n"),
                   "../x");
  ASSERT_NE(named.force(), nullptr) << named.bench.model->getErrorString();
  MBS_ResultFileManager refused(named.bench.model, named.bench.built.output.get(), &settings);
  EXPECT_TRUE(refused.writers.empty());
  EXPECT_NE(refused.getErrorString().find("ERROR: Identifier <../x>"), std::string::npos);
}
