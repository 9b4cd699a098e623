#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "FL_FunctionExpression.h"
#include "IO_DataModelBlock.h"
#include "MBS_1D_Function.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_Parameter.h"
#include "MBS_Spline_1D.h"
#include "MBS_StepFunction.h"
#include "TV_FiniteDifference.h"

namespace {

const double pi = 3.141592653589793;

// A model with the data objects and measures that the texts below name: parameters "Mass" (2)
// and "k" (100), the spline "Road" through six points, the cosine step "Ramp" from 0 to 4
// between 0 and 2, and the measures "DispX" and "VelX", whose stored values the tests set.
struct ExpressionModel {
  ExpressionModel() {
    addDataObject("Parameter", "Mass", {{"InitialValue", "2"}});
    addDataObject("Parameter", "k", {{"InitialValue", "100"}});
    addDataObject("Spline_1D", "Road",
                  {{"NumDataPts", "6"},
                   {"XData", "0, 1, 2, 3, 4, 5"},
                   {"YData", "0, 0.8, 1.5, 1.2, 0.4, -0.3"}});
    addDataObject("StepFunction", "Ramp",
                  {{"Begin", "0"},
                   {"InitialValue", "0"},
                   {"End", "2"},
                   {"FinalValue", "4"},
                   {"Mode", "cosine"}});
    dispX = addMeasure("DispX");
    velX = addMeasure("VelX");
  }

  void addDataObject(const std::string& subName, const std::string& name,
                     std::initializer_list<std::pair<const char*, std::string>> keys) {
    IO_DataModelBlock block("DataObject", "id-" + name, name, "");
    block.setSubName(subName);
    for (const auto& key : keys) block.addKeyValue(key.first, key.second);
    MBS_DataObject* object = nullptr;
    if (subName == "Parameter") object = new MBS_Parameter(&block, &model);
    if (subName == "Spline_1D") object = new MBS_Spline_1D(&block, &model);
    if (subName == "StepFunction") object = new MBS_StepFunction(&block, &model);
    ASSERT_EQ(object->errorString, "");
    model.dataObjects.push_back(object);
  }

  MBS_Measure* addMeasure(const std::string& name) {
    IO_DataModelBlock block("Measure", "id-" + name, name, "");
    model.measures.push_back(new MBS_Measure(&block, &model));
    return model.measures.back();
  }

  MBS_1D_DataObject* road() {
    return static_cast<MBS_1D_DataObject*>(model.getDataObjectByLabel("road"));
  }
  MBS_Parameter* mass() { return static_cast<MBS_Parameter*>(model.getDataObjectByLabel("mass")); }

  MBS_InternalModel model{nullptr, nullptr};
  MBS_Measure* dispX = nullptr;
  MBS_Measure* velX = nullptr;
};

// y0 + dy (1 - cos(pi (x - x0)/L)) / 2 inside [x0, x0 + L]
double cosineStep(double x, double x0, double L, double y0, double y1) {
  if (x < x0) return y0;
  if (x >= x0 + L) return y1;
  return y0 + (y1 - y0) * 0.5 * (1.0 - std::cos(pi * (x - x0) / L));
}

// d2F/dt2 by central differences of central differences
double secondDifference(const std::function<double(double)>& F, double t) {
  return tvtest::centralDerivative([&F](double s) { return tvtest::centralDerivative(F, s); }, t,
                                   1e-4);
}

const std::string parameterNotFound =
    "> not found in model! Check for typos like c_1 instead of c1, etc!\n";
const std::string measureNotFound =
    "> not found in model! Check for typos like disp_X instead of dispX, etc!\n";
const std::string stepUsage =
    "ERROR: Number of step arguments is wrong, 5 or 6 required!\n"
    "1...indep.var.expression\n"
    "2...begin of step\n"
    "3...initial value of step\n"
    "4...end of step\n"
    "5...final value of step\n"
    "6...mode of step (hard, polynomial, cosine)\n";
const std::string splineUsage =
    "ERROR: Number of spline arguments is wrong, 2 required!\n"
    "1...indep.var.expression\n"
    "2...label of spline data object\n";

}  // namespace

TEST(MBS_FunctionExpression, RewritesPlaceholders) {
  struct Case {
    const char* text;
    const char* rewritten;
    unsigned parameters, measures, functions;
    bool timeDependent;
  };
  const Case cases[] = {
      // labels and keywords in any case; a second reference reuses the index
      {"PARVAL[Mass]*parval[mass]+parval[K]", "par[0]*par[0]+par[1]", 2, 0, 0, false},
      {"meaval[DispX] - 2*MeaVal[dispx] + meaval[velx]", "mea[0] - 2*mea[0] + mea[1]", 0, 2, 0,
       false},
      {"3*SimTime[]^2 + simtime[ignored]", "3*time^2 + time", 0, 0, 0, true},
      // step placeholders are numbered before spline placeholders
      {"akispl[simtime[], Road] + step[simtime[],0,0,1,1] * step[2*simtime[], 1, 0, 2, 3, cosine]",
       "funx[2] + funx[0] * funx[1]", 0, 0, 3, true},
      // time-dependent only through a term
      {"2*step[simtime[],0,0,1,1]", "2*funx[0]", 0, 0, 1, true},
      // measures and parameters of an argument belong to the argument expression
      {"akispl[meaval[dispx], road]", "funx[0]", 0, 0, 1, false},
      {"", "", 0, 0, 0, false},
  };
  ExpressionModel m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MBS_FunctionExpression e(&m.model, c.text);
    EXPECT_EQ(e.errorString, "");
    EXPECT_EQ(e.text, c.rewritten);
    EXPECT_EQ(e.parameterCount, c.parameters);
    EXPECT_EQ(e.parameters.size(), c.parameters);
    EXPECT_EQ(e.measureCount, c.measures);
    EXPECT_EQ(e.measures.size(), c.measures);
    EXPECT_EQ(e.functionCount, c.functions);
    EXPECT_EQ(e.functions.size(), c.functions);
    EXPECT_EQ(e.timeDependent, c.timeDependent);
    // a vector per non-empty symbol, absent otherwise
    EXPECT_EQ(e.parameterDerivatives != nullptr, c.parameters > 0);
    EXPECT_EQ(e.measureDerivatives != nullptr, c.measures > 0);
    EXPECT_EQ(e.functionDerivatives != nullptr, c.functions > 0);
  }

  // the keyword may end a longer word; "xpar" is no symbol, so the evaluator rejects the text
  MBS_FunctionExpression unknown(&m.model, "xparval[mass]");
  EXPECT_EQ(unknown.text, "xpar[0]");
  EXPECT_EQ(unknown.errorString, "ERROR: Invalid function expression <xparval[mass]>!\n");
  // an empty text has no symbols and evaluates to 0
  MBS_FunctionExpression empty(&m.model, "");
  EXPECT_EQ(empty.formula->symbolCount, 0u);
  EXPECT_EQ(empty.evaluate(3.0), 0.0);
}

TEST(MBS_FunctionExpression, StepPlaceholdersMakeTheirOwnStepFunctions) {
  ExpressionModel m;
  const unsigned dataObjects = m.model.getNumOfDataObjects();
  MBS_FunctionExpression e(&m.model, "step[simtime[],0,0,1,1] + step[simtime[],0,0,1,1,cosine]");
  ASSERT_EQ(e.errorString, "");
  ASSERT_EQ(e.stepFunctions.size(), 2u);
  // both named after the model's data-object count, neither added to the model
  for (const auto& step : e.stepFunctions) {
    EXPECT_EQ(step->label, "stepfunction_" + std::to_string(dataObjects));
    EXPECT_EQ(step->identifier, "noUUID");
  }
  EXPECT_EQ(m.model.getNumOfDataObjects(), dataObjects);
  EXPECT_EQ(e.functions[0]->dataObject, e.stepFunctions[0].get());
  EXPECT_TRUE(e.functions[0]->argument->timeDependent);
  // without "Mode" a hard step at "Begin"
  EXPECT_DOUBLE_EQ(e.evaluate(-0.5), 0.0);
  EXPECT_DOUBLE_EQ(e.evaluate(0.5), 1.0 + 0.5);
  EXPECT_DOUBLE_EQ(e.evaluate(2.0), 2.0);
}

TEST(MBS_FunctionExpression, ErrorTexts) {
  struct Case {
    const char* text;
    std::string error;
    const char* rewritten;  // null: the text unchanged
  };
  const Case cases[] = {
      {"parval[ mass ]", "Parameter < mass " + parameterNotFound, nullptr},
      // a failed placeholder ends its pass; the later ones stay
      {"parval[c_1]+parval[mass]", "Parameter <c_1" + parameterNotFound, nullptr},
      {"parval[road]", "Given label <road> not of type Parameter!\n", nullptr},
      // the failed placeholder stays; the later simtime pass still rewrites inside it
      {"step[simtime[],0,0,1]", stepUsage, "step[time,0,0,1]"},
      {"step[simtime[],0,0,1,1,cosine,7]", stepUsage, "step[time,0,0,1,1,cosine,7]"},
      {"akispl[simtime[]]", splineUsage, "akispl[time]"},
      {"akispl[simtime[],mass]", "ERROR: mass no spline data!\n", "akispl[time,mass]"},
      {"akispl[simtime[],nothing]", "ERROR: nothing no spline data!\n", "akispl[time,nothing]"},
      {"meaval[disp_x]", "Measure <disp_x" + measureNotFound, nullptr},
      // one "]" too many: the bracket error at every occurrence still processed, then an
      // empty label; simtime[] is still replaced
      {"simtime[]]+parval[k]",
       "ERROR: wrong number of brackets in expression <simtime[]]+parval[k]>!\n"
       "Parameter <" +
           parameterNotFound +
           "ERROR: wrong number of brackets in expression <simtime[]]+parval[k]>!\n",
       "time]+parval[k]"},
      {"meaval[dispx",
       "ERROR: wrong number of brackets in expression <meaval[dispx>!\n"
       "Measure <" +
           measureNotFound,
       nullptr},
      // a parval inside an argument becomes par[0] of the enclosing text, which the argument
      // cannot evaluate
      {"akispl[parval[mass]*simtime[],road]",
       "ERROR: Invalid function expression <par[0]*simtime[]>!\n", "funx[0]"},
      {"akispl[step[simtime[],0,0,1,1]*3,road]",
       "ERROR: Invalid function expression <funx[0]*3>!\n", "funx[1]"},
      // "time" is bound only through simtime[]
      {"2*time", "ERROR: Invalid function expression <2*time>!\n", nullptr},
      {"sin(simtime[]", "ERROR: Invalid function expression <sin(simtime[]>!\n", "sin(time"},
      {"1/0",
       "ERROR: Evaluation of function expression results in INF! Check for division by "
       "zero!\n",
       nullptr},
      {"0/0", "ERROR: Evaluation of function expression results in QNAN!\n", nullptr},
      // the construction-time evaluation sees the measures at the initial state; these hold
      // their stored value there (0)
      {"1/meaval[dispx]",
       "ERROR: Evaluation of function expression results in INF! Check for "
       "division by zero!\n",
       "1/mea[0]"},
  };
  ExpressionModel m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MBS_FunctionExpression e(&m.model, c.text);
    EXPECT_EQ(e.errorString, c.error);
    EXPECT_EQ(e.text, c.rewritten != nullptr ? c.rewritten : c.text);
  }
  m.dispX->value = 0.5;
  MBS_FunctionExpression divided(&m.model, "1/meaval[dispx]");
  EXPECT_EQ(divided.errorString, "");
  EXPECT_DOUBLE_EQ(divided.formula->value, 2.0);

  // a relative measure holds 0 until its first evaluation; the trial evaluation evaluates it
  // at the initial state, where it is 4
  struct Gap : MBS_Measure {
    explicit Gap(MBS_Model* model) : MBS_Measure(nullptr, model) { label = "gap"; }
    double evaluate(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector*) override {
      value = q != nullptr && qd != nullptr && qdd != nullptr ? 4.0 : -1.0;
      return value;
    }
  };
  MBS_Measure* gap = new Gap(&m.model);
  m.model.measures.push_back(gap);
  MBS_FunctionExpression pull(&m.model, "-1/meaval[gap]");
  EXPECT_EQ(pull.errorString, "");
  EXPECT_DOUBLE_EQ(pull.formula->value, -0.25);
  EXPECT_EQ(gap->value, 4.0);
}

TEST(MBS_FunctionExpression, FailedStepFunctionFailsThePlaceholder) {
  ExpressionModel m;
  const std::string name = "stepfunction_" + std::to_string(m.model.getNumOfDataObjects());
  // the step function reads its pieces as plain numbers
  MBS_FunctionExpression e(&m.model, "10*step[simtime[],2*pi,0,1,1]");
  IO_DataModelBlock block("DataObject", "noUUID", name, "");
  block.setSubName("StepFunction");
  block.addKeyValue("Begin", "2*pi");
  block.addKeyValue("InitialValue", "0");
  block.addKeyValue("End", "1");
  block.addKeyValue("FinalValue", "1");
  MBS_StepFunction reference(&block, nullptr);
  ASSERT_NE(reference.errorString, "");

  // its error text, once, and no term that could later evaluate a missing step
  EXPECT_EQ(e.errorString, reference.errorString);
  EXPECT_EQ(e.text, "10*step[time,2*pi,0,1,1]");
  EXPECT_TRUE(e.stepFunctions.empty());
  EXPECT_EQ(e.functionCount, 0u);
  EXPECT_TRUE(std::isnan(e.evaluate(0.5)));
  // nothing reached the model directly
  EXPECT_EQ(m.model.errorString, "");
}

// Value, first and second time derivative against the closed form F(t) and its central
// differences, including non-linear uses of terms (products with time, powers, functions of
// terms), whose second derivative needs the mixed and second-order terms.
TEST(MBS_FunctionExpression, TimeDerivativesMatchClosedForms) {
  ExpressionModel m;
  MBS_1D_DataObject* road = m.road();
  auto g = [road](double x) { return road->getValue(x); };
  struct Case {
    const char* text;
    std::function<double(double)> F;
    double t;
  };
  const Case cases[] = {
      {"3*simtime[]^2", [](double t) { return 3 * t * t; }, 2.0},
      {"parval[mass]*sin(SIMTIME[])", [](double t) { return 2 * std::sin(t); }, 0.9},
      {"step[simtime[],0,0,1,1,cosine]", [](double t) { return cosineStep(t, 0, 1, 0, 1); }, 0.3},
      {"step[2*simtime[],0,1,1,3,polynomial]",
       [](double t) {
         const double u = 2 * t;  // 1 + 2 (126u^5 - 420u^6 + 540u^7 - 315u^8 + 70u^9)
         return 1 + 2 * std::pow(u, 5) *
                        (126 - 420 * u + 540 * u * u - 315 * std::pow(u, 3) + 70 * std::pow(u, 4));
       },
       0.2},
      // a data-object step through akispl
      {"akispl[simtime[], ramp]", [](double t) { return cosineStep(t, 0, 2, 0, 4); }, 0.7},
      {"akispl[simtime[],road]", [g](double t) { return g(t); }, 1.3},
      {"akispl[sin(simtime[]) + 2, road]", [g](double t) { return g(std::sin(t) + 2); }, 0.4},
      {"simtime[]*step[simtime[],0,0,1,1,cosine]",
       [](double t) { return t * cosineStep(t, 0, 1, 0, 1); }, 0.4},
      {"step[simtime[],0,0,1,1,cosine]^2",
       [](double t) { return std::pow(cosineStep(t, 0, 1, 0, 1), 2); }, 0.6},
      {"sin(akispl[simtime[],road])", [g](double t) { return std::sin(g(t)); }, 2.6},
      {"akispl[simtime[],road]*akispl[2*simtime[],road]*simtime[]",
       [g](double t) { return g(t) * g(2 * t) * t; }, 1.2},
      // a hard step has no derivative away from its jump
      {"step[simtime[],0.5,1,1.5,3]", [](double t) { return t < 0.5 ? 1.0 : 3.0; }, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MBS_FunctionExpression e(&m.model, c.text);
    ASSERT_EQ(e.errorString, "");
    ASSERT_TRUE(e.timeDependent);
    EXPECT_NEAR(e.evaluate(c.t), c.F(c.t), 1e-12);
    const double first = e.evaluateTimeDerivative(c.t);
    EXPECT_EQ(e.timeDerivative, first);
    EXPECT_TRUE(tvtest::checkDerivative(c.F, c.t, first, 1e-6, 1e-7));
    const double second = e.evaluateSecondTimeDerivative(c.t);
    EXPECT_EQ(e.secondTimeDerivative, second);
    const double expected = secondDifference(c.F, c.t);
    EXPECT_NEAR(second, expected, 1e-4 * std::fabs(expected) + 1e-4);
  }
}

TEST(MBS_FunctionExpression, TimeDerivativesOfTheTermsInClosedForm) {
  ExpressionModel m;
  // 3t^2 at t = 2
  MBS_FunctionExpression square(&m.model, "3*simtime[]^2");
  EXPECT_NEAR(square.evaluateTimeDerivative(2.0), 12.0, 1e-7);
  EXPECT_NEAR(square.evaluateSecondTimeDerivative(2.0), 6.0, 1e-5);

  // a term of simtime[] adds d1 and d2, one of 2*simtime[] adds 2 d1 and 4 d2 (dF/dfunx = 5)
  MBS_FunctionExpression once(&m.model, "5*step[simtime[],0,0,1,1,polynomial]");
  MBS_FunctionExpression twice(&m.model, "5*step[2*simtime[],0,0,1,1,polynomial]");
  const double t = 0.3;
  MBS_StepFunction* step = once.stepFunctions[0].get();
  EXPECT_NEAR(once.evaluateTimeDerivative(t), 5 * step->getFirstDerivative(t), 1e-7);
  EXPECT_NEAR(once.evaluateSecondTimeDerivative(t), 5 * step->getSecondDerivative(t), 1e-4);
  EXPECT_NEAR(twice.evaluateTimeDerivative(t), 5 * 2 * step->getFirstDerivative(2 * t), 1e-7);
  EXPECT_NEAR(twice.evaluateSecondTimeDerivative(t), 5 * 4 * step->getSecondDerivative(2 * t),
              1e-4);
  EXPECT_NEAR(twice.functions[0]->argumentValue, 2 * t, 1e-15);

  // sin(g(t)): cos(g) g'' - sin(g) g'^2 with the spline's own derivatives
  MBS_1D_DataObject* road = m.road();
  MBS_FunctionExpression sine(&m.model, "sin(akispl[simtime[],road])");
  const double s = 2.6, g = road->getValue(s), g1 = road->getFirstDerivative(s),
               g2 = road->getSecondDerivative(s);
  EXPECT_NEAR(sine.evaluateTimeDerivative(s), std::cos(g) * g1, 1e-7);
  EXPECT_NEAR(sine.evaluateSecondTimeDerivative(s), std::cos(g) * g2 - std::sin(g) * g1 * g1, 1e-5);

  // no time: both derivatives stay 0
  MBS_FunctionExpression constant(&m.model, "parval[mass]*akispl[meaval[dispx],road]");
  m.dispX->value = 1.5;
  EXPECT_FALSE(constant.timeDependent);
  EXPECT_EQ(constant.evaluateTimeDerivative(1.0), 0.0);
  EXPECT_EQ(constant.evaluateSecondTimeDerivative(1.0), 0.0);
  EXPECT_DOUBLE_EQ(constant.evaluate(1.0), 2.0 * road->getValue(1.5));
}

TEST(MBS_FunctionExpression, MeasureAndParameterPartials) {
  ExpressionModel m;
  // F = k (dispx - mass)^2 + velx t
  MBS_FunctionExpression e(&m.model,
                           "parval[k]*(meaval[dispx]-parval[mass])^2 + meaval[velx]*simtime[]");
  ASSERT_EQ(e.errorString, "");
  ASSERT_EQ(e.measureCount, 2u);
  ASSERT_EQ(e.parameterCount, 2u);
  EXPECT_EQ(e.measures[0], m.dispX);
  EXPECT_EQ(e.measures[1], m.velX);
  EXPECT_EQ(e.getIndexOfParameter("k"), 0);
  EXPECT_EQ(e.getIndexOfParameter("mass"), 1);
  EXPECT_EQ(e.getIndexOfParameter("MASS"), -1);
  EXPECT_EQ(e.getIndexOfParameter("road"), -1);

  struct State {
    double dispX, velX, t;
  };
  for (const State& s : {State{0.5, 3.0, 2.0}, State{2.5, -1.0, 0.0}}) {
    // the stored values are read, the measures are not evaluated
    m.dispX->value = s.dispX;
    m.velX->value = s.velX;
    const double d = s.dispX - 2.0;
    EXPECT_NEAR(e.evaluate(s.t), 100 * d * d + s.velX * s.t, 1e-10);
    e.computeMeasureDerivatives(s.t);
    EXPECT_NEAR(e.measureDerivatives->data[0], 200 * d, 1e-6);
    EXPECT_NEAR(e.measureDerivatives->data[1], s.t, 1e-8);
    e.computeParameterDerivatives(s.t);
    EXPECT_NEAR(e.parameterDerivatives->data[0], d * d, 1e-8);
    EXPECT_NEAR(e.parameterDerivatives->data[1], -200 * d, 1e-6);
  }

  // a changed parameter counts from the next call
  m.mass()->value = 3.0;
  EXPECT_NEAR(e.evaluate(0.0), 100 * (2.5 - 3.0) * (2.5 - 3.0), 1e-10);

  // without measures or parameters the partials only refresh
  MBS_FunctionExpression timeOnly(&m.model, "simtime[]");
  timeOnly.computeMeasureDerivatives(4.0);
  timeOnly.computeParameterDerivatives(4.0);
  EXPECT_EQ(timeOnly.time, 4.0);
  EXPECT_EQ(timeOnly.measureDerivatives, nullptr);
}

TEST(MBS_FunctionExpression, WithoutAModelEveryLookupFails) {
  MBS_FunctionExpression e(nullptr, "parval[a] + step[simtime[],0,0,1,1] + meaval[b]");
  EXPECT_EQ(e.errorString, "Parameter <a" + parameterNotFound + "Measure <b" + measureNotFound);
  EXPECT_EQ(e.stepFunctions.size(), 1u);
  EXPECT_EQ(e.stepFunctions[0]->label, "stepfunction_0");
}
