/*
 * Builds models from text, from hand-made data models or from null, and checks their contents,
 * messages, vectors and lookups. MBS_TestModel turns the text into a model and gives access to its
 * blocks and status text for comparison. Failures take three paths: a bad body or actor is
 * reported and left out, a bad parameter keeps its place as a null entry, and an unknown data
 * object type throws. The dof vectors lay out the bodies one after another, so the matrix tests
 * write a state through the views, run the update walk and compare the resulting blocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBS_Body.h"
#include "MBS_DataObject.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelBuildError.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_Parameter.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"

namespace {

// A block takes five lines, which an expected line number in a message depends on.
std::string parameterBlock(const std::string& name, const std::string& id,
                           const std::string& value) {
  return "DataObject Parameter\nLabel = " + name + "\nVisualizationID = " + id +
         "\nInitialValue = " + value + "\nEndDataObject\n";
}

}  // namespace

TEST(MBS_InternalModel, NullAndEmptyDataModels) {
  EXPECT_EQ(MBS_Model::makeModel(nullptr, nullptr), nullptr);

  IO_DataModel empty("empty", "/tmp");
  std::unique_ptr<MBS_Model> model(MBS_Model::makeModel(&empty, nullptr));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->getNumOfAllDofInModel(), 0u);
  EXPECT_EQ(model->getNumOfPhysicalDof(), 0u);
  EXPECT_EQ(model->getNumOfBodies(), 0u);
  EXPECT_EQ(model->getNumOfDataObjects(), 0u);
  EXPECT_EQ(model->getNumOfExternalForces(), 0u);
  EXPECT_EQ(model->getNumOfActors(), 0u);
  EXPECT_TRUE(model->isFinalStateReached());

  // neutral answers for indices out of range
  EXPECT_EQ(model->getNumOfTransDofOfBody(0), 0u);
  EXPECT_EQ(model->getNumOfInnerConstraintDofOfBody(0), 0u);
  EXPECT_EQ(model->getNumOfConstraintDofOfConstraint(0), 0u);
  EXPECT_EQ(model->getConstraintID(0), "");
  EXPECT_EQ(model->getMeasureValue(0), 0.0);
  // The old text must be replaced by an empty one, and a null target must be accepted.
  std::string label = "stale", missing = "nothing";
  model->getMeasureLabel(0, &label);
  EXPECT_EQ(label, "");
  model->getMeasureLabel(0, nullptr);
  EXPECT_EQ(model->getMeasureValueByLabel(&missing), 0.0);
  // The sevens show that an unknown label leaves the output untouched.
  double out[3] = {7, 7, 7};
  model->getMeasure_q(&missing, 0.0, nullptr, nullptr, nullptr, nullptr, 0, out);
  EXPECT_EQ(out[0], 7.0);

  // no rows are written, and vectors of the model are empty
  MBS_ModelPhysicalDofVector q(model.get());
  MBS_ModelConstraintDofVector c(model.get());
  EXPECT_EQ(q.getNumOfDof(), 0u);
  EXPECT_EQ(c.getNumOfConstraints(), 0u);
  EXPECT_EQ(c.wholeVector, nullptr);
  // The fives are markers: with no element in the model, the first and last entries must survive
  // the three calls.
  double row[12] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  std::vector<double*> rows(1, row);
  model->getCurrentStateResultFileBlock(&q, &rows);
  model->getCurrentMeasureResultFileBlock(&q, &rows);
  model->getCurrentConstraintStateResultFileBlock(&q, &rows);
  EXPECT_EQ(row[0], 5.0);
  EXPECT_EQ(row[11], 5.0);
  // There is no value to compare here; the calls have to cope with a constraint vector whose
  // storage is null.
  model->getAndUpdateConstraints(0.0, &q, &q, &q, &c);
  model->getConstraintForces(&c, &q);
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &q, &q, &q, &c);
}

TEST(MBS_InternalModel, FailedBodyIsLeftOutAndIndicesStayDense) {
  // the second body lacks "Mass"; its block closes on line 19
  std::string second = rigidBodyBlock("Body_B", "2");
  second.erase(second.find("Mass = 2.0\n"), 11);
  MBS_TestModel built(rigidBodyBlock("Body_A", "1") + second + rigidBodyBlock("Body_C", "3"));
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model);

  ASSERT_EQ(model->getNumOfBodies(), 2u);
  EXPECT_EQ(model->bodyIdentifiers, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(model->bodies[1]->identifier, "3");
  EXPECT_EQ(model->bodies[1]->bodyIndex, 1u);
  // Seven physical values and one inner constraint per body: 2 * 7 + 2 * 1 = 16. The failed body
  // adds nothing to the counts.
  EXPECT_EQ(model->getNumOfPhysicalDof(), 14u);
  EXPECT_EQ(model->getNumOfInnerConstraintDof(), 2u);
  EXPECT_EQ(model->getNumOfAllDofInModel(), 16u);

  // the body's own text, then the failed-body message around the same text
  const std::string header = "In Block <Body> prior to line number 19:\n";
  const std::string missing =
      "ERROR: Key <Mass> not found in read list of keys! Please check your input file!\n";
  const std::string bodyText = header + missing;
  const std::string failed = header + missing + "ERROR: " + bodyText + "!\n";
  // The status text ends each message with an extra line break, while errorString puts that break
  // in front.
  EXPECT_EQ(built.status(), bodyText + "\n" + failed + "\n");
  EXPECT_EQ(model->errorString, "\n" + bodyText + "\n" + failed);

  // the second body's physical block follows the first
  MBS_ModelPhysicalDofVector q(model);
  EXPECT_EQ(q.bodyViews[1]->data, q.wholeVector->data + 7);
  MBS_ModelConstraintDofVector c(model);
  // Each body has one inner constraint row, hence an offset of 1 here against 7 above.
  EXPECT_EQ(c.innerViews[1]->data, c.wholeVector->data + 1);
}

// The commons form the values of the mass block (R,R) where the mass matrix placed it; a
// block of its own, made before the first evaluation, is formed by the mass matrix.
TEST(MBS_InternalModel, RigidMassBlockOfItsOwnIsFormedByTheUpdateWalk) {
  MBS_TestModel built(rigidBodyBlock("Body_A", "1") + rigidBodyBlock("Body_B", "2"));
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model);
  ASSERT_EQ(model->getNumOfBodies(), 2u);
  // Gives the second body a 4 x 4 block of its own in place of the one its mass matrix set up.
  // This has to happen before the first update.
  model->bodies[1]->massMatrix->createBlock(1, 1, "MBM_SymmetricDenseMatrix", 4, 4, 0.0);
  MBS_ModelPhysicalDofVector q(model), qd(model);
  const double e[4] = {0.6, 0.2, -0.7, 0.4}, ed[4] = {-0.3, 0.8, 0.1, 0.5};
  // Both bodies get the same state, so a difference in the result can come only from the way the
  // block is formed.
  for (unsigned b = 0; b < 2; ++b)
    for (unsigned k = 0; k < 4; ++k) {
      q.rotationalViews[b]->data[k] = e[k];
      qd.rotationalViews[b]->data[k] = ed[k];
    }
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, nullptr);
  // the same body and state: the same values in either block
  const MBM_DenseStandAloneMatrix* placed = model->bodies[0]->massMatrix->blocks[1][1];
  const MBM_DenseStandAloneMatrix* own = model->bodies[1]->massMatrix->blocks[1][1];
  const std::vector<double> expected(placed->data, placed->data + 16);
  // Guards against an empty success: two blocks left at zero would be equal too.
  EXPECT_NE(expected, std::vector<double>(16, 0.0));
  EXPECT_EQ(std::vector<double>(own->data, own->data + 16), expected);
}

TEST(MBS_InternalModel, RigidBodiesKeepTheirTermsOneAfterAnotherAsIfBuiltAlone) {
  // the second block fails; the bodies built around it take consecutive places
  std::string second = rigidBodyBlock("Body_B", "2");
  second.erase(second.find("Mass = 2.0\n"), 11);
  MBS_TestModel built(rigidBodyBlock("Body_A", "1") + second +
                      rigidBodyBlock("Body_C", "3", "0.0") + rigidBodyBlock("Body_D", "4"));
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model);
  ASSERT_EQ(model->getNumOfBodies(), 3u);
  // A sits at the same place within each body's terms, so neighbouring bodies lie exactly one set
  // of kStoredTerms values apart. The failed block between the first two leaves no gap.
  for (unsigned b = 1; b < 3; ++b)
    EXPECT_EQ(
        model->bodies[b]->commons->A.data,
        model->bodies[b - 1]->commons->A.data + MBS_RigidBody_EulerP_PAI_Commons::kStoredTerms);

  // a state of its own per body, updated in one walk
  MBS_ModelPhysicalDofVector q(model), qd(model);
  // The states differ, so that a body reading or writing its neighbour's values would show.
  const double e[3][4] = {{0.6, 0.2, -0.7, 0.4}, {0.1, -0.9, 0.3, 0.3}, {-0.5, 0.5, 0.5, 0.5}};
  const double ed[3][4] = {{-0.3, 0.8, 0.1, 0.5}, {0.4, 0.2, -0.6, 0.1}, {0.7, -0.1, 0.2, -0.3}};
  for (unsigned b = 0; b < 3; ++b)
    for (unsigned k = 0; k < 4; ++k) {
      q.rotationalViews[b]->data[k] = e[b][k];
      qd.rotationalViews[b]->data[k] = ed[b][k];
    }
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, nullptr);

  // the same blocks as bodies with their own storage, updated one by one
  const uint32_t blockOfBody[3] = {0, 2, 3};
  auto values = [](const MBM_DenseMatrix& m) {
    return std::vector<double>(m.data, m.data + m.numRows * m.numCols);
  };
  for (unsigned b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    // blockOfBody skips block 1, the failed one, so the lone body is built from the same block as
    // its counterpart. Index b makes it read the same part of q and qd.
    MBS_RigidBody_EulerP_PAI alone(built.block("Body", blockOfBody[b]), model, b);
    ASSERT_FALSE(alone.isErrorOccured());
    // These three calls take the place of the model's walk for one body, with the same null
    // acceleration vector.
    alone.commons->update(alone.parameter, 0.0, &q, &qd, nullptr);
    alone.massMatrix->update(0.0, &q, &qd, nullptr, nullptr);
    alone.innerCqT->update(0.0, &q, &qd, nullptr);
    const auto* mine = static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(model->bodies[b]->commons);
    const auto* own = static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(alone.commons);
    // Pointers to members let one comparison serve several terms of the shared base class. JB and
    // BTOmegaJ are read through the derived type, hence the casts above.
    for (auto term : {&MBS_BodyCommons::A, &MBS_BodyCommons::Gbar2})
      EXPECT_EQ(values(mine->*term), values(own->*term));
    EXPECT_EQ(values(mine->JB), values(own->JB));
    EXPECT_EQ(values(mine->BTOmegaJ), values(own->BTOmegaJ));
    EXPECT_EQ(std::vector<double>(mine->omegaBar.data, mine->omegaBar.data + 3),
              std::vector<double>(own->omegaBar.data, own->omegaBar.data + 3));
    const MBS_Body* body = model->bodies[b];
    for (unsigned k = 0; k < 2; ++k) {
      const MBM_DenseStandAloneMatrix* block = body->massMatrix->blocks[k][k];
      const MBM_DenseStandAloneMatrix* ownBlock = alone.massMatrix->blocks[k][k];
      // A diagonal block may be absent, but then in both bodies; checking this first keeps a null
      // pointer from being read below.
      ASSERT_EQ(block == nullptr, ownBlock == nullptr);
      if (block != nullptr) {
        EXPECT_EQ(values(*block), values(*ownBlock));
      }
    }
    EXPECT_EQ(values(*body->innerCqT->blocks[1]), values(*alone.innerCqT->blocks[1]));
    // the later terms, kept apart from the stored ones
    model->bodies[b]->commons->formLaterTerms();
    alone.commons->formLaterTerms();
    for (auto term : {&MBS_BodyCommons::G2, &MBS_BodyCommons::GbarEd2, &MBS_BodyCommons::AT,
                      &MBS_BodyCommons::Gbar2TOmegaBarTilde})
      EXPECT_EQ(values(mine->*term), values(own->*term));
  }
}

TEST(MBS_InternalModel, UnbuildableBlocksAreReportedAndSkipped) {
  // each block's closing line is given in its message; the last body is still built
  const std::string tvs =
      "Body rigid_eulerparameter_pai\nBodyID = 9\nEndBody\n"  // line 3
      "Body MBS_FlexBody_Full\nBodyID = 8\nEndBody\n"         // line 6
      "Actor Puppet\nActorID = 4\nEndActor\n" +               // line 9
      rigidBodyBlock("Body_A", "1");
  MBS_TestModel built(tvs);
  ASSERT_TRUE(built.model);
  EXPECT_EQ(built.model->getNumOfBodies(), 1u);
  EXPECT_EQ(built.model->getNumOfMeasures(), 0u);
  EXPECT_EQ(built.model->getNumOfExternalConstraints(), 0u);
  EXPECT_EQ(built.model->getNumOfExternalForces(), 0u);
  EXPECT_EQ(built.model->getNumOfActors(), 0u);

  // the flexible body without keys: its missing keys, then the refusal of the body
  const std::string missing =
      "ERROR: Key <Is_Itf_active> not found in read list of keys! Please check your input file!\n"
      "ERROR: Key <Is_QuadraticTermOF_Itt_active> not found in read list of keys! Please check "
      "your input file!\n"
      "ERROR: Key <Path2MtxFile> not found in read list of keys! Please check your input file!\n";
  // Reading the flexible body goes on past a missing key, so one text lists all three.
  const std::string flexText = "In Block <Body> prior to line number 6:\n" + missing;
  // An unknown type gives one message. The flexible body gives two: its own text, then a refusal
  // that contains this text twice.
  const std::string expected =
      "In Block <Body> prior to line number 3:\n"
      "ERROR: Type of body: rigid_eulerparameter_painot valid!\n\n" +
      flexText + "\n" + flexText + "ERROR: " + flexText + "!\n\n" +
      "In Block <Actor> prior to line number 9:\n"
      "ERROR: Type of actor: Puppetnot valid!\n\n";
  EXPECT_EQ(built.status(), expected);
}

TEST(MBS_InternalModel, LookupsByIdentifierAndLabel) {
  // data object 2 of 4 fails (no "InitialValue")
  const std::string tvs =
      parameterBlock("Par_A", "11", "1.5") + parameterBlock("par_b", "12", "2.5") +
      "DataObject Parameter\nLabel = Broken\nVisualizationID = 13\nEndDataObject\n" +
      parameterBlock("PAR_D", "14", "4.5") + rigidBodyBlock("Body_A", "7") +
      rigidBodyBlock("Body_Twin", "7") + rigidBodyBlock("Body_Case", "b7");
  MBS_TestModel built(tvs);
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model);

  // A failed data object keeps its place, unlike a failed body: entry 2 is null but its identifier
  // stays. Block number and list index therefore still agree for the objects behind it.
  ASSERT_EQ(model->getNumOfDataObjects(), 4u);
  EXPECT_EQ(model->dataObjects[2], nullptr);
  EXPECT_EQ(model->dataObjectIdentifiers[2], "13");
  // Case does not matter in a query for a label set while building: "PAR_a" finds "Par_A".
  EXPECT_EQ(model->getDataObjectByLabel("PAR_a"), model->dataObjects[0]);
  EXPECT_EQ(model->getDataObjectByLabel("Par_B"), model->dataObjects[1]);
  EXPECT_EQ(model->getDataObjectByLabel("par_d"), model->dataObjects[3]);
  EXPECT_EQ(model->getDataObjectByLabel("broken"), nullptr);
  EXPECT_EQ(model->getModelObjectOfBlock(built.block("DataObject", 2)), nullptr);
  EXPECT_EQ(model->getModelObjectOfBlock(built.block("DataObject", 3)), model->dataObjects[3]);
  // A body's block gives null although its body was built.
  EXPECT_EQ(model->getModelObjectOfBlock(built.block("Body", 0)), nullptr);
  EXPECT_EQ(model->getModelObjectOfBlock(nullptr), nullptr);

  // identifiers compare exactly; the first of two equal ones wins
  ASSERT_EQ(model->getNumOfBodies(), 3u);
  EXPECT_EQ(model->getBodyByID("7"), model->bodies[0]);
  EXPECT_EQ(model->getBodyByID("b7"), model->bodies[2]);
  EXPECT_EQ(model->getBodyByID("B7"), nullptr);
  EXPECT_EQ(model->getBodyByID("7 "), nullptr);
  // identifiers changed or appended after a lookup are found too
  model->bodyIdentifiers[1] = "twin";
  // The list was changed directly after lookups had already run, so a remembered search result
  // must not hide the new identifier.
  EXPECT_EQ(model->getBodyByID("twin"), model->bodies[1]);
  // Identifier 3 has no body beside it; the lookup has to answer null instead of reading past the
  // end of bodies.
  model->bodyIdentifiers.push_back("late");
  EXPECT_EQ(model->getBodyByID("late"), nullptr);

  // the model hands a changed block to the data object it names
  IO_DataModelBlock changed("DataObject", "12", "Par_B_New", 0, "/tmp");
  changed.addKeyValue("InitialValue", "-3");
  // The identifier "12" picks the object at index 1, and the block's name becomes its new label.
  model->modifyModelElement(&changed);
  const MBS_Parameter* parameter = static_cast<MBS_Parameter*>(model->dataObjects[1]);
  EXPECT_EQ(parameter->value, -3.0);
  EXPECT_EQ(parameter->label, "Par_B_New");
  // the new name keeps its capitals, so a lower-cased lookup misses it
  EXPECT_EQ(model->getDataObjectByLabel("Par_B_New"), nullptr);
}

TEST(MBS_InternalModel, UnknownDataObjectTypeThrowsAndFreesThePartialModel) {
  // the parameter built before the throw is released with the model
  const std::string tvs = parameterBlock("p", "1", "1") +
                          "DataObject Table\nLabel = t\nVisualizationID = 2\nEndDataObject\n";
  MBS_TestDir dir;
  IO_TvsFileReader reader(dir.write("m.tvs", tvs + rigidBodyBlock("Body_A", "3")));
  MBS_Model* model = nullptr;
  // The assignment does not happen when makeModel() throws, so model stays null and the test has
  // nothing to delete.
  try {
    model = MBS_Model::makeModel(reader.getDataModel(), nullptr);
    FAIL() << "no exception";
  } catch (const MBS_ModelBuildError& error) {
    // Five lines of the parameter block and four of the table block put the closing line at 9.
    EXPECT_STREQ(error.what(),
                 "In Block <DataObject> prior to line number 9:\n"
                 "ERROR: Type of DataObject: Table not valid!\n");
  }
  EXPECT_EQ(model, nullptr);
}
