// Evaluations per second of a typical force expression through the whole chain: a spring,
// damper and tabulated preload on one rigid body, written as a formula of a parameter,
// measures, a spline, a step function and time. One evaluation refreshes the bodies, the
// measures, the expression and its measure derivatives, the direction and the generalized
// force; the second benchmark adds the force's Jacobian pieces. Each iteration moves the state
// as a solver does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// Builds a one-body model in memory and times the evaluation of its single force, with and without
// the Jacobian update. The blocks describing the parameter, spline, body, measures and force go
// into a data model, from which the model is made; Chain holds these together with the state
// vectors. Each iteration raises the time, shifts the body slightly and then updates bodies,
// measures and force in that order. The formula refers to k, x1, v1 and preload by block name, so
// renaming one of those blocks means changing this text as well.
const char* const forceText =
    "-parval[k]*(meaval[x1] - 1) - 2*meaval[v1] + akispl[meaval[x1], preload] * "
    "step[simtime[], 0, 0, 0.5, 1]";

IO_DataModelBlock* block(const std::string& type, const std::string& subName, const std::string& id,
                         const std::string& name,
                         std::initializer_list<std::pair<const char*, const char*>> keys) {
  // The argument order differs from the helper's own: the constructor takes the id before the
  // name, and the sub-name is set separately.
  IO_DataModelBlock* b = new IO_DataModelBlock(type, id, name, "");
  b->setSubName(subName);
  for (const auto& key : keys) b->addKeyValue(key.first, key.second);
  return b;
}

// The blocks refer to one another by text: "1, 0" in BodyIDs is the body with id 1 below and 0,
// for which no block is added. There is no Constraint block, so the body is free to move.
void addModel(IO_DataModel* dataModel) {
  dataModel->addBlock(block("DataObject", "Parameter", "1", "k", {{"InitialValue", "100"}}));
  dataModel->addBlock(
      block("DataObject", "Spline_1D", "2", "preload",
            {{"NumDataPts", "5"}, {"XData", "0, 0.5, 1, 1.5, 2"}, {"YData", "0, 0.2, 1, 1.8, 2"}}));
  dataModel->addBlock(block("Body", "Rigid_EulerParameter_PAI", "1", "body",
                            {{"Mass", "1.0"},
                             {"Inertia", "0.1, 0.2, 0.3"},
                             {"LocationCenterMass", "1.1, 0, 0"},
                             {"OrientationPAI", "1, 0, 0, 0, 1, 0, 0, 0, 1"},
                             {"InitialVelocityVector", "0.3, 0, 0"},
                             {"InitialOmegaVector", "0, 0, 1"}}));
  // Both measures and the force use the same two points, 1.2, 0.1, 0 and the origin, so the
  // formula works with the displacement and velocity of the points the force acts between.
  dataModel->addBlock(block("Measure", "Translational", "11", "x1",
                            {{"BodyIDs", "1, 0"},
                             {"MeasureMode", "disp"},
                             {"MeasureCoordinate", "X"},
                             {"MeasureLocation_Body1", "1.2, 0.1, 0"},
                             {"MeasureLocation_Body2", "0, 0, 0"}}));
  dataModel->addBlock(block("Measure", "Translational", "12", "v1",
                            {{"BodyIDs", "1, 0"},
                             {"MeasureMode", "vel"},
                             {"MeasureCoordinate", "X"},
                             {"MeasureLocation_Body1", "1.2, 0.1, 0"},
                             {"MeasureLocation_Body2", "0, 0, 0"}}));
  dataModel->addBlock(block("Force", "GenericForce", "21", "spring",
                            {{"BodyIDs", "1, 0"},
                             {"ForceExpression", forceText},
                             {"PointOfApplication_Body1", "1.2, 0.1, 0"},
                             {"PointOfApplication_Body2", "0, 0, 0"},
                             {"ForceDirectionType", "In-line-of-sight"}}));
}

// Fills the data model before the model is made from it. Having both steps in one function lets
// Chain call them from its initialiser list.
MBS_Model* buildModel(IO_DataModel* dataModel, IO_OutputManager* output) {
  addModel(dataModel);
  return MBS_Model::makeModel(dataModel, output);
}

struct Chain {
  // no console and no status file
  Chain()
      : output("", "force", "", false, false),
        dataModel("force", ""),
        model(buildModel(&dataModel, &output)),
        q(model.get()),
        qd(model.get()),
        qdd(model.get()),
        out(model.get()),
        lambda(model.get()) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  }
  // Confirms that the one force and both measures came through the build, since timings of a model
  // lacking any of them would not be those of the full chain.
  bool valid() const {
    return model != nullptr && model->getNumOfExternalForces() == 1 &&
           model->getNumOfMeasures() == 2;
  }
  // one evaluation at time t, the body moved along x
  void evaluate(double t) {
    // Element 0 is the body's x position, and 1.1 is the x of its mass centre in the Body block. A
    // time step of 1e-6 moves it by 5e-8, enough to give the formula new input while the state
    // stays practically the same. The velocities keep their initial values.
    q.wholeVector->data[0] = 1.1 + 0.05 * t;
    // The order matters: the measures are taken from the updated bodies, and the force expression
    // reads the measures. Swapping the calls would evaluate the force with values from the
    // previous iteration.
    model->updateMatricesForEquationOfMotion(t, &q, &qd, &qdd);
    model->updateMeasures(t, &q, &qd, &qdd);
    model->getExternalForces(t, &q, &qd, &qdd, &out);
  }

  // Members are constructed in this order, whatever the initialiser list says: the model needs
  // output and dataModel, and the vectors need the model. Destruction runs in reverse, so the
  // model goes before the two objects it was given pointers to. Keep the order when adding
  // members.
  IO_OutputManager output;
  IO_DataModel dataModel;
  std::unique_ptr<MBS_Model> model;
  MBS_ModelPhysicalDofVector q, qd, qdd, out;
  MBS_ModelConstraintDofVector lambda;
};

void BM_ExpressionForce_Evaluation(benchmark::State& state) {
  Chain chain;
  if (!chain.valid()) {
    state.SkipWithError("the model could not be built");
    return;
  }
  double t = 0.0;
  for (auto _ : state) {
    t += 1e-6;
    chain.evaluate(t);
    // Reading one element of the result keeps the evaluation observable to the compiler.
    benchmark::DoNotOptimize(chain.out.wholeVector->data[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionForce_Evaluation);

void BM_ExpressionForce_EvaluationAndJacobianPieces(benchmark::State& state) {
  Chain chain;
  if (!chain.valid()) {
    state.SkipWithError("the model could not be built");
    return;
  }
  double t = 0.0;
  for (auto _ : state) {
    t += 1e-6;
    chain.evaluate(t);
    // Follows evaluate with the same time and state, so the Jacobian pieces belong to the force
    // just computed. lambda is passed as constructed, as nothing here writes to it beforehand.
    chain.model->updateMatricesForJacobian(t, &chain.q, &chain.qd, &chain.qdd, &chain.lambda);
    benchmark::DoNotOptimize(chain.out.wholeVector->data[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionForce_EvaluationAndJacobianPieces);

}  // namespace
