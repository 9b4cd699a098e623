/*
 * Brings the velocities of a model into line with its constraints, then solves for the matching
 * accelerations and Lagrange multipliers. The constructor lays out one sparse matrix [[M, C_q^T],
 * [C_q, 0]] and records where each entry comes from, so later only values are copied. The velocity
 * projection and the acceleration solve share this matrix: the model is updated for the current
 * state, updateAugmented refreshes the entries, and solveAugmented factorises or reuses the
 * factors held. Failure texts are gathered in errorText and also go to the message sink.
 */
#include "SOL_InitialConditionManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <vector>

#include "IO_StatusOutput.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "PardisoShim.h"
#include "SparseRank.h"

namespace {

const char* const separator = "*************************************";

// a row of unit length whose remainder, orthogonal to the rows before it, is this short or
// shorter depends on them
const double dependenceTolerance = 1.0e-9;

// ||x||_2; 0 for a missing vector
double norm(const MBM_DenseVector* x) {
  if (x == nullptr || x->data == nullptr) return 0.0;
  double out = 0.0;
  MBM_DenseVector::euclideanNorm(x, &out);
  return out;
}

void setAll(MBM_DenseVector* x, double value) {
  if (x != nullptr && x->data != nullptr) x->setAllValues(value);
}

}  // namespace

// The mass matrix is created here and owned. The constraint Jacobian is owned only if the caller
// passes null; a passed one must outlive this object. A failed setup does not throw: it leaves a
// text in errorText, which computeInitialState reports when it is called.
SOL_InitialConditionManager::SOL_InitialConditionManager(
    MBS_Model* model, IO_StatusOutput* messageSink, MBS_GlobalModelMatrix* constraintJacobian)
    : time(0.0),
      model(model),
      massMatrix(nullptr),
      constraintJacobian(constraintJacobian),
      constraintJacobianSparse(nullptr),
      messageSink(messageSink),
      ownsConstraintJacobian(constraintJacobian == nullptr),
      solverHandle(),
      factorsHeld(false) {
  std::vector<unsigned> zero = {0};
  std::vector<double> one = {1.0};
  std::vector<unsigned> massKinds = {MBS_Kind_MassMatrix};
  massMatrix = model->createModelRelatedMatrix(1, 1, &massKinds, &zero, &zero, &one, false);
  // The parameter hides the member of the same name, so the new matrix must be stored through
  // this->. The ownership flag was set from the parameter and still tells the destructor what to
  // delete.
  if (ownsConstraintJacobian) {
    std::vector<unsigned> cqKinds = {MBS_Kind_Cq};
    this->constraintJacobian =
        model->createModelRelatedMatrix(1, 1, &cqKinds, &zero, &zero, &one, false);
  }
  if (this->constraintJacobian != nullptr)
    constraintJacobianSparse = this->constraintJacobian->getPointerToSparseJacobian();
  // Needs the mass matrix and the sparse C_q pointer set above. It returns nothing; an
  // augmentedSparse that is still null is the sign that the layout failed.
  buildAugmented();
  if (augmentedSparse == nullptr || constraintJacobianSparse == nullptr)
    errorText += "ERROR: The system matrices for the initial conditions could not be built.\n";
}

// The factors go first, through the solver handle. constraintJacobianSparse is only borrowed from
// constraintJacobian and is not deleted itself.
SOL_InitialConditionManager::~SOL_InitialConditionManager() {
  releaseFactors();
  delete massMatrix;
  if (ownsConstraintJacobian) delete constraintJacobian;
}

// Rows i < n: M's row i, then C_q's column i at columns n + j; rows n + j: C_q's row j. Columns
// ascend within each row, each position once, as the model's matrix of the three kinds has
// them; its cells take each value unsummed, so the values are those of M and C_q.
void SOL_InitialConditionManager::buildAugmented() {
  if (massMatrix == nullptr || constraintJacobianSparse == nullptr) return;
  const MBM_SparseMat_CSR3* mass = massMatrix->getPointerToSparseJacobian();
  const MBM_SparseMat_CSR3& cq = *constraintJacobianSparse;
  // M must be square and C_q must have one column per row of M, otherwise the blocks do not fit
  // together.
  if (mass == nullptr || mass->numRows != mass->numCols || cq.numCols != mass->numRows) return;
  const unsigned n = mass->numRows;
  const unsigned m = cq.numRows;
  const unsigned massEntries = mass->nnz;
  // C_q^T by counting: per physical column, its constraint rows in ascending order
  std::vector<unsigned> columnStart(n + 1, 0);
  // Column indices are one-based, so the count of zero-based column i lands in slot i + 1 and the
  // running sum turns slot i into the start of column i. With n = 2 and column indices 1, 2, 2 the
  // counts 0, 1, 2 become the starts 0, 1, 3.
  for (unsigned p = 0; p < cq.nnz; ++p) ++columnStart[static_cast<unsigned>(cq.columnIndex[p])];
  for (unsigned i = 0; i < n; ++i) columnStart[i + 1] += columnStart[i];
  std::vector<unsigned> transposedRow(cq.nnz), transposedSource(cq.nnz);
  {
    // A moving copy of the starts, because columnStart is needed unchanged when the rows are
    // written below. Going through the rows j in ascending order makes the rows within each column
    // ascend too.
    std::vector<unsigned> next(columnStart.begin(), columnStart.end() - 1);
    for (unsigned j = 0; j < m; ++j)
      for (int p = cq.rowStart[j] - 1; p < cq.rowStart[j + 1] - 1; ++p) {
        const unsigned slot = next[static_cast<unsigned>(cq.columnIndex[p]) - 1]++;
        transposedRow[slot] = j;
        // Remembers the position in C_q's value array, so that the transposed entry can be
        // refreshed without searching for it.
        transposedSource[slot] = static_cast<unsigned>(p);
      }
  }

  // Each C_q entry is stored twice, once in the transposed block and once in the lower block. The
  // lower right block is zero and gets no entries.
  const std::size_t entries = static_cast<std::size_t>(massEntries) + 2u * cq.nnz;
  // The last one-based row start is entries + 1 and must still fit into an int.
  if (entries > static_cast<std::size_t>(INT_MAX) - 1u) return;
  auto augmented = std::make_unique<MBM_SparseMat_CSR3>(n + m, n + m, std::vector<double>(),
                                                        std::vector<int>(), std::vector<int>());
  if (!augmented->reorganizeMatrixFields(static_cast<unsigned>(entries))) return;
  // One source per stored entry, in storage order: a number below massEntries is a position in M's
  // values, a larger one is massEntries plus a position in C_q's values. With massEntries = 10,
  // source 13 means C_q value 3.
  augmentedSources.clear();
  augmentedSources.reserve(entries);
  int* rowStart = augmented->rowStart;
  int* column = augmented->columnIndex;
  std::size_t k = 0;
  rowStart[0] = 1;
  for (unsigned i = 0; i < n; ++i) {
    for (int p = mass->rowStart[i] - 1; p < mass->rowStart[i + 1] - 1; ++p) {
      column[k++] = mass->columnIndex[p];
      augmentedSources.push_back(static_cast<unsigned>(p));
    }
    for (unsigned s = columnStart[i]; s < columnStart[i + 1]; ++s) {
      // Constraint row j becomes zero-based column n + j, stored one-based. For n = 7 the first
      // constraint gets column index 8, behind M's columns 1 to 7, which keeps the row ascending.
      column[k++] = static_cast<int>(n + transposedRow[s]) + 1;
      augmentedSources.push_back(massEntries + transposedSource[s]);
    }
    rowStart[i + 1] = static_cast<int>(k) + 1;
  }
  for (unsigned j = 0; j < m; ++j) {
    for (int p = cq.rowStart[j] - 1; p < cq.rowStart[j + 1] - 1; ++p) {
      column[k++] = cq.columnIndex[p];
      augmentedSources.push_back(massEntries + static_cast<unsigned>(p));
    }
    rowStart[n + j + 1] = static_cast<int>(k) + 1;
  }
  // Placeholders until updateAugmented copies the real values. The first solve factorises whatever
  // the comparison with them says, because no factors are held yet.
  std::fill(augmented->values, augmented->values + entries, 1.0);
  // the columns of each row ascend, as the matrix keeps them
  for (unsigned i = 0; i < n + m; ++i)
    for (int p = rowStart[i]; p < rowStart[i + 1] - 1; ++p)
      if (column[p] < column[p - 1]) return;
  // Handed over only after the checks above, so a non-null augmentedSparse means a complete layout
  // with a matching augmentedSources.
  augmentedSparse = std::move(augmented);
}

// Copies the current values of M and C_q into the augmented matrix and tells whether any of them
// differs from the last copy. Callers pass the result to solveAugmented, which then decides
// whether to factorise again. Both matrices and the layout must exist; computeInitialState checks
// the layout beforehand.
bool SOL_InitialConditionManager::updateAugmented() {
  massMatrix->update();
  constraintJacobian->update();
  const double* mass = massMatrix->getPointerToSparseJacobian()->values;
  const double* cq = constraintJacobianSparse->values;
  const unsigned massEntries = massMatrix->getPointerToSparseJacobian()->nnz;
  double* out = augmentedSparse->values;
  bool changed = false;
  for (std::size_t k = 0; k < augmentedSources.size(); ++k) {
    const unsigned s = augmentedSources[k];
    const double value = s < massEntries ? mass[s] : cq[s - massEntries];
    std::uint64_t now = 0, before = 0;
    // The bits are compared, not the numbers: an unchanged NaN counts as equal, and a change from
    // 0.0 to -0.0 counts as a change. Factors are therefore reused only for exactly the same
    // matrix.
    std::memcpy(&now, &value, sizeof now);
    std::memcpy(&before, &out[k], sizeof before);
    changed = changed || now != before;
    out[k] = value;
  }
  return changed;
}

void SOL_InitialConditionManager::print(const std::string& message) {
  if (messageSink != nullptr) messageSink->writeStatusMessage(message);
}

// Called only with more rows than coordinates, so surplus is at least 1. With 7 coordinates, 1
// body and 7 external rows it is 1 + 7 - 7 = 1, and the text asks to free at least 1 row.
std::string SOL_InitialConditionManager::surplusRowsText(int32_t numOfPhysicalDof,
                                                         int32_t numOfBodies,
                                                         int32_t numOfExternalConstraintDof) {
  const int32_t surplus = numOfBodies + numOfExternalConstraintDof - numOfPhysicalDof;
  auto rows = [](int32_t k, const char* kind) {
    return std::to_string(k) + kind + (k == 1 ? " row" : " rows");
  };
  return "ERROR: " + rows(surplus, " constraint") + (surplus == 1 ? " is" : " are") +
         " surplus: " + rows(numOfExternalConstraintDof, " constraint") + " and " +
         rows(numOfBodies, " Euler-parameter") + " for " + std::to_string(numOfPhysicalDof) +
         " coordinates of the bodies; free at least " + rows(surplus, "") + ".";
}

// Adds a likely cause after a failed solve or projection by looking for rows of C_q that depend on
// others. It stays silent if the rank could not be computed or is full, so the failure itself must
// be reported by the caller.
void SOL_InitialConditionManager::reportDependentConstraints() {
  constraintJacobian->update();
  const MBM_SparseMat_CSR3& cq = *constraintJacobianSparse;
  const int rows = static_cast<int>(cq.numRows);
  const sparserank::RowDependence d =
      sparserank::findDependentRows(rows, static_cast<int>(cq.numCols), cq.rowStart, cq.columnIndex,
                                    cq.values, dependenceTolerance);
  if (!d.computed || d.rank >= rows) return;

  // rows: the inner ones body by body, then the external ones constraint by constraint; each
  // named by its group (constraint identifier or body) and its constraint index
  std::vector<std::string> group;
  std::vector<int> index;
  group.reserve(static_cast<std::size_t>(rows));
  index.reserve(static_cast<std::size_t>(rows));
  for (unsigned i = 0; i < model->getNumOfBodies(); ++i)
    for (unsigned k = model->getNumOfInnerConstraintDofOfBody(i); k > 0; --k) {
      group.push_back("inner constraint of body index " + std::to_string(i));
      // -1 marks rows without a constraint index; the listing below then prints the body text with
      // no brackets.
      index.push_back(-1);
    }
  for (unsigned j = 0; j < model->getNumOfExternalConstraints(); ++j)
    for (unsigned k = model->getNumOfConstraintDofOfConstraint(j); k > 0; --k) {
      group.push_back(model->getConstraintID(j));
      index.push_back(static_cast<int>(j));
    }

  std::string text = "ERROR: The constraint equations are linearly dependent: C_q has rank " +
                     std::to_string(d.rank) + " for " + std::to_string(rows) +
                     " rows. Dependent rows by constraint (constraint index):";
  const std::string* current = nullptr;  // group being listed
  bool listOpen = false;                 // its "(" waits for the ")"
  int lastIndex = -1;
  for (int row : d.dependentRows) {
    // Rows beyond those the model's counts account for have no name to print.
    if (row >= static_cast<int>(group.size())) break;
    // Groups are compared by text, so neighbouring constraints with the same identifier share one
    // entry with several indices, such as "A (0, 1), B (2)".
    if (current == nullptr || group[row] != *current) {
      if (listOpen) text += ")";
      text += (current != nullptr ? ", " : " ") + group[row];
      current = &group[row];
      listOpen = false;
      lastIndex = -1;
    }
    // A constraint with several dependent rows in succession is listed once.
    if (index[row] >= 0 && index[row] != lastIndex) {
      text += (listOpen ? ", " : " (") + std::to_string(index[row]);
      listOpen = true;
      lastIndex = index[row];
    }
  }
  if (listOpen) text += ")";
  errorText += text + "\n";
  print(text);
}

// errorText receives the bare text and the sink a framed version. The text is appended, so reports
// that follow one another, such as the dependent constraints, add up.
void SOL_InitialConditionManager::reportFailure(const std::string& text) {
  errorText += text;
  print(
      "\n*************************************\n"
      "ERROR: Failed to compute initial conditions.\n" +
      text +
      "\n"
      "Computation will be terminated!\n"
      "*************************************\n\n");
}

// Returns an empty string when no body or constraint has a norm above 0.001; callers take any text
// as failure. A missing vector gives an empty string and a missing view counts as zero.
std::string SOL_InitialConditionManager::checkConstraintNorms(
    MBS_ModelConstraintDofVector* r) const {
  std::ostringstream text;
  // Keeps the decimal point in the printed norms whatever the global locale is.
  text.imbue(std::locale::classic());
  if (r == nullptr) return text.str();

  bool first = true;
  const unsigned nBodies = model->getNumOfBodies();
  for (unsigned i = 0; i < nBodies && i < r->innerViews.size(); ++i) {
    const double n = norm(r->innerViews[i]);
    if (!(n > 0.001)) continue;
    if (first)
      text << "WARNING: The norm of the constraint vector at velocity level for the inner "
              "constraint is not zero with body index: \n";
    first = false;
    text << i << " since the norm = " << n << "\n";
  }

  first = true;
  const unsigned nConstraints = model->getNumOfExternalConstraints();
  for (unsigned j = 0; j < nConstraints && j < r->externalViews.size(); ++j) {
    const double n = norm(r->externalViews[j]);
    if (!(n > 0.001)) continue;
    if (first)
      text << "WARNING: The norm of the constraint vector at velocity level for the external "
              "constraint is not zero with constraint index: \n";
    first = false;
    text << j << " since the norm = " << n << "\n";
  }
  return text.str();
}

// Solves the augmented system for x and leaves b as it is. valuesChanged must be true if the
// matrix differs from the one last factorised. Solver errors are printed here with their code,
// while the text for errorText is left to the caller.
bool SOL_InitialConditionManager::solveAugmented(MBM_DenseVector* x, const MBM_DenseVector* b,
                                                 bool valuesChanged) {
  const MBM_SparseMat_CSR3& a = *augmentedSparse;
  if (x == nullptr || b == nullptr || x->data == nullptr || b->data == nullptr ||
      x->size < a.numRows || b->size < a.numRows)
    return false;
  // the parameters of solveLinearSystem: serial nested dissection, 2 refinement steps, pivot
  // perturbation 1e-13, scaling and matching on, report the factor size
  int iparm[64] = {};
  // Makes Pardiso take the entries set here; those left at 0 include the indexing choice, where 0
  // stands for the one-based indices this matrix uses.
  iparm[0] = 1;
  iparm[1] = 2;
  iparm[7] = 2;
  iparm[9] = 13;
  iparm[10] = 1;
  iparm[12] = 1;
  iparm[17] = -1;
  // Pardiso's real unsymmetric type, which expects all entries, as stored here with both C_q^T and
  // C_q, and not just one triangle.
  const int mtype = 11;
  const int one = 1;
  const int msglvl = 0;
  const int n = static_cast<int>(a.numRows);
  int perm = 0;
  int error = 0;
  double ddum = 0.0;
  auto run = [&](int phase, const double* rhs, double* solution) {
    pardisoshim::pardiso(solverHandle, &one, &one, &mtype, &phase, &n, a.values, a.rowStart,
                         a.columnIndex, &perm, &one, iparm, &msglvl, rhs, solution, &error);
    return error == 0;
  };
  // The code is printed before the release, which has an error variable of its own. No factors
  // stay held after a failure, so the next solve starts with the analysis.
  auto fail = [&](const char* text) {
    print(text + std::to_string(error));
    releaseFactors();
    return false;
  };
  if (valuesChanged || !factorsHeld) {
    // an analysis of the analysed pattern keeps its ordering, which depends on the pattern only
    factorsHeld = false;
    // Repeated for new values and not only for a new pattern, because scaling and matching in the
    // analysis work on the values.
    if (!run(11, &ddum, &ddum)) return fail("\nERROR during symbolic factorization (phase 11): ");
    // every solve as solveLinearSystem's on factors of its own
    pardisoshim::setIndependentSolves(solverHandle);
    if (!run(22, &ddum, &ddum)) return fail("\nERROR during numerical factorization (phase 22): ");
    factorsHeld = true;
  }
  if (!run(33, b->data, x->data))
    return fail("\nERROR during forward/backward substitution (phase 33): ");
  return true;
}

// Phase -1 frees what Pardiso keeps behind the handle. The analysis goes too, so factorsHeld must
// drop to false to make the next solve run all phases.
void SOL_InitialConditionManager::releaseFactors() {
  const int phase = -1;
  int error = 0;
  pardisoshim::pardiso(solverHandle, nullptr, nullptr, nullptr, &phase, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &error);
  factorsHeld = false;
}

// Evaluates the velocity constraints at q and qd into v. The model is updated before C_q, and C_q
// before the product. s only receives the model's residual and is not read here.
void SOL_InitialConditionManager::computeVelocityResidual(MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelConstraintDofVector* s,
                                                          MBS_ModelConstraintDofVector* v,
                                                          MBS_ModelConstraintDofVector* ct) {
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(time, q, qd, nullptr, s);
  constraintJacobian->update();
  // v = C_q qd + C_t
  constraintJacobianSparse->multiplyDenseVector(qd->wholeVector, v->wholeVector);
  // The vector is reused in each projection pass, so the previous C_t must not carry over into the
  // sum.
  setAll(ct->wholeVector, 0.0);
  model->get_C_t(time, q, qd, nullptr, ct);
  const unsigned m = v->getNumOfConstraints();
  for (unsigned i = 0; i < m; ++i) v->wholeVector->data[i] += ct->wholeVector->data[i];
}

// Takes q as given, corrects qd in place and fills qdd and lambda from the last solve. The stages
// build on each other: row count, positions, velocities, accelerations. On a false return qd may
// already hold some corrections.
bool SOL_InitialConditionManager::computeInitialState(MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector* qdd,
                                                      MBS_ModelConstraintDofVector* lambda) {
  if (q == nullptr || qd == nullptr || qdd == nullptr || lambda == nullptr) return false;
  if (augmentedSparse == nullptr || constraintJacobianSparse == nullptr) {
    // the text was recorded at construction
    const std::string text = errorText;
    // Cleared first because reportFailure appends the text again; otherwise it would appear twice.
    errorText.clear();
    reportFailure(text);
    return false;
  }
  const unsigned n = model->getNumOfPhysicalDof();
  const unsigned m = model->getNumOfInnerConstraintDof() + model->getNumOfExternalConstraintDof();

  print(std::string(separator) + "\n");
  // the constraint residual the model's updates give, which is not read; a work vector of the
  // checks below after them
  MBS_ModelConstraintDofVector residual(model);
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(time, q, qd, nullptr,
                                                                         &residual);

  // one inner constraint per body: the Euler-parameter normalisation
  print("Checking if the system is overconstrained ...");
  // Signed arithmetic, since the difference may go below zero. Two bodies with 14 coordinates and
  // 13 external rows give 14 - 2 - 13 = -1 and are rejected.
  const int32_t dof = static_cast<int32_t>(n) - static_cast<int32_t>(model->getNumOfBodies()) -
                      static_cast<int32_t>(model->getNumOfExternalConstraintDof());
  if (dof < 0) {
    reportFailure("ERROR: System is overconstrainted");
    const std::string surplus =
        surplusRowsText(static_cast<int32_t>(n), static_cast<int32_t>(model->getNumOfBodies()),
                        static_cast<int32_t>(model->getNumOfExternalConstraintDof()));
    errorText += "\n" + surplus + "\n";
    print(surplus);
    return false;
  }
  print("Correct: The system is not overconstrained!");

  // positions are checked, never corrected
  print(separator);
  print("Checking the constraint equation C(q)=0 ...");
  MBS_ModelConstraintDofVector r(model);
  setAll(r.wholeVector, 0.0);
  model->getAndUpdateConstraints(time, q, nullptr, nullptr, &r);
  std::string warning = checkConstraintNorms(&r);
  if (!warning.empty()) {
    reportFailure("Constraint equation C(q) is not fullfilled.\n" + warning);
    return false;
  }
  print("Constraint equation is fulfilled!");

  print(separator);
  print("Checking the first time derivative of the constraint (Cq*qd = 0) ...");
  MBS_ModelConstraintDofVector v(model);
  MBS_ModelConstraintDofVector ct(model);
  setAll(residual.wholeVector, 0.0);
  setAll(v.wholeVector, 0.0);
  MBM_DenseStandAloneVector x(n + m, 0.0);
  MBM_DenseStandAloneVector b(n + m, 0.0);
  computeVelocityResidual(q, qd, &residual, &v, &ct);
  double nu = norm(v.wholeVector);

  // least mass-weighted velocity correction: [[M, C_q^T], [C_q, 0]] (dqd, mu) = (0, -v)
  for (unsigned k = 0; nu > 1.0E-5; ++k) {
    // The upper n entries of b stay zero, so the correction is spread by mass. For M = diag(1, 3),
    // C_q = [1, 1] and v = 4 the solve gives mu = 3 and dqd = (-3, -1): the sum is -4 and the
    // heavier coordinate moves less.
    for (unsigned i = 0; i < m; ++i) b.data[n + i] = -v.wholeVector->data[i];
    model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(time, q, qd, nullptr,
                                                                           &residual);
    // If M and C_q come out the same as in the pass before, only the substitution is run again.
    const bool changed = updateAugmented();
    if (!solveAugmented(&x, &b, changed)) {
      reportFailure(
          "ERROR: The computation of the projection of velocities for the given initial conditions "
          "failed.\n" +
          model->describeSingularMassMatrices());
      reportDependentConstraints();
      return false;
    }
    for (unsigned i = 0; i < n; ++i) qd->wholeVector->data[i] += x.data[i];
    print(" + INFO: do velocity projection iteration");
    // Up to ten corrections are followed by a new residual check. An eleventh is still added to qd
    // but ends in failure without being evaluated.
    if (k == 10) {
      reportFailure("ERROR: Maximum number of velocity projection iterations reached.\n");
      reportDependentConstraints();
      return false;
    }
    computeVelocityResidual(q, qd, &residual, &v, &ct);
    nu = norm(v.wholeVector);
  }

  // The loop looks at the norm of the whole vector; this check goes body by body and constraint by
  // constraint, so its text can name the ones concerned.
  warning = checkConstraintNorms(&v);
  if (!warning.empty()) {
    reportFailure("Velocity constraint equation (CqT)^T*qd is not fullfilled.\n" + warning);
    return false;
  }
  print("First time derivative of constraint equations is fulfilled!");

  print(separator);
  print(
      "Computing the acceleration and the Lagrange multipliers for the given initial conditions "
      "...");
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(time, q, qd, nullptr,
                                                                         &residual);
  // f = Q_ext + Q_v - Q_elastic - Q_damping
  MBS_ModelPhysicalDofVector f(model);
  MBS_ModelPhysicalDofVector w(model);
  setAll(f.wholeVector, 0.0);
  model->getExternalForces(time, q, qd, nullptr, &f);
  // w carries one force term at a time and is cleared before each, so that no term enters f twice.
  setAll(w.wholeVector, 0.0);
  model->getVelInertiaForces(q, qd, &w);
  for (unsigned i = 0; i < n; ++i) f.wholeVector->data[i] += w.wholeVector->data[i];
  setAll(w.wholeVector, 0.0);
  model->getElasticForces(q, &w);
  for (unsigned i = 0; i < n; ++i) f.wholeVector->data[i] -= w.wholeVector->data[i];
  setAll(w.wholeVector, 0.0);
  model->getDampingForces(qd, &w);
  for (unsigned i = 0; i < n; ++i) f.wholeVector->data[i] -= w.wholeVector->data[i];

  // refreshes the C_q^T time-derivative pieces read next
  model->updateMatricesForJacobian(time, q, qd, qdd, lambda);

  // g = Cqd qd + C_tt, in the vectors of C(q) and C_t
  MBS_ModelConstraintDofVector& g = r;
  MBS_ModelConstraintDofVector& ctt = ct;
  setAll(g.wholeVector, 0.0);
  setAll(ctt.wholeVector, 0.0);
  model->getCqdT_Mult_Qd(q, qd, nullptr, &g);
  model->get_C_t_order2(time, q, qd, nullptr, &ctt);

  MBM_DenseStandAloneVector c(n + m, 0.0);
  MBM_DenseStandAloneVector y(n + m, 0.0);
  for (unsigned i = 0; i < n; ++i) c.data[i] = f.wholeVector->data[i];
  // Differentiating C_q qd + C_t = 0 in time gives C_q qdd + g + C_tt = 0, hence the minus sign.
  // With g = 2 and C_tt = 0.5 the entry is -2.5.
  for (unsigned i = 0; i < m; ++i)
    c.data[n + i] = -(g.wholeVector->data[i] + ctt.wholeVector->data[i]);
  const bool changed = updateAugmented();
  // The upper rows state M qdd + C_q^T lambda = f, which fixes the sign of lambda. Factors left
  // from the projection serve again if the matrix is unchanged; if no projection was needed, this
  // is the first factorisation.
  if (!solveAugmented(&y, &c, changed)) {
    reportFailure(
        "Computation of acceleration and Lagrange multipliers for the given initial conditions "
        "failed.\n" +
        model->describeSingularMassMatrices());
    reportDependentConstraints();
    return false;
  }
  for (unsigned i = 0; i < n; ++i) qdd->wholeVector->data[i] = y.data[i];
  for (unsigned i = 0; i < m; ++i) lambda->wholeVector->data[i] = y.data[n + i];
  // The factors are not needed once both results are copied; a later call factorises anew.
  releaseFactors();
  print(
      "The acceleration and the Lagrange multipliers have been successfully computed for the given "
      "initial conditions!");
  return true;
}
