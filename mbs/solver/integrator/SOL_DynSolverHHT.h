#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_DynSolver.h"

class IO_DataModelBlock;
class MBM_GeneralDenseMatrix;
class MBM_SparseMat_CSR3;
class MBS_GlobalModelMatrix;
class SOL_DebugManagerHHT;
class SOL_DynSolverHHTParameter;
class SOL_SimTimeManagerHHT;
class SparseSolver;

/// HHT-alpha integration of the index-3 equations of motion, in generalized-alpha form
/// (alpha_m = 0, alpha_f = -alpha). Each step solves for the Newmark accelerations qdd and
/// the multipliers lambda at the new time; q and qd follow by Newmark from the history
/// qddHat = z_n + alpha h (z_n - z_m) / (t_n - t_m), the lag of the Newmark accelerations
/// behind z for this step size (for m = n - 1 it is z_n + (h / h_n)(qdd_n - z_n)):
///   q  = q_n + h qd_n + h^2/2 ((1 - 2 beta) qddHat + 2 beta qdd)
///   qd = qd_n + h ((1 - gamma) qddHat + gamma qdd)
/// The true accelerations z = (qdd + alpha z_n)/(1 + alpha) meet the equations of motion at
/// the new time: Newton's method drives e1 = M(q) z + F(t, q, qd, z, lambda) and e2 = C(q, t)
/// to zero (F = C_q^T lambda - Q_e - Q_v + Q_k + Q_d), reusing factorisations across
/// iterations and steps; a local error estimate accepts or rejects the step and sets the next
/// step size. Between steps qdd holds z, the accelerations of the state (q, qd).
class SOL_DynSolverHHT : public SOL_DynSolver {
 public:
  /// Reads the block, creates the global matrix, sparse solver, time manager and debug files
  /// (debugBlock may be null). A faulty block or a model without global matrix leaves the
  /// reason in errorText, printed in the error banner; the object is complete, but it is not
  /// run: initialize answers false and solveNextStep true.
  SOL_DynSolverHHT(MBS_Model* model, IO_DataModelBlock* solverBlock,
                   IO_OutputManager* outputManager, IO_DataModelBlock* debugBlock);
  /// Prints the summary with the number of corrector updates of all runs.
  ~SOL_DynSolverHHT() override;

  std::string getClassName() const override { return "SOL_DynSolverHHT"; }
  /// Consistent initial state (q and qd as given), accepted as the first step; debug headers.
  bool initialize() override;
  /// One attempt at the next step. False: go on. True: stop, either at the end time
  /// (isEndTimeReached) or on an error (errorText).
  bool solveNextStep() override;
  /// Also keeps z, records the accepted state in the history, raises the error weights
  /// to |q| and counts towards a forced refactorisation; qdd then holds z.
  void acceptStep() override;
  /// The base's, and qdd = zPrev.
  void rejectStep() override;
  /// The start velocities of an attempt under weak numerical damping (alpha above
  /// weakDampingAlpha), for steps of any sizes; keep = (h / h_n)^2. The velocity bias
  /// C_q qd + C_t has a part that the Newmark update of a step needs (of order h^2) and a part
  /// that alternates in sign from step to step: at alpha = 0 a step maps the residual s it
  /// starts from to -s plus the constraints' curvature term g h^2, whatever the sizes of the
  /// steps, and the scheme damps the alternating part only by (1 + alpha) / (1 - alpha) per
  /// step, so that the turning constraint directions of a rotating body feed it until the
  /// velocities and the energy run away. With c_n at the accepted state and s_n the residual
  /// its step started from, the part that does not alternate is (c_n + s_n) / 2; the attempt
  /// starts from qdPrev less what it takes to leave keep times that part, taken in the
  /// directions of the last factorised matrix; positions are not touched. The residual the
  /// attempt starts from goes to alternatingBias.
  void removeAlternatingBias(double keep);
  /// constraintCorrection = w with C_q w = v in the directions of the last factorised matrix;
  /// false when a solve fails or gives no finite w
  bool solveConstraintCorrection(const double* v);

  /// qddHat, the Newmark history for the current step size.
  void computeAccelerationHistory();
  /// The start velocities of an attempt whose step h differs from the last accepted one h_n.
  /// The constraints hold positions only: the accepted velocities break C_q qd + C_t = 0 by a
  /// bias of order h_n^2 that the Newmark update of a step of h_n needs. A step of another
  /// size needs (h / h_n)^2 of it; with the whole bias its accelerations would carry the
  /// difference divided by beta h (large after a short step onto an output time, and in the
  /// multipliers), so the attempt starts from qdPrev minus the rest, taken in the directions
  /// of the last factorised matrix. Growth is counted up to a ratio of maxBiasGrowth.
  void computeStartVelocities();
  /// C_q qd + C_t at the accepted state (the model evaluated there)
  void recordVelocityResidual();
  /// Leaves in accelerationChange only the part in the directions the constraints leave free
  /// (the unit length of the Euler parameters included). The constraints hold at every step, so
  /// the other part is no position error; it follows the constraint-direction oscillation of
  /// the index-3 scheme, which step-size changes excite, and in the error estimate it makes the
  /// step sizes oscillate. Needs a factorisation; without one, or if the solve fails, the
  /// change stays whole.
  void removeConstraintDirections();
  /// Appends (t, zPrev, b = 2 G(p) z_p per body at qPrev) to the history of accepted states.
  void recordHistory(double t);
  /// qdd at the start of the corrector: qddHat + r (z_n - z_m), or qddHat before the second
  /// step; the Newmark update keeps qddHat
  void startIterate();
  /// q and qd from qdd by Newmark; with ModifyNewmark the Euler-parameter velocities by the
  /// modified update and its 4 x 4 derivative per body. The three steps below in turn; the
  /// corrector calls them one by one.
  void updateStatesFromAccelerations();
  /// What the Newmark update takes from the accepted state and the history alone, once per
  /// attempt: omega* of each body for the modified update.
  void computeNewmarkConstants();
  /// q and qd from qdd, with the constants of the attempt.
  void newmarkUpdate();
  /// The 4 x 4 derivative of each body's modified Euler-parameter velocities at the current
  /// iterate; read only by the Jacobian update, so the corrector forms it just before a fresh
  /// factorisation, for the iterate of the last Newmark update (after a restored iterate, the
  /// one given up).
  void updateEulerParameterVelocityJacobians();
  /// forceVector = C_q^T lambda - Q_e - Q_v + Q_k + Q_d at the current iterate
  void computeForceVector();
  /// Model update, e2 = C, forceVector, e1, e1Norm, e2Norm.
  void computeResidual();
  /// qdd and lambda += solution; the correction's weighted norm.
  void applyCorrection();
  /// rhs = (-e1, -e2/(beta h^2)), an e2 entry at round-off of its terms (below 8 ulps of
  /// e2TermScale, and below 2^-52) giving exactly 0
  void buildRightHandSide();
  /// scalingValues for the current h, in the order of the kinds of the global matrix
  void computeScalingValues();
  /// Newton convergence from the ratio of the last two correction norms: the remaining error's
  /// velocity change below newtonToleranceFactor times the tolerance and times the step's own
  /// local error. Corrections of a reused factorisation (reusedFactorization true) that do
  /// not contract end the iteration only when they are that small themselves.
  bool isConverged(bool reusedFactorization);
  /// e1Norm or e2Norm above the given norms by more than round-off of their terms
  bool residualRose(double e1Before, double e2Before) const;

  /// residual of the equations of motion
  MBS_ModelPhysicalDofVector e1;
  /// constraint residual
  MBS_ModelConstraintDofVector e2;
  /// 0, or why the last attempt failed: 1 iterations exhausted, 2 local error, 3 linear
  /// solve failed, 4 residual grew
  int32_t failureReason;
  /// corrector log of the current attempt ("LU+FBS ", "kxFBS  ", information texts)
  std::ostringstream newtonLog;
  /// owned
  MBS_GlobalModelMatrix* globalMatrix;
  /// owned by globalMatrix; nAll x nAll, one-based CSR3
  MBM_SparseMat_CSR3* sparseJacobian;
  /// one per matrix kind, in creation order
  std::vector<double> scalingValues;
  /// Newton system: entries [0, nPhys) accelerations, [nPhys, nAll) multipliers
  MBM_DenseStandAloneVector rhs;
  MBM_DenseStandAloneVector solution;
  /// owned
  SparseSolver* sparseSolver;
  bool needNewFactorization;
  uint32_t stepsSinceForcedFactorization;
  /// corrector updates since construction with a fresh and with a reused factorisation
  uint32_t numFactorizations;
  uint32_t numReuseCorrections;
  uint32_t iterationsThisStep;
  /// h^2/2 and gamma h of the current attempt
  double halfHSquared;
  double gammaH;
  double e1Norm;
  double e2Norm;
  /// largest entry of the terms that sum to e1 and to e2 (e2: the coordinates and the unit
  /// length of the Euler parameters); a norm change within a few ulps of it is round-off
  double e1TermScale;
  double e2TermScale;
  /// F of the current iterate
  MBS_ModelPhysicalDofVector forceVector;
  /// work vector for model force evaluations
  MBS_ModelPhysicalDofVector scratch;
  /// C_q alone, for the velocity residual of accepted states and for the initial conditions;
  /// owned
  MBS_GlobalModelMatrix* constraintJacobian;
  MBM_SparseMat_CSR3* constraintJacobianSparse;
  /// C_q qd + C_t of the last accepted state, and C_t there
  MBS_ModelConstraintDofVector velocityResidual;
  /// under weak damping: the residual the step that ended in the accepted state started from
  MBS_ModelConstraintDofVector velocityResidualPrev;
  /// under weak damping: the residual the current attempt starts from
  MBS_ModelConstraintDofVector alternatingBias;
  /// alpha above it damps the alternating velocity bias by less than 10 % per step
  static constexpr double weakDampingAlpha = -0.05;
  MBS_ModelConstraintDofVector constraintTimeDerivative;
  /// work vectors of computeStartVelocities: C_q w, and w
  MBS_ModelConstraintDofVector constraintProduct;
  MBS_ModelPhysicalDofVector constraintCorrection;
  /// the velocities the Newmark update of the current attempt starts from (qdPrev or
  /// qdStart), and the corrected copy
  MBS_ModelPhysicalDofVector* startVelocities;
  MBS_ModelPhysicalDofVector qdStart;
  /// size of the last accepted step, 0 at the start
  double lastStep;
  static constexpr double maxBiasGrowth = 10.0;
  /// qdd - qddHat in the directions the constraints leave free
  MBS_ModelPhysicalDofVector accelerationChange;
  /// z of the last accepted step (the initial accelerations at the start) and of the current
  /// iterate
  MBS_ModelPhysicalDofVector zPrev;
  MBS_ModelPhysicalDofVector z;
  /// z_n + alpha r (z_n - z_m): the Newmark history of the current attempt
  MBS_ModelPhysicalDofVector qddHat;
  /// The last accepted states, oldest first (historyCount of historySize): times, z and per
  /// body b = 2 G(p) z_p (3 each, for the modified update). An attempt of size h takes its
  /// history over the newest interval [t_m, t_n] of at least h / 2 (the oldest one if none
  /// is that long): after a short step, such as one landing on an output time, the lag is
  /// not taken from the short step's differences, which the constraints make noisy.
  /// A slot's storage is made when it is first filled (b of slot 0 at construction).
  static constexpr unsigned historySize = 4;
  unsigned historyCount;
  std::vector<double> historyTimes;
  std::vector<std::vector<double>> zHistory;
  std::vector<std::vector<double>> bHistory;
  /// m of the current attempt and r = h / (t_n - t_m); r = 0 before the first step
  unsigned historyBase;
  double stepRatio;
  /// tol^2 nPhys / (beta - 1/(6 alpha + 6))^2
  double errorDenominator;
  /// error estimate of the last attempt that reached the error test
  double localError;
  /// max(1, largest |q_i| of all accepted steps)
  MBS_ModelPhysicalDofVector errorWeights;
  /// weighted norms of the current and the previous Newton correction of the accelerations
  double correctionNorm;
  double correctionNormPrev;
  /// iterate before the latest correction with a reused factorisation. Only qdd, lambda and
  /// the norms are kept: a restored iterate takes q and qd from qdd by the Newmark update
  /// and evaluates its residuals again.
  MBS_ModelPhysicalDofVector qddSaved;
  double e1NormSaved;
  MBS_ModelConstraintDofVector lambdaSaved;
  double e2NormSaved;
  double correctionNormSaved;
  double correctionNormPrevSaved;
  /// the base's timeManager, typed
  SOL_SimTimeManagerHHT* timeManagerHHT;
  /// the base's parameter, typed (owned by SOL_Solver)
  SOL_DynSolverHHTParameter* hhtParameter;
  /// owned
  SOL_DebugManagerHHT* debugManager;
  /// accuracy switch of the sparse solver after repeated failures
  uint16_t improvedAccuracyCounter;
  uint16_t consecutiveFailures;
  /// h^2 beta gamma h
  double betaGammaH3;
  /// per body (model order): d(Euler-parameter velocities)/d(Euler-parameter accelerations)
  /// of the modified Newmark update, 4 x 4; owned
  std::vector<MBM_GeneralDenseMatrix*> eulerParameterVelocityJacobians;

  /// the iterate (qdd, lambda) with its residual and correction norms, before a correction
  /// with a reused factorisation, and back after one that raised a residual, with q and qd
  /// from the Newmark update of the attempt
  void saveIterate();
  void restoreIterate();
  /// The corrector's passes, fused, with the results of the separate calls: the predictor
  /// (computeAccelerationHistory, startIterate, computeNewmarkConstants, newmarkUpdate,
  /// computeResidual), and a correction (saveIterate when save is set, applyCorrection,
  /// newmarkUpdate, computeResidual).
  void predictAndEvaluate();
  void correctAndEvaluate(bool save);

 private:
  // the modified Newmark update of one body's Euler-parameter velocities
  void updateEulerParameterVelocities(unsigned body);
  // out (3) = 2 G(e) x for Euler parameters e and x (4)
  static void twoGTimes(const double* e, const double* x, double* out);
  // accuracy switch after the attempt: on at the fifth consecutive failure of kind 1 or 4,
  // off 101 attempts after the last one that met the condition
  void switchAccuracy(bool condition, double t);
  void writeDebugRows(double t, double h);
  // the summary's line with the entries of the last factorisation, empty without one
  std::string factorEntriesLine() const;

  // per body: place of its Euler parameters in a physical vector, -1 without them
  std::vector<std::ptrdiff_t> eulerParameterOffsets;
  // per body (3): omega* = 2 G(p_n) pd_n + (1 - gamma) h cHat - alpha gamma h b_n of the
  // current attempt
  std::vector<double> omegaStar;
  // eulerParameterVelocityJacobians are not yet of the last Newmark update's iterate
  bool velocityJacobiansBehind;
  // largest entry of the terms of forceVector, set by computeForceVector
  double forceTermScale;

  // The fused passes (acceptStep's too) run block by block, each block a few cache lines of
  // every vector, so that the vectors come from memory once per fused pass; each entry is
  // formed as by the passes one after the other. A block ends behind whole Euler-parameter
  // sets: blockEnds (entries) and, per block, the end of its bodies in eulerBodies (the
  // bodies with Euler parameters in the order of their offsets).
  std::vector<unsigned> blockEnds;
  std::vector<unsigned> blockBodyEnds;
  std::vector<unsigned> eulerBodies;
  void makeBlocks();
  // Work vectors that a run may never read (velocityResidualPrev, alternatingBias,
  // constraintProduct, constraintCorrection, qdStart, accelerationChange, qddSaved,
  // lambdaSaved) start empty and are made here, zero, on first use: one view over the whole
  // physical or constraint vector.
  void makeWhole(MBS_ModelPhysicalDofVector& v);
  void makeWhole(MBS_ModelConstraintDofVector& v);
  void createConstraintJacobian();
  void createGlobalMatrices();
  // the norms of saveIterate
  void saveNorms();
  // the passes' work on the entries [begin, end) (correctionEntries keeps qdd in qddSaved
  // first when save is set; trueAccelerationEntries answers the larger of qMax and their |q_i|)
  // and on one body
  void accelerationHistoryEntries(unsigned begin, unsigned end);
  void startIterateEntries(unsigned begin, unsigned end);
  void correctionEntries(unsigned begin, unsigned end, bool save, double& sum);
  // false, with nothing written, when a zero factor leaves terms out (newmarkUpdate then
  // takes whole vectors)
  bool newmarkEntries(unsigned begin, unsigned end);
  void newmarkConstants(unsigned body);
  double trueAccelerationEntries(unsigned begin, unsigned end, double qMax);
  // newmarkEntries, the bodies' Euler-parameter velocities of the modified update and
  // trueAccelerationEntries on one block: the entries [begin, end) of the bodies
  // [body, bodyEnd) of eulerBodies
  double newmarkBlock(unsigned begin, unsigned end, unsigned body, unsigned bodyEnd, double qMax);
  // the model's residuals at the iterate after z, with qMax the largest |q_i|
  void evaluateResidual(double qMax);
  // the step size of the Newmark update and its factors
  void setNewmarkFactors();
  // historyBase and stepRatio of computeAccelerationHistory
  void chooseHistoryInterval();
  // the slot of the history that recordHistory fills at t (the oldest one out when full),
  // with its time; b of one body there from qPrev and zPrev
  unsigned nextHistorySlot(double t);
  void recordEulerHistory(unsigned slot, unsigned body);
};
