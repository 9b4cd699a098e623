/*
 * Checks which result file writers the manager creates from the settings keys and the model's
 * content, in which order, and how it behaves when files are appended to, cannot be opened, have
 * been closed or cannot be written. The fixture builds a model from one rigid body block together
 * with its state vectors, and every test that uses it gets a fresh one. The tests compare the
 * manager's public writer list, its error state and the files on disk. The last two tests do
 * without the fixture: one covers identifiers used in file names, the other a manager without a
 * model.
 */
#include "MBS_ResultFileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_ResultFileTestDoubles.h"
#include "MBS_ResultFileWriter.h"
#include "MBS_StateResultFileWriter.h"

using results_test::elementBlock;
using results_test::settingsBlock;
using results_test::splitLines;
using results_test::TestForce;
using results_test::TestMeasure;

namespace {

// The keys stand in the order in which the tests expect the matching writers in the manager's
// list.
const char* const allKeys[] = {
    "WriteStateResultFile",           "WriteVelocityResultFile",
    "WriteAccelerationResultFile",    "WriteForceResultFile",
    "WriteConstraintForceResultFile", "WriteExtConstraintLagrangeResultFile",
    "WriteMeasureResultFile"};

// stat succeeds for directories and devices as well as plain files, so this also answers for
// /dev/full. Any failure of stat counts as absent.
bool fileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// Keeps the order of the list, so a comparison checks the sequence of the writers and not just the
// set.
std::vector<std::string> writerClasses(const MBS_ResultFileManager& manager) {
  std::vector<std::string> names;
  for (const MBS_ResultFileWriter* writer : manager.writers)
    names.push_back(writer->getClassName());
  return names;
}

class ResultFileManager : public ::testing::Test {
 protected:
  ResultFileManager()
      : built(rigidBodyBlock("Body_A", "1")),
        model(built.internal()),
        q(model),
        qd(model),
        qdd(model),
        lambda(model) {
    // The initial q and qd have to be in place before the matrices are updated with them at t = 0.
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  }

  IO_DataModelBlock allFiles() const {
    IO_DataModelBlock settings("Simulation", "sim", "Simulation", "");
    for (const char* key : allKeys) settings.addKeyValue(key, "yes");
    return settings;
  }
  bool write(MBS_ResultFileManager& manager, double t) {
    return manager.writeResultsToFile(t, &q, &qd, &qdd, &lambda);
  }

  // Members are constructed in the order declared here, and the constructor depends on it: built
  // must exist before model is taken from it, and model before the vectors are built from it.
  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda;
};

}  // namespace

TEST_F(ResultFileManager, NoKeysGiveNoFiles) {
  IO_DataModelBlock settings = settingsBlock({});
  MBS_ResultFileManager manager(model, built.output.get(), &settings);
  EXPECT_TRUE(manager.writers.empty());
  // Having nothing to write counts as success: opening and writing return true without writers,
  // and both time queries answer -1.0.
  EXPECT_TRUE(manager.openAllResultFiles());
  EXPECT_TRUE(write(manager, 0.0));
  EXPECT_FALSE(manager.isErrorOccured());
  EXPECT_EQ(manager.getErrorString(), "");
  EXPECT_EQ(manager.getNextOutputTime(), -1.0);
  EXPECT_EQ(manager.getOutputTimeStepSize(), -1.0);
  EXPECT_EQ(manager.getClassName(), "MBS_ResultFileManager");
  EXPECT_FALSE(fileExists(built.dir.file("model.srf")));
}

TEST_F(ResultFileManager, WhichFilesExist) {
  struct Case {
    const char* name;
    std::vector<bool> gravityFlags;  // one force per entry
    unsigned measures;
    std::vector<std::string> expected;
  };
  // These five are expected in every case although no case adds a constraint; only the force and
  // measure files depend on what the model contains.
  const std::vector<std::string> bodyAndConstraintFiles = {
      "MBS_StateResultFileWriter", "MBS_VelocityResultFileWriter",
      "MBS_AccelerationResultFileWriter", "MBS_ConstraintResultFileWriter",
      "MBS_ExtConstraintsLagrangeResultFileWriter"};
  std::vector<std::string> withForces = bodyAndConstraintFiles;
  // Index 3 puts the force writer fourth, between acceleration and constraint, while the measure
  // writer goes to the end.
  withForces.insert(withForces.begin() + 3, "MBS_ForceResultFileWriter");
  std::vector<std::string> withMeasures = bodyAndConstraintFiles;
  withMeasures.push_back("MBS_MeasureResultFileWriter");
  const Case cases[] = {
      {"no forces, no measures", {}, 0, bodyAndConstraintFiles},
      {"gravity alone", {true}, 0, bodyAndConstraintFiles},
      {"one force", {false}, 0, withForces},
      {"gravity and one force", {true, false}, 0, withForces},
      {"a measure", {}, 1, withMeasures},
  };
  for (const Case& c : cases) {
    // Each case needs its own model, because the forces and measures pushed into a shared one
    // would carry over to the next case.
    MBS_TestModel local(rigidBodyBlock("Body_A", "1"));
    MBS_InternalModel* m = local.internal();
    // Force i gets the id 10 + i, so {true, false} yields gravity "10" and an ordinary force "11".
    // Gravity alone must not produce a force file; one other force is enough for it.
    for (std::size_t i = 0; i < c.gravityFlags.size(); ++i)
      m->forces.push_back(
          new TestForce(elementBlock("Force", std::to_string(10 + i)), m, 0.0, c.gravityFlags[i]));
    for (unsigned i = 0; i < c.measures; ++i)
      m->measures.push_back(new TestMeasure(elementBlock("Measure", "m"), m, 1.0));
    IO_DataModelBlock settings = allFiles();
    MBS_ResultFileManager manager(m, local.output.get(), &settings);
    EXPECT_EQ(writerClasses(manager), c.expected) << c.name;
    EXPECT_FALSE(manager.isErrorOccured()) << c.name;
  }
}

TEST_F(ResultFileManager, FlagsAndOrderOfTheSettings) {
  // keys in reverse order; "no", "NO", "Yes" and a value the boolean reader rejects
  IO_DataModelBlock settings("Simulation", "sim", "Simulation", "");
  settings.addKeyValue("WriteExtConstraintLagrangeResultFile", "YES");
  settings.addKeyValue("WriteConstraintForceResultFile", "no");
  settings.addKeyValue("WriteAccelerationResultFile", "maybe");
  settings.addKeyValue("WriteVelocityResultFile", "Yes");
  settings.addKeyValue("WriteStateResultFile", "yes");
  MBS_ResultFileManager manager(model, built.output.get(), &settings);
  // The writers come out in the manager's own order although the keys were added in reverse, and
  // "YES", "Yes" and "yes" all switch a file on.
  EXPECT_EQ(writerClasses(manager),
            std::vector<std::string>({"MBS_StateResultFileWriter", "MBS_VelocityResultFileWriter",
                                      "MBS_ExtConstraintsLagrangeResultFileWriter"}));
  // A value that is not a boolean leaves its file off, and the complaint naming it lands in the
  // settings block.
  EXPECT_NE(settings.errorString.find("maybe"), std::string::npos) << settings.errorString;
  EXPECT_EQ(manager.writers[0]->path, built.dir.path + "/model.srf");
  EXPECT_EQ(manager.writers[2]->path, built.dir.path + "/model.lrf");
  // One extension is registered per created writer, in writer order, and none for the files that
  // are off.
  EXPECT_EQ(built.output->registeredKeys, std::vector<std::string>({"srf", "vrf", "lrf"}));
}

TEST_F(ResultFileManager, SecondManagerAppendsWithoutHeader) {
  IO_DataModelBlock settings = settingsBlock({"WriteStateResultFile"});
  {
    MBS_ResultFileManager first(model, built.output.get(), &settings);
    EXPECT_FALSE(first.writers[0]->appendMode);
    EXPECT_TRUE(write(first, 0.0));
  }
  {
    // The first manager is already destroyed here, but its output object is used again. The second
    // one must append, since starting the file afresh would lose the row at 0.0.
    MBS_ResultFileManager second(model, built.output.get(), &settings);
    EXPECT_TRUE(second.writers[0]->appendMode);
    EXPECT_TRUE(write(second, 1.0));
  }
  const std::vector<std::string> lines = splitLines(MBS_TestDir::read(built.dir.file("model.srf")));
  // The header takes 18 lines and each row two, the time coming first. The times therefore stand
  // at index 18 and 20, and the total is 18 + 2 * 2 = 22; a second header would raise it.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[18], "0.000000000000E+00");
  EXPECT_EQ(lines[20], "1.000000000000E+00");
  EXPECT_EQ(built.output->registeredKeys, std::vector<std::string>({"srf", "srf"}));
}

TEST_F(ResultFileManager, UnwritableDirectoryIsReportedAndSkipped) {
  // a directory that does not exist, and a "directory" that is a plain file
  const std::string plainFile = built.dir.write("plain", "x");
  for (const std::string& directory : {built.dir.file("missing"), plainFile}) {
    IO_OutputManager outputs(directory, "m1", built.dir.file("m1.status"), false, false);
    IO_DataModelBlock settings = settingsBlock({"WriteStateResultFile", "WriteVelocityResultFile"});
    MBS_ResultFileManager manager(model, &outputs, &settings);
    ASSERT_EQ(manager.writers.size(), 2u);
    const std::string expected = "ERROR: Could not open file : " + directory +
                                 "/m1.srf\nCould not open result file to write. Check path "
                                 "and/or free disc space";
    // This is read straight after construction, so the constructor itself must already have tried
    // to open the files.
    EXPECT_EQ(manager.writers[0]->errorText, expected);
    // the writer behind the failed one is never opened
    EXPECT_EQ(manager.writers[1]->errorText, "");
    EXPECT_FALSE(manager.writers[1]->isOpen);
    EXPECT_TRUE(manager.isErrorOccured());
    EXPECT_EQ(manager.getErrorString(), expected);
    // A retry fails as well, and closing has to cope with a list in which no file is open.
    EXPECT_FALSE(manager.openAllResultFiles());
    EXPECT_FALSE(write(manager, 0.0));
    manager.closeAllResultFiles();
  }
}

TEST_F(ResultFileManager, NothingIsWrittenAfterClosing) {
  IO_DataModelBlock settings = settingsBlock({"WriteStateResultFile", "WriteVelocityResultFile"});
  MBS_ResultFileManager manager(model, built.output.get(), &settings);
  EXPECT_TRUE(write(manager, 0.0));
  manager.closeAllResultFiles();
  for (const MBS_ResultFileWriter* writer : manager.writers) {
    EXPECT_FALSE(writer->isOpen);
    EXPECT_EQ(writer->file, nullptr);
  }
  const std::string before = MBS_TestDir::read(built.dir.file("model.srf"));
  // Closing is final: a later write returns false instead of reopening the file, and a second
  // close leaves the contents alone.
  EXPECT_FALSE(write(manager, 1.0));
  manager.closeAllResultFiles();
  EXPECT_EQ(MBS_TestDir::read(built.dir.file("model.srf")), before);
  // 18 header lines plus the single row of two lines.
  EXPECT_EQ(splitLines(before).size(), 20u);
}

TEST_F(ResultFileManager, FullDiskIsReported) {
  // Opening /dev/full works but writing to it fails for lack of space, which makes the error
  // repeatable. Systems without the device skip the test.
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  IO_DataModelBlock settings = settingsBlock({"WriteStateResultFile"});
  MBS_ResultFileManager manager(model, built.output.get(), &settings);
  MBS_StateResultFileWriter* full = new MBS_StateResultFileWriter("/dev/full", model, true);
  // The extra writer joins the list behind the manager's own one, after the constructor has run,
  // so the test opens it itself.
  manager.writers.push_back(full);
  ASSERT_TRUE(full->openResultFile());
  EXPECT_FALSE(write(manager, 0.0));
  EXPECT_FALSE(write(manager, 1.0));
  // Two failed writes leave the message in the text only once.
  EXPECT_EQ(full->errorText, "ERROR: Could not write to result file : /dev/full\n");
  EXPECT_TRUE(manager.isErrorOccured());
  // the other file still gets its rows
  EXPECT_EQ(splitLines(MBS_TestDir::read(built.dir.file("model.srf"))).size(), 22u);
}

TEST(ResultFileIdentifier, PathPartsAreRefused) {
  struct Case {
    const char* identifier;
    bool valid;
  };
  // A single dot and an empty identifier pass. Both kinds of slash are refused, and so is ".."
  // even in the middle, as in "x..y".
  const Case cases[] = {{"12", true},   {"a-b_c.d", true}, {"", true},    {"/../../x", false},
                        {"a/b", false}, {"a\\b", false},   {"..", false}, {"x..y", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(MBS_ResultFileManager::isIdentifierValidForFileName(c.identifier, &error), c.valid)
        << c.identifier;
    // The error text must be filled exactly when the identifier is refused.
    EXPECT_EQ(error.empty(), c.valid) << c.identifier;
  }
  std::string error;
  MBS_ResultFileManager::isIdentifierValidForFileName("a/b", &error);
  EXPECT_EQ(error,
            "ERROR: Identifier <a/b> must not contain a path separator or \"..\" to name a result "
            "file!\n");
}

TEST(ResultFileManagerWithoutModel, WritesNothing) {
  IO_DataModelBlock settings = settingsBlock({"WriteStateResultFile"});
  // Without a model the key creates no writer, so the null vectors passed below have no reader and
  // writing still reports success.
  MBS_ResultFileManager manager(nullptr, nullptr, &settings);
  EXPECT_TRUE(manager.writers.empty());
  EXPECT_TRUE(manager.writeResultsToFile(0.0, nullptr, nullptr, nullptr, nullptr));
}
