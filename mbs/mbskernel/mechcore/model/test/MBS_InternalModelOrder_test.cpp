/*
 * Fills a model by hand with elements that note their calls in callLog, then compares the log with
 * the expected order. The elements override functions that the model calls in its sequences, and
 * their destructors log too, so deleting the model shows the order of destruction. The log is
 * cleared before each sequence. The lists are filled after the model is constructed, so
 * countModelDofs() has to run before the state and constraint vectors are sized from the model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IO_DataModel.h"
#include "MBS_Actor.h"
#include "MBS_Body.h"
#include "MBS_DataObject.h"
#include "MBS_ExtConstraint.h"
#include "MBS_Force.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

// Elements that record the calls the model makes on them, to check the order of the model's
// sequences and of its destruction.
namespace {

std::vector<std::string> callLog;

struct LogBody : MBS_Body {
  explicit LogBody(MBS_Model* m) : MBS_Body(nullptr, m, 0, 0) {}
  ~LogBody() override { callLog.push_back("~body"); }
  void setTimeOfLastSuccessfulStep(double) override { callLog.push_back("body.time"); }
};

struct LogCqT : MBS_General_CqT {
  LogCqT() : MBS_General_CqT(3, 4, 0, 1) {}
  void update(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
              MBS_ModelPhysicalDofVector*) override {
    callLog.push_back("constraint.CqT");
  }
};

struct LogConstraint : MBS_ExtConstraint {
  explicit LogConstraint(MBS_Model* m) : MBS_ExtConstraint(nullptr, m, 0, 1) {
    // The two lists run in parallel: entry 0 names the body and holds the piece that belongs to
    // it. The constructor makes the piece and the destructor deletes it.
    CqTBodyIndices.push_back(0);
    CqTPieces.push_back(new LogCqT);
  }
  ~LogConstraint() override {
    delete CqTPieces[0];
    callLog.push_back("~constraint");
  }
  void getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*,
                               MBS_ModelConstraintDofVector*) override {
    callLog.push_back("constraint.residual");
  }
  void setTimeOfLastSuccessfulStep(double) override { callLog.push_back("constraint.time"); }
  bool usesTimeOfLastSuccessfulStep() const override { return true; }
};

struct LogMeasure : MBS_Measure {
  explicit LogMeasure(MBS_Model* m) : MBS_Measure(nullptr, m) {}
  ~LogMeasure() override { callLog.push_back("~measure"); }
  double evaluate(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                  MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) override {
    callLog.push_back("measure.evaluate");
    return value;
  }
};

struct LogForce : MBS_Force {
  explicit LogForce(MBS_Model* m) : MBS_Force(nullptr, m) {}
  ~LogForce() override { callLog.push_back("~force"); }
  void getForceDPar(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                    MBS_ModelPhysicalDofVector*, const std::string& name,
                    MBS_ModelPhysicalDofVector*) override {
    callLog.push_back("force.dpar " + name);
  }
  void setTimeOfLastSuccessfulStep(double) override { callLog.push_back("force.time"); }
};

// The fixed answer in finished decides whether the model goes on to the next actor; the name tells
// the two actors apart in the log.
struct LogActor : MBS_Actor {
  LogActor(MBS_Model* m, const std::string& name, bool finished)
      : MBS_Actor(nullptr, m), name(name), finished(finished) {}
  ~LogActor() override { callLog.push_back("~" + name); }
  bool isFinalStateReached() override {
    callLog.push_back(name + ".step");
    return finished;
  }
  std::string name;
  bool finished;
};

struct LogDataObject : MBS_DataObject {
  explicit LogDataObject(MBS_Model* m) : MBS_DataObject(nullptr, m) {}
  ~LogDataObject() override { callLog.push_back("~dataObject"); }
};

}  // namespace

TEST(MBS_InternalModel, CallOrderOfTheSequencesAndOfDestruction) {
  IO_DataModel empty("m", "/tmp");
  // A plain pointer, because the test has to choose the moment of deletion itself. The model
  // deletes the elements it is given.
  MBS_InternalModel* model = new MBS_InternalModel(&empty, nullptr);
  model->bodies.push_back(new LogBody(model));
  model->bodyIdentifiers.push_back("");
  model->externalConstraints.push_back(new LogConstraint(model));
  model->measures.push_back(new LogMeasure(model));
  model->forces.push_back(new LogForce(model));
  model->actors.push_back(new LogActor(model, "actor0", false));
  model->actors.push_back(new LogActor(model, "actor1", true));
  model->actorIdentifiers.assign(2, "");
  model->dataObjects.push_back(new LogDataObject(model));
  // An empty place, such as a data object that failed to build leaves behind; the destruction has
  // to pass over it.
  model->dataObjects.push_back(nullptr);
  model->countModelDofs();
  // Seven physical values plus the two constraint rows checked below.
  EXPECT_EQ(model->getNumOfAllDofInModel(), 9u);

  // q and c are destroyed after the model has been deleted, so their destructors must not reach
  // back into it.
  MBS_ModelPhysicalDofVector q(model);
  MBS_ModelConstraintDofVector c(model);
  ASSERT_EQ(c.getNumOfConstraints(), 2u);

  callLog.clear();
  // The measure comes first, here and before the force derivative below. The constraint then gives
  // its residual before its CqT piece is updated.
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &q, &q, &q, &c);
  EXPECT_EQ(callLog, (std::vector<std::string>{"measure.evaluate", "constraint.residual",
                                               "constraint.CqT"}));

  callLog.clear();
  std::string name = "par";
  model->getExternalForcesDPar(0.0, &q, &q, &q, &name, &q);
  EXPECT_EQ(callLog, (std::vector<std::string>{"measure.evaluate", "force.dpar par"}));

  callLog.clear();
  model->setTimeOfLastSuccessfulStep(1.0);
  EXPECT_EQ(callLog, (std::vector<std::string>{"body.time", "constraint.time", "force.time"}));

  // the first unfinished actor stops the questioning
  callLog.clear();
  // MBS_Actor moves its target in this call, so actors behind the first unfinished one do not step
  // in this round.
  EXPECT_FALSE(model->isFinalStateReached());
  EXPECT_EQ(callLog, (std::vector<std::string>{"actor0.step"}));

  callLog.clear();
  delete model;
  // The body goes after the force, constraint, measure and actors, and the data object goes last.
  // The actors go in list order.
  EXPECT_EQ(callLog, (std::vector<std::string>{"~force", "~constraint", "~measure", "~actor0",
                                               "~actor1", "~body", "~dataObject"}));
}
