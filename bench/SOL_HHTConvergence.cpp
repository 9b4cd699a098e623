// Observed order of the HHT integrator: position and velocity errors at the end time for
// h = 2e-3 ... 1.25e-4 at fixed steps, on spinning bodies, a heavy top, pendulums, a chain and a
// four-bar, against independent references (closed forms, or minimal coordinates integrated by
// classical Runge-Kutta at a step of 1e-5), with ModifyNewmark no and yes; and the spectral
// radius at infinity of the scheme on a linear oscillator. Then the step-size control at three
// tolerances, with and without reused factorisations, with steps landing on the end time only
// or on output times every 0.01 s, and with a SolverMaxTimeStep that leaves every step to the
// tolerance; the accelerations at output times after short landing
// steps; and the four-bar under forced step sequences. A program, not a test:
//   build/bench/tv_convergence [part of a model name | control[part of a model name] | landing
//                               | sequences]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "IO_TvsFileReader.h"
#include "MBS_Model.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_DynSolverHHT.h"
#include "SOL_DynSolverHHTParameter.h"
#include "SOL_SimTimeManagerHHT.h"
#include "SOL_Solver.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kG = 9.81;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>;  // row-major

// ---- small dense forms ----

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 transposedTimes(const Mat3& A, const Vec3& x) {
  return {A[0] * x[0] + A[3] * x[1] + A[6] * x[2], A[1] * x[0] + A[4] * x[1] + A[7] * x[2],
          A[2] * x[0] + A[5] * x[1] + A[8] * x[2]};
}

// A(p) = (e0^2 - e.e) I + 2 e e^T + 2 e0 [e]x
Mat3 rotationOf(const double* p) {
  const double e0 = p[0], x = p[1], y = p[2], z = p[3];
  const double d = e0 * e0 - x * x - y * y - z * z;
  return {d + 2 * x * x,        2 * (x * y - e0 * z), 2 * (x * z + e0 * y),
          2 * (x * y + e0 * z), d + 2 * y * y,        2 * (y * z - e0 * x),
          2 * (x * z - e0 * y), 2 * (y * z + e0 * x), d + 2 * z * z};
}

// body-fixed angular velocity 2 Gbar(p) pd
Vec3 bodyOmegaOf(const double* p, const double* pd) {
  return {2.0 * (-p[1] * pd[0] + p[0] * pd[1] + p[3] * pd[2] - p[2] * pd[3]),
          2.0 * (-p[2] * pd[0] - p[3] * pd[1] + p[0] * pd[2] + p[1] * pd[3]),
          2.0 * (-p[3] * pd[0] + p[2] * pd[1] - p[1] * pd[2] + p[0] * pd[3])};
}

// Solves A x = b (n x n, row-major) by Gaussian elimination with partial pivoting.
std::vector<double> solve(std::vector<double> A, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(A[i * n + k]) > std::fabs(A[pivot * n + k])) pivot = i;
    for (std::size_t j = 0; j < n; ++j) std::swap(A[k * n + j], A[pivot * n + j]);
    std::swap(b[k], b[pivot]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const double f = A[i * n + k] / A[k * n + k];
      for (std::size_t j = k; j < n; ++j) A[i * n + j] -= f * A[k * n + j];
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= A[k * n + j] * x[j];
    x[k] = s / A[k * n + k];
  }
  return x;
}

// Classical Runge-Kutta for y' = f(y) over [0, T] with steps of about h.
std::vector<double> rungeKutta(
    const std::function<std::vector<double>(const std::vector<double>&)>& f, std::vector<double> y,
    double T, double h) {
  const int steps = static_cast<int>(std::ceil(T / h));
  const double dt = T / steps;
  const std::size_t n = y.size();
  std::vector<double> tmp(n);
  for (int s = 0; s < steps; ++s) {
    const std::vector<double> k1 = f(y);
    for (std::size_t i = 0; i < n; ++i) tmp[i] = y[i] + 0.5 * dt * k1[i];
    const std::vector<double> k2 = f(tmp);
    for (std::size_t i = 0; i < n; ++i) tmp[i] = y[i] + 0.5 * dt * k2[i];
    const std::vector<double> k3 = f(tmp);
    for (std::size_t i = 0; i < n; ++i) tmp[i] = y[i] + dt * k3[i];
    const std::vector<double> k4 = f(tmp);
    for (std::size_t i = 0; i < n; ++i) y[i] += dt / 6.0 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
  return y;
}

const double kReferenceStep = 1e-5;

// ---- references ----

// Rigid body turning about a point fixed in space, its centre of mass at c from that point in
// body axes: Jo w' = -w x Jo w + c x (m A^T g), A' = A [w]x. State: A (9), w (3). A free body
// is c = 0 and g = 0.
std::vector<double> rigidBodyReference(const Vec3& inertia, double mass, const Vec3& c,
                                       const Vec3& g, const Vec3& omega0, double T) {
  // Jo = Jc + m (|c|^2 I - c c^T)
  double Jo[9];
  const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      Jo[3 * i + j] = (i == j ? inertia[i] : 0.0) + mass * ((i == j ? cc : 0.0) - c[i] * c[j]);
  auto f = [&](const std::vector<double>& y) {
    Mat3 A;
    std::copy(y.begin(), y.begin() + 9, A.begin());
    const Vec3 w = {y[9], y[10], y[11]};
    std::vector<double> dy(12);
    // A' = A [w]x
    for (int i = 0; i < 3; ++i) {
      const Vec3 row = {A[3 * i], A[3 * i + 1], A[3 * i + 2]};
      const Vec3 d = cross(row, w);  // (row [w]x) = row x w
      for (int j = 0; j < 3; ++j) dy[3 * i + j] = d[j];
    }
    const Vec3 Jw = {Jo[0] * w[0] + Jo[1] * w[1] + Jo[2] * w[2],
                     Jo[3] * w[0] + Jo[4] * w[1] + Jo[5] * w[2],
                     Jo[6] * w[0] + Jo[7] * w[1] + Jo[8] * w[2]};
    const Vec3 gb = transposedTimes(A, g);
    const Vec3 weight = {mass * gb[0], mass * gb[1], mass * gb[2]};
    const Vec3 a = cross(Jw, w);
    const Vec3 b = cross(c, weight);
    const std::vector<double> rhs = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    const std::vector<double> wd = solve(std::vector<double>(Jo, Jo + 9), rhs);
    for (int j = 0; j < 3; ++j) dy[9 + j] = wd[j];
    return dy;
  };
  std::vector<double> y = {1, 0, 0, 0, 1, 0, 0, 0, 1, omega0[0], omega0[1], omega0[2]};
  return rungeKutta(f, y, T, kReferenceStep);
}

// Planar chain of n equal bars in the xz plane, pinned at the origin and end to end, angles
// phi_k from the x axis, gravity -z: centre of mass at cmFraction of each bar's length, inertia
// J about the pin axis through the centre of mass. State: phi (n), phid (n).
struct Chain {
  int n;
  double L, m, cmFraction, J;
  // a_ik: d(cm_i)/d(phi_k) / (L u'_k)
  double a(int i, int k) const { return k < i ? 1.0 : (k == i ? cmFraction : 0.0); }
  std::vector<double> rates(const std::vector<double>& y) const {
    std::vector<double> M(n * n), rhs(n);
    for (int k = 0; k < n; ++k) {
      double weightFactor = 0.0;
      for (int i = 0; i < n; ++i) weightFactor += a(i, k);
      rhs[k] = -m * kG * L * weightFactor * std::cos(y[k]);
      for (int l = 0; l < n; ++l) {
        double S = 0.0;
        for (int i = 0; i < n; ++i) S += a(i, k) * a(i, l);
        M[k * n + l] = m * L * L * S * std::cos(y[k] - y[l]) + (k == l ? J : 0.0);
        rhs[k] += m * L * L * S * std::sin(y[l] - y[k]) * y[n + l] * y[n + l];
      }
    }
    const std::vector<double> phidd = solve(M, rhs);
    std::vector<double> dy(2 * n);
    for (int k = 0; k < n; ++k) {
      dy[k] = y[n + k];
      dy[n + k] = phidd[k];
    }
    return dy;
  }
  // centres of mass (x, z) and their velocities of the state y
  void centres(const std::vector<double>& y, std::vector<double>* r, std::vector<double>* v) const {
    r->assign(2 * n, 0.0);
    v->assign(2 * n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k <= i; ++k) {
        const double f = a(i, k) * L;
        (*r)[2 * i] += f * std::cos(y[k]);
        (*r)[2 * i + 1] += f * std::sin(y[k]);
        (*v)[2 * i] -= f * std::sin(y[k]) * y[n + k];
        (*v)[2 * i + 1] += f * std::cos(y[k]) * y[n + k];
      }
  }
};

// ---- models ----

std::string number(double x) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.precision(17);
  s << x;
  return s.str();
}

std::string vec(const Vec3& x) { return number(x[0]) + ", " + number(x[1]) + ", " + number(x[2]); }

std::string body(int id, const Vec3& position, double mass, const Vec3& inertia,
                 const Vec3& velocity, const Vec3& omega) {
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = b" + std::to_string(id) +
         "\n\tBodyID = " + std::to_string(id) + "\n\tInitialVelocityVector = " + vec(velocity) +
         "\n\tInitialOmegaVector = " + vec(omega) + "\n\tMass = " + number(mass) +
         "\n\tLocationCenterMass = " + vec(position) + "\n\tInertia = " + vec(inertia) +
         "\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
}

std::string lock(int id, int body1, int body2, const Vec3& location,
                 const std::vector<std::string>& fixed) {
  std::string text = "Constraint Generic\n\tConstraintID = c" + std::to_string(id) +
                     "\n\tBodyIDs = " + std::to_string(body1) + ", " + std::to_string(body2) +
                     "\n\tLocation = " + vec(location) + "\n";
  for (const std::string& key : fixed) text += "\t" + key + "Fixed = yes\n";
  return text + "EndConstraint\n";
}

std::string gravity(const Vec3& g) {
  return "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = " + vec(g) +
         "\n\tActivationTime = 0\nEndForce\n";
}

// A model: its elements, end time, and the errors of a solver state against the reference.
struct Model {
  std::string name;
  std::string elements;
  double T;
  // position and velocity errors of the solver's state at T
  std::function<void(const SOL_Solver&, double*, double*)> errors;
};

double maxAbsDiff(const double* a, const double* b, std::size_t n) {
  double e = 0.0;
  for (std::size_t i = 0; i < n; ++i) e = std::max(e, std::fabs(a[i] - b[i]));
  return e;
}

// one body turning about its centre or a fixed point: rotation matrix and body angular velocity
Model rigidBodyModel(const std::string& name, const Vec3& inertia, double mass, const Vec3& c,
                     const Vec3& g, const Vec3& omega, double T) {
  Model model;
  model.name = name;
  model.T = T;
  const bool pinned = c[0] != 0.0 || c[1] != 0.0 || c[2] != 0.0;
  // the fixed point at the origin, the centre of mass at c with the velocity w x c
  model.elements = body(1, c, mass, inertia, cross(omega, c), omega);
  if (pinned) model.elements += lock(1, 1, 0, {0, 0, 0}, {"dx", "dy", "dz"}) + gravity(g);
  const std::vector<double> ref = rigidBodyReference(inertia, mass, c, g, omega, T);
  model.errors = [ref](const SOL_Solver& s, double* ep, double* ev) {
    const double* p = s.q.rotationalViews[0]->data;
    const double* pd = s.qd.rotationalViews[0]->data;
    const Mat3 A = rotationOf(p);
    const Vec3 w = bodyOmegaOf(p, pd);
    *ep = maxAbsDiff(A.data(), ref.data(), 9);
    *ev = maxAbsDiff(w.data(), ref.data() + 9, 3);
  };
  return model;
}

// planar chain of n bars along x from the origin, released at rest, pins about y
Model chainModel(const std::string& name, int n, double L, double m, double cmFraction, double J,
                 double T) {
  Model model;
  model.name = name;
  model.T = T;
  for (int i = 0; i < n; ++i) {
    model.elements +=
        body(i + 1, {(i + cmFraction) * L, 0, 0}, m, {0.01, J, J}, {0, 0, 0}, {0, 0, 0});
    model.elements += lock(i + 1, i + 1, i, {i * L, 0, 0}, {"dx", "dy", "dz", "ax", "az"});
  }
  model.elements += gravity({0, 0, -kG});
  const Chain chain{n, L, m, cmFraction, J};
  const std::vector<double> y =
      rungeKutta([chain](const std::vector<double>& x) { return chain.rates(x); },
                 std::vector<double>(2 * n, 0.0), T, kReferenceStep);
  std::vector<double> r, v;
  chain.centres(y, &r, &v);
  model.errors = [n, r, v](const SOL_Solver& s, double* ep, double* ev) {
    *ep = *ev = 0.0;
    for (int i = 0; i < n; ++i) {
      const double* x = s.q.translationalViews[i]->data;
      const double* xd = s.qd.translationalViews[i]->data;
      *ep = std::max({*ep, std::fabs(x[0] - r[2 * i]), std::fabs(x[2] - r[2 * i + 1])});
      *ev = std::max({*ev, std::fabs(xd[0] - v[2 * i]), std::fabs(xd[2] - v[2 * i + 1])});
    }
  };
  return model;
}

// The parallelogram four-bar: crank (0,0)-(0,1), coupler (0,1)-(1,1), rocker (1,0)-(1,1), bars of
// 1 m and 1 kg, gravity -y, crank tip at 1 m/s in x. One degree of freedom: the crank angle
// theta, (5/3) m L^2 theta'' = -2 m g L cos(theta); the coupler translates.
Model fourBarModel(double T) {
  const double L = 1.0, m = 1.0, J = m * L * L / 12.0, w0 = -1.0;
  Model model;
  model.name = "A02 four-bar";
  model.T = T;
  model.elements = body(1, {0, 0.5, 0}, m, {J, 0.01, J}, {-0.5 * w0, 0, 0}, {0, 0, w0}) +
                   body(2, {0.5, 1, 0}, m, {0.01, J, J}, {-w0, 0, 0}, {0, 0, 0}) +
                   body(3, {1, 0.5, 0}, m, {J, 0.01, J}, {-0.5 * w0, 0, 0}, {0, 0, w0}) +
                   lock(1, 1, 0, {0, 0, 0}, {"dx", "dy", "dz", "ax", "ay"}) +
                   lock(2, 2, 1, {0, 1, 0}, {"dx", "dy", "dz", "ax", "ay"}) +
                   lock(3, 3, 0, {1, 0, 0}, {"dx", "dy", "dz", "ax", "ay"}) +
                   lock(4, 2, 3, {1, 1, 0}, {"dx", "dy"}) + gravity({0, -kG, 0});
  const std::vector<double> y = rungeKutta(
      [=](const std::vector<double>& x) {
        return std::vector<double>{x[1],
                                   -2.0 * m * kG * L * std::cos(x[0]) / (5.0 / 3.0 * m * L * L)};
      },
      {kPi / 2, w0}, T, kReferenceStep);
  const double th = y[0], thd = y[1];
  // centres: crank and rocker at (0 or 1) + L/2 (cos, sin), coupler at (L/2 + L cos, L sin)
  const double r[3][2] = {{0.5 * L * std::cos(th), 0.5 * L * std::sin(th)},
                          {0.5 * L + L * std::cos(th), L * std::sin(th)},
                          {1.0 + 0.5 * L * std::cos(th), 0.5 * L * std::sin(th)}};
  const double v[3][2] = {{-0.5 * L * std::sin(th) * thd, 0.5 * L * std::cos(th) * thd},
                          {-L * std::sin(th) * thd, L * std::cos(th) * thd},
                          {-0.5 * L * std::sin(th) * thd, 0.5 * L * std::cos(th) * thd}};
  std::vector<double> rv, vv;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) {
      rv.push_back(r[i][k]);
      vv.push_back(v[i][k]);
    }
  model.errors = [rv, vv](const SOL_Solver& s, double* ep, double* ev) {
    *ep = *ev = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double* x = s.q.translationalViews[i]->data;
      const double* xd = s.qd.translationalViews[i]->data;
      for (int k = 0; k < 2; ++k) {
        *ep = std::max(*ep, std::fabs(x[k] - rv[2 * i + k]));
        *ev = std::max(*ev, std::fabs(xd[k] - vv[2 * i + k]));
      }
    }
  };
  return model;
}

// ---- runs ----

// A run's objects; the solver holds the state at the end time.
struct Run {
  std::unique_ptr<IO_TvsFileReader> reader;
  std::unique_ptr<IO_OutputManager> output;
  std::unique_ptr<MBS_Model> model;
  std::unique_ptr<IO_DataModelBlock> solverBlock;
  std::unique_ptr<SOL_Solver> solver;
};

// Options of a run besides the model, hMax, ModifyNewmark, tolerance and inner iterations.
struct RunOptions {
  // steps held at hMax: the local error test scaled away, the corrector's bound kept
  bool fixedStep = false;
  // > 0: the end time of each solver run is the next output time, as in the solver program
  double outputStep = 0.0;
  // when set, the size of step k (0, 1, ...), forced through SolverMaxTimeStep
  std::function<double(int)> stepSizes;
  // called at every output time with the accepted state there
  std::function<void(const SOL_DynSolverHHT&)> atOutput;
};

// The model's solver after a run to T; false when it failed. Counts accepted steps and retries.
bool runControlled(const std::string& folder, const Model& m, double hMax, bool modifyNewmark,
                   const std::string& tolerance, const std::string& iterations,
                   const RunOptions& options, Run* run, double* steps = nullptr,
                   double* rejected = nullptr) {
  const std::string path = folder + "/model.tvs";
  {
    std::ofstream file(path);
    file << "Header talveroHeader\n% convergence\nEndHeader\n" << m.elements;
  }
  run->reader.reset(new IO_TvsFileReader(path));
  run->output.reset(new IO_OutputManager(folder, "model", "", false, false));
  run->model.reset(MBS_Model::makeModel(run->reader->getDataModel(), run->output.get()));
  if (run->model == nullptr) return false;
  IO_DataModelBlock* block = new IO_DataModelBlock("Solver", "noUUID", "", "");
  run->solverBlock.reset(block);
  block->setSubName("HHT");
  block->addKeyValue("Alpha", "-0.1");
  block->addKeyValue("MaxNumberOfInnerIterations", iterations);
  block->addKeyValue("GlobalErrorTolerance", tolerance);
  block->addKeyValue("SolverMaxTimeStep", number(hMax));
  // fixed steps stop below hMax / 2, so a step shortened onto the end time takes hMax / 2
  // instead; end times are multiples of the steps
  const bool heldSteps = options.fixedStep && !options.stepSizes;
  block->addKeyValue("SolverMinTimeStep", number(heldSteps ? 0.5 * hMax : 1e-9));
  block->addKeyValue("ModifyNewmark", modifyNewmark ? "yes" : "no");
  run->solver.reset(SOL_Solver::makeSolver(run->model.get(), block, run->output.get(), nullptr));
  auto* hht = dynamic_cast<SOL_DynSolverHHT*>(run->solver.get());
  if (hht == nullptr || !hht->errorText.empty()) return false;
  if (options.fixedStep) hht->errorDenominator *= 1e30;
  run->model->copyInitialDataIntoPhysicalDofVector(&hht->q, &hht->qd);
  auto outputTime = [&](int k) {
    return options.outputStep > 0.0 ? std::min(m.T, k * options.outputStep) : m.T;
  };
  int output = 1;
  hht->setEndTime(outputTime(output));
  hht->setEndTimeEnforced(true);
  if (!hht->initialize()) return false;
  if (options.fixedStep) hht->timeManagerHHT->errorEstimate = 0.0;  // first step h, not 0.9 h
  double accepted = 0.0, retried = 0.0, t = hht->getCurrentTime();
  for (int i = 0; i < 100000000; ++i) {
    if (options.stepSizes) {
      // with the error test scaled away the step is SolverMaxTimeStep
      hht->timeManagerHHT->parameter->solverMaxTimeStep =
          options.stepSizes(static_cast<int>(accepted));
    }
    const bool done = hht->solveNextStep();
    if (hht->getCurrentTime() > t)
      accepted += 1.0;
    else
      retried += 1.0;
    t = hht->getCurrentTime();
    if (!done) continue;
    if (!hht->isEndTimeReached()) return false;
    if (options.atOutput) options.atOutput(*hht);
    if (t < m.T - 1e-12 * m.T) {
      hht->setEndTime(outputTime(++output));
      continue;
    }
    if (steps != nullptr) *steps = accepted;
    if (rejected != nullptr) *rejected = retried;
    return true;
  }
  return false;
}

bool runFixedStep(const std::string& folder, const Model& m, double h, bool modifyNewmark,
                  Run* run) {
  RunOptions options;
  options.fixedStep = true;
  return runControlled(folder, m, h, modifyNewmark, "1e-10", "20, 0", options, run);
}

// Largest |eigenvalue| of the one-step map of HHT on x'' + w^2 x = 0 at w h = 1e6, built column by
// column from the scheme's own update: qdd from the residual of that linear model.
double spectralRadiusAtInfinity(double alpha) {
  const double beta = 0.25 * (1 - alpha) * (1 - alpha), gamma = 0.5 - alpha;
  const double w2 = 1e12, h = 1.0;
  // state (x, v, a, z): a the Newmark acceleration, z the true one; one step solves
  // z1 = -w2 x1 with x1 = x + h v + h^2/2 ((1 - 2 beta) a + 2 beta a1), z1 = (a1 + alpha z)/(1 +
  // alpha)
  double M[4][4];
  for (int col = 0; col < 4; ++col) {
    double s[4] = {0, 0, 0, 0};
    s[col] = 1.0;
    const double x = s[0], v = s[1], a = s[2], z = s[3];
    // (a1 + alpha z)/(1 + alpha) + w2 (x + h v + h^2/2 (1 - 2 beta) a + beta h^2 a1) = 0
    const double known =
        alpha * z / (1 + alpha) + w2 * (x + h * v + 0.5 * h * h * (1 - 2 * beta) * a);
    const double a1 = -known / (1.0 / (1 + alpha) + w2 * beta * h * h);
    const double x1 = x + h * v + 0.5 * h * h * ((1 - 2 * beta) * a + 2 * beta * a1);
    const double v1 = v + h * ((1 - gamma) * a + gamma * a1);
    const double z1 = (a1 + alpha * z) / (1 + alpha);
    const double out[4] = {x1, v1, a1, z1};
    for (int i = 0; i < 4; ++i) M[i][col] = out[i];
  }
  // growth rate of M^k y from the 1e5-th to the 1e6-th power (the eigenvalue at infinity is a
  // double one, so the rate approaches it as (k2 / k1)^(1 / (k2 - k1)))
  double y[4] = {1, 0.3, -0.2, 0.1}, logGrowth = 0.0;
  for (int it = 0; it < 1000000; ++it) {
    double ny[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) ny[i] += M[i][j] * y[j];
    double norm = 0.0;
    for (double e : ny) norm += e * e;
    norm = std::sqrt(norm);
    for (int i = 0; i < 4; ++i) y[i] = ny[i] / norm;
    if (it >= 100000) logGrowth += std::log(norm);
  }
  const double radius = std::exp(logGrowth / 900000.0);
  return radius;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  char pattern[] = "/tmp/tv_convergence_XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (folder == nullptr) return 1;
  const std::vector<Model> models = {
      rigidBodyModel("tilted torque-free spin", {0.01, 0.01, 0.02}, 1.0, {0, 0, 0}, {0, 0, 0},
                     {1, 0, 50}, 1.0),
      rigidBodyModel("intermediate-axis flip", {1, 2, 3}, 1.0, {0, 0, 0}, {0, 0, 0},
                     {0.05, 5, 0.05}, 4.0),
      rigidBodyModel("heavy top", {0.01, 0.01, 0.02}, 1.0, {0.05, 0, 0.1}, {0, 0, -kG}, {0, 0, 30},
                     1.0),
      chainModel("A01 pendulum", 1, 1.0, 1.0, 1.0, 1e-4, 1.0),
      chainModel("10-bar chain", 10, 1.0, 1.0, 0.5, 1.0 / 12.0, 1.0),
      fourBarModel(1.0),
  };
  const double steps[] = {2e-3, 1e-3, 5e-4, 2.5e-4, 1.25e-4};
  std::printf(
      "HHT alpha = -0.1, fixed steps; errors at the end time T (max over compared "
      "entries), observed order log2(e(2h)/e(h))\n\n");
  for (const Model& m : models) {
    if (m.name.find(only) == std::string::npos) continue;
    for (int modify = 0; modify < 2; ++modify) {
      std::printf("%s, T = %g, ModifyNewmark %s\n", m.name.c_str(), m.T, modify ? "yes" : "no");
      std::printf("  %-10s %-12s %-7s %-12s %-7s\n", "h", "position", "order", "velocity", "order");
      double previousP = 0.0, previousV = 0.0;
      for (double h : steps) {
        Run run;
        if (!runFixedStep(folder, m, h, modify != 0, &run)) {
          std::printf("  %-10g run failed\n", h);
          previousP = previousV = 0.0;
          continue;
        }
        double ep = 0.0, ev = 0.0;
        m.errors(*run.solver, &ep, &ev);
        if (previousP > 0.0)
          std::printf("  %-10g %-12.3e %-7.2f %-12.3e %-7.2f\n", h, ep, std::log2(previousP / ep),
                      ev, std::log2(previousV / ev));
        else
          std::printf("  %-10g %-12.3e %-7s %-12.3e %-7s\n", h, ep, "", ev, "");
        previousP = ep;
        previousV = ev;
      }
      std::printf("\n");
    }
  }
  // the step-size control and the corrector: tighter tolerances, reused factorisations, steps
  // landing on output times
  if (only.empty() || only.compare(0, 7, "control") == 0) {
    const std::string which = only.size() > 7 ? only.substr(7) : "";
    std::printf(
        "step-size control, ModifyNewmark yes; hMax: SolverMaxTimeStep; output: the "
        "times the steps land on\n");
    std::printf("  %-30s %-6s %-8s %-6s %-7s %-8s %-8s %-12s %-12s\n", "model", "tol", "inner",
                "hMax", "output", "steps", "rejected", "position", "velocity");
    std::vector<Model> controlled = models;
    controlled[3] = chainModel("A01 pendulum", 1, 1.0, 1.0, 1.0, 1e-4, 10.0);
    controlled[5] = fourBarModel(10.0);
    for (const Model& m : controlled) {
      if (m.name.find(which) == std::string::npos) continue;
      const std::string name = m.name + ", T = " + number(m.T);
      // hMax 1e-2 lets the tolerance set every step; output times only with 1e-3
      const struct {
        double hMax, outputStep;
      } settings[] = {{1e-3, 0.0}, {1e-3, 0.01}, {1e-2, 0.0}};
      for (const char* iterations : {"10, 0", "10, 4"})
        for (const auto& setting : settings)
          for (const char* tolerance : {"1e-6", "1e-8", "1e-9"}) {
            Run run;
            RunOptions options;
            options.outputStep = setting.outputStep;
            double steps = 0.0, rejected = 0.0, ep = 0.0, ev = 0.0;
            const std::string output = setting.outputStep > 0.0 ? number(setting.outputStep) : "T";
            const std::string hMax = number(setting.hMax);
            if (!runControlled(folder, m, setting.hMax, true, tolerance, iterations, options, &run,
                               &steps, &rejected)) {
              std::printf("  %-30s %-6s %-8s %-6s %-7s run failed\n", name.c_str(), tolerance,
                          iterations, hMax.c_str(), output.c_str());
              continue;
            }
            m.errors(*run.solver, &ep, &ev);
            std::printf("  %-30s %-6s %-8s %-6s %-7s %-8.0f %-8.0f %-12.3e %-12.3e\n", name.c_str(),
                        tolerance, iterations, hMax.c_str(), output.c_str(), steps, rejected, ep,
                        ev);
          }
    }
    std::printf("\n");
  }
  // Short steps onto output times: output every 1 ms lands on the steps of 1 ms; every 3.15 ms
  // takes three steps and one of 0.15 ms. The pendulum's accelerations at the output times
  // against its pin: x . a + v . v = 0.
  if (only.empty() || only == "landing") {
    std::printf(
        "A01 pendulum, T = 2, tolerance 1e-6, 10, 0, SolverMaxTimeStep 1e-3: output "
        "times landed on\n");
    std::printf("  %-8s %-8s %-12s %-12s %-20s\n", "output", "steps", "position", "velocity",
                "largest |x.a + v.v|");
    const Model pendulum = chainModel("A01 pendulum", 1, 1.0, 1.0, 1.0, 1e-4, 2.0);
    for (double outputStep : {0.001, 0.00315, 0.0101, 0.00105}) {
      Run run;
      RunOptions options;
      options.outputStep = outputStep;
      double largest = 0.0, steps = 0.0, ep = 0.0, ev = 0.0;
      options.atOutput = [&largest](const SOL_DynSolverHHT& s) {
        const double* x = s.q.translationalViews[0]->data;
        const double* v = s.qd.translationalViews[0]->data;
        const double* a = s.qdd.translationalViews[0]->data;
        largest =
            std::max(largest, std::fabs(x[0] * a[0] + x[2] * a[2] + v[0] * v[0] + v[2] * v[2]));
      };
      if (!runControlled(folder, pendulum, 1e-3, true, "1e-6", "10, 0", options, &run, &steps)) {
        std::printf("  %-8g run failed\n", outputStep);
        continue;
      }
      pendulum.errors(*run.solver, &ep, &ev);
      std::printf("  %-8g %-8.0f %-12.3e %-12.3e %-12.3e\n", outputStep, steps, ep, ev, largest);
    }
    std::printf("\n");
  }
  // The four-bar at steps of 0.5 ms, and with steps of 0.25 ms from t = 1.1 s on for 10, 40
  // and 160 steps: the errors of the scheme's steps change sign around each revolution and
  // cancel at constant steps; finer steps over part of it leave the rest uncancelled.
  if (only.empty() || only == "sequences") {
    std::printf("A02 four-bar, T = 3, forced step sequences, 20, 0, ModifyNewmark yes\n");
    std::printf("  %-34s %-8s %-12s %-12s\n", "steps", "count", "position", "velocity");
    const Model fourBar = fourBarModel(3.0);
    for (int fine : {0, 10, 40, 160}) {
      Run run;
      RunOptions options;
      options.fixedStep = true;
      options.stepSizes = [fine](int k) { return k >= 2200 && k < 2200 + fine ? 2.5e-4 : 5e-4; };
      double steps = 0.0, ep = 0.0, ev = 0.0;
      const std::string what =
          fine == 0 ? "0.5 ms" : "0.5 ms, " + std::to_string(fine) + " of 0.25 ms at t = 1.1";
      if (!runControlled(folder, fourBar, 5e-4, true, "1e-10", "20, 0", options, &run, &steps)) {
        std::printf("  %-34s run failed\n", what.c_str());
        continue;
      }
      fourBar.errors(*run.solver, &ep, &ev);
      std::printf("  %-34s %-8.0f %-12.3e %-12.3e\n", what.c_str(), steps, ep, ev);
    }
    std::printf("\n");
  }
  std::printf(
      "spectral radius at infinity (w h = 1e6), alpha = -0.1: %.5f (1 + alpha)/(1 - "
      "alpha) = %.5f\n",
      spectralRadiusAtInfinity(-0.1), 0.9 / 1.1);
  std::string command = std::string("rm -rf '") + folder + "'";
  return std::system(command.c_str()) == 0 ? 0 : 1;
}
