/*
 * Computes modal contact and friction forces of a lap joint and their Jacobian from data files.
 * readContactData checks and loads the matrices and clears the history; the model setters choose
 * the laws. computeModalContactForces turns modal coordinates into gaps, pressures and tangential
 * stresses, and projects these back to modal forces. It leaves its intermediate vectors in
 * members, which computeNormalJacobian and commitFrictionState read, so both must follow a force
 * evaluation at the state they are meant for. Only the commit moves the friction history, so
 * forces can be evaluated repeatedly within a step.
 */
#include "CC_ModalForceCalculator.h"

#include <omp.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "MBM_SparseMat_CSR3.h"

namespace {

// Gives 1, -1 or 0 as the difference of two comparisons; zero has sign 0, which the friction laws
// rely on when a step or stress vanishes.
double sign(double x) { return (x > 0.0) - (x < 0.0); }

std::unique_ptr<MBM_DenseStandAloneVector> zeros(unsigned n) {
  return std::make_unique<MBM_DenseStandAloneVector>(n, 0.0);
}

std::string sizeText(unsigned rows, unsigned cols) {
  return std::to_string(rows) + " x " + std::to_string(cols);
}

// Appends the reading failure of one file; true when the object was read.
template <class T>
bool readOk(const T& object, const std::string& path, std::string& errorText) {
  if (object.errorCode == 0) return true;
  errorText += "Could not read lap-joint contact data file \"" + path +
               "\": " + object.getErrorString() + "\n";
  return false;
}

// How a data file's header gives the count of the numbers after it.
enum class FileKind { vector, denseMatrix, sparseMatrix };

// Checks the numbers of one data file before the matrix library reads it: every number is
// finite and the file holds exactly as many as its header declares. A file that does not open
// or whose header is no count is left to the reader, which names it; false, with the file and
// the line in errorText, otherwise.
bool numbersOk(const std::string& path, FileKind kind, std::string& errorText) {
  // Binary mode hands over the bytes untranslated; '\r' therefore counts as a separator in the
  // loop below, so both line-ending styles give the same tokens.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return true;
  const unsigned headerSize = kind == FileKind::vector ? 1 : kind == FileKind::denseMatrix ? 2 : 3;
  double header[3] = {0.0, 0.0, 0.0};
  // Doubles as a state: -1 while the header is incomplete, -2 once the header is unusable, which
  // ends the scan without a problem text, and zero or more as the declared count.
  double expected = -1.0;  // numbers after the header; negative until the header is read
  double seen = 0.0;
  unsigned headerRead = 0;
  unsigned line = 1;
  std::string token;
  std::string problem;
  // Handles one finished token: the first headerSize numbers fill the header, later ones are only
  // counted. It reports through problem and expected, both of which the scan loop tests before
  // going on.
  auto take = [&]() {
    const char* begin = token.c_str();
    const char* end = begin + token.size();
    // std::from_chars accepts no leading plus, so one is skipped: "+2.5" reads as 2.5. The sign
    // stays in front of a minus, so that "+-2" is still refused as no number.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    if (r.ec == std::errc::result_out_of_range || (r.ptr == end && !std::isfinite(value))) {
      problem = "holds the value \"" + token + "\" in line " + std::to_string(line) +
                ", which is not finite";
      return;
    }
    if (r.ec != std::errc() || r.ptr != end) {
      // the reader names a header that is no number
      if (headerRead < headerSize)
        expected = -2.0;
      else
        problem =
            "holds \"" + token + "\" in line " + std::to_string(line) + ", which is no number";
      return;
    }
    if (headerRead < headerSize) {
      header[headerRead++] = value;
      // The header is complete, so the count can be derived: a vector header 6 asks for 6 numbers,
      // a dense header 6 4 for 24, and a sparse header 6 4 5 for 15, three per stored entry.
      // Fractions are cut off, as in 6.9 to 6.
      if (headerRead == headerSize) {
        for (unsigned i = 0; i < headerSize; ++i)
          if (!(header[i] >= 0.0 && header[i] < 4294967296.0)) expected = -2.0;
        if (expected > -2.0)
          expected = kind == FileKind::vector        ? std::trunc(header[0])
                     : kind == FileKind::denseMatrix ? std::trunc(header[0]) * std::trunc(header[1])
                                                     : 3.0 * std::trunc(header[2]);
      }
      return;
    }
    if (expected >= 0.0 && ++seen > expected)
      problem = "holds more values than its header declares (" +
                std::to_string(static_cast<long long>(expected)) + "), from line " +
                std::to_string(line) + " on";
  };
  for (int c = std::fgetc(file); problem.empty() && expected > -2.0; c = std::fgetc(file)) {
    // End of file acts as a separator too, so a last number without a newline is still taken. The
    // token is handled before the line counter moves, which keeps the reported line that of the
    // token.
    if (c == EOF || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!token.empty()) take();
      token.clear();
      if (c == '\n') ++line;
      if (c == EOF) break;
    } else if (token.size() < 256) {
      token.push_back(static_cast<char>(c));
    }
  }
  std::fclose(file);
  // Too few numbers can only be seen at the end. A negative expected here means that the header
  // stopped early or was no count; the result is then true and the reader reports it.
  if (problem.empty() && expected >= 0.0 && seen < expected)
    problem = "ends in line " + std::to_string(line) + " after " +
              std::to_string(static_cast<long long>(seen)) + " of the " +
              std::to_string(static_cast<long long>(expected)) + " values its header declares";
  if (problem.empty()) return true;
  errorText += "Lap-joint contact data file \"" + path + "\" " + problem + "\n";
  return false;
}

// Compares a matrix size with the wanted one. Callers pass a dimension that is still free as its
// own wanted value, so that only the other one is really tested, while the message shows both.
bool sizeOk(const std::string& path, unsigned rows, unsigned cols, unsigned wantRows,
            unsigned wantCols, std::string& errorText) {
  if (rows == wantRows && cols == wantCols) return true;
  errorText += "Lap-joint contact data file \"" + path + "\" holds " + sizeText(rows, cols) +
               ", expected " + sizeText(wantRows, wantCols) + "\n";
  return false;
}

// Y := X S with X dense (r x a, column-major) and S sparse (a x b); Y dense r x b, overwritten.
std::vector<double> denseTimesSparse(const std::vector<double>& X, unsigned r,
                                     const MBM_SparseMat_CSR3& S) {
  // Row starts and column indexes of S are one-based, hence the -1 shifts. An entry v at (j, c)
  // adds v times column j of X to column c of Y: with r = 2, column 0 of X = (1, 2) and S(0, 1) =
  // 3, Y[2] grows by 3 and Y[3] by 6.
  std::vector<double> Y(static_cast<size_t>(r) * S.numCols, 0.0);
  for (unsigned j = 0; j < S.numRows; ++j)
    for (int p = S.rowStart[j] - 1; p < S.rowStart[j + 1] - 1; ++p) {
      const unsigned c = static_cast<unsigned>(S.columnIndex[p] - 1);
      const double v = S.values[p];
      for (unsigned row = 0; row < r; ++row) Y[row + c * r] += X[row + j * r] * v;
    }
  return Y;
}

}  // namespace

// Allows the OpenMP runtime to use fewer threads than requested in parallel regions started later
// from this thread; it is a runtime setting, not one of this object.
CC_ModalForceCalculator::CC_ModalForceCalculator() { omp_set_dynamic(1); }

// Reads everything into locals and fills the matrix and state members only after the last check. A
// failure appends to errorText and returns, leaving earlier contact data as they were; folderPath
// is replaced in any case.
void CC_ModalForceCalculator::readContactData(const std::string& path) {
  folderPath = path;
  const size_t cut = path.find_last_of("/\\");
  if (path.empty() || cut == std::string::npos) {
    errorText += "Folder Path not valid!";
    return;
  }
  // The folder goes in before the last separator, which substr(cut) keeps: "run/joint" gives
  // "run/ContactData/joint", to which each suffix such as ".gap0" is appended.
  const std::string base = path.substr(0, cut) + "/ContactData" + path.substr(cut);
  auto file = [&](const char* suffix) { return base + suffix; };

  // These scans come before any matrix object is built from the files. The chain stops at the
  // first failing file, so only that one is named.
  if (!numbersOk(file(".gap0"), FileKind::vector, errorText) ||
      !numbersOk(file(".PhiPS"), FileKind::denseMatrix, errorText) ||
      !numbersOk(file(".SlaveLabels"), FileKind::vector, errorText) ||
      !numbersOk(file(".A"), FileKind::sparseMatrix, errorText) ||
      !numbersOk(file(".Q"), FileKind::sparseMatrix, errorText) ||
      !numbersOk(file(".PhiSlave"), FileKind::denseMatrix, errorText) ||
      !numbersOk(file(".N"), FileKind::sparseMatrix, errorText) ||
      !numbersOk(file(".PhiMaster"), FileKind::denseMatrix, errorText))
    return;
  MBM_DenseStandAloneVector g0(file(".gap0"));
  if (!readOk(g0, file(".gap0"), errorText)) return;
  // The gap file fixes n, against which the other files are measured. A slave point has three rows
  // or columns in a row: 3i and 3i+1 are tangential, 3i+2 is normal.
  const unsigned n = g0.size;
  if (n == 0) {
    errorText += "Lap-joint contact data file \"" + file(".gap0") + "\" holds no slave point\n";
    return;
  }
  MBM_GeneralDenseMatrix S(file(".PhiPS"));
  if (!readOk(S, file(".PhiPS"), errorText)) return;
  const unsigned m = S.numCols;
  if (!sizeOk(file(".PhiPS"), S.numRows, m, 3 * n, m, errorText)) return;
  if (m == 0) {
    errorText += "Lap-joint contact data file \"" + file(".PhiPS") + "\" holds no mode\n";
    return;
  }
  MBM_DenseStandAloneVector labels(file(".SlaveLabels"));
  if (!readOk(labels, file(".SlaveLabels"), errorText)) return;
  // Surplus labels are accepted; only the first n are checked and kept.
  if (labels.size < n) {
    errorText += "Lap-joint contact data file \"" + file(".SlaveLabels") + "\" holds " +
                 std::to_string(labels.size) + " labels, expected at least " + std::to_string(n) +
                 "\n";
    return;
  }
  // a label is a whole number of int's range after truncation; NaN and others have none
  for (unsigned i = 0; i < n; ++i) {
    const double label = labels.data[i];
    if (!(label > -2147483649.0 && label < 2147483648.0)) {
      errorText += "Lap-joint contact data file \"" + file(".SlaveLabels") + "\" holds label " +
                   std::to_string(label) + ", not an integer label\n";
      return;
    }
  }
  MBM_SparseMat_CSR3 A(file(".A"));
  if (!readOk(A, file(".A"), errorText)) return;
  // The inner dimension k comes from A alone, so only the columns are tested here; Q must then
  // match it with k columns for the product Q A to exist.
  const unsigned k = A.numRows;
  if (!sizeOk(file(".A"), A.numRows, A.numCols, k, 3 * n, errorText)) return;
  MBM_SparseMat_CSR3 Q(file(".Q"));
  if (!readOk(Q, file(".Q"), errorText) ||
      !sizeOk(file(".Q"), Q.numRows, Q.numCols, 3 * n, k, errorText))
    return;
  MBM_GeneralDenseMatrix phiS(file(".PhiSlave"));
  if (!readOk(phiS, file(".PhiSlave"), errorText) ||
      !sizeOk(file(".PhiSlave"), phiS.numRows, phiS.numCols, 3 * n, m, errorText))
    return;
  MBM_SparseMat_CSR3 N(file(".N"));
  if (!readOk(N, file(".N"), errorText)) return;
  const unsigned c = N.numCols;
  if (!sizeOk(file(".N"), N.numRows, c, 3 * n, c, errorText)) return;
  MBM_GeneralDenseMatrix phiM(file(".PhiMaster"));
  if (!readOk(phiM, file(".PhiMaster"), errorText) ||
      !sizeOk(file(".PhiMaster"), phiM.numRows, phiM.numCols, c, m, errorText))
    return;

  // M = Phi_S^T - Phi_M^T N^T (m x 3n)
  std::vector<double> M(static_cast<size_t>(m) * 3 * n);
  // M is filled transposed, so that M^T = Phi_S - N Phi_M: entry (j, r) of the slave shapes lands
  // in row r, column j. The next loop subtracts the master part one stored entry of N at a time.
  for (unsigned j = 0; j < 3 * n; ++j)
    for (unsigned r = 0; r < m; ++r) M[r + j * m] = phiS.getValue(j, r);
  for (unsigned j = 0; j < 3 * n; ++j)
    for (int p = N.rowStart[j] - 1; p < N.rowStart[j + 1] - 1; ++p) {
      const unsigned col = static_cast<unsigned>(N.columnIndex[p] - 1);
      for (unsigned r = 0; r < m; ++r) M[r + j * m] -= phiM.getValue(col, r) * N.values[p];
    }
  // P = M (Q A) (m x 3n): the modal force of unit local stresses at the slave points. Q A is
  // formed first: k is free, and a dense m x k intermediate could be far larger than the data
  MBM_SparseMat_CSR3 QA(3 * n, 3 * n, {}, {}, {});
  // QA starts as an empty 3n x 3n matrix and receives the product; its errorCode has to be tested
  // before P is built from it.
  Q.multiplySparseMatrix(A, QA, false);
  if (QA.errorCode != 0) {
    errorText += "Lap-joint contact data files \"" + file(".Q") + "\" and \"" + file(".A") +
                 "\": their product cannot be formed: " + QA.getErrorString() + "\n";
    return;
  }
  const std::vector<double> P = denseTimesSparse(M, m, QA);

  numOfSlavePoints = n;
  numOfModes = m;
  slaveLabels.resize(n);
  gapInitial = zeros(n);
  for (unsigned i = 0; i < n; ++i) {
    // The range check above makes this cast defined; it cuts off fractions, so 7.9 becomes 7.
    slaveLabels[i] = static_cast<int>(labels.data[i]);
    // A negative initial gap is raised to zero, so the undeformed state starts without
    // penetration: -0.2 becomes 0, while 0.2 stays.
    gapInitial->data[i] = g0.data[i] < 0.0 ? 0.0 : g0.data[i];
  }
  modeShapesNormal = std::make_unique<MBM_GeneralDenseMatrix>(n, m, 0.0);
  modeShapesNormalTwice = std::make_unique<MBM_GeneralDenseMatrix>(2 * n, m, 0.0);
  modeShapesTangential = std::make_unique<MBM_GeneralDenseMatrix>(2 * n, m, 0.0);
  projectionNormal = std::make_unique<MBM_GeneralDenseMatrix>(m, n, 0.0);
  projectionTangential = std::make_unique<MBM_GeneralDenseMatrix>(m, 2 * n, 0.0);
  // Splits the interleaved components into normal and tangential matrices. For i = 1, row 5 of S
  // goes to normal row 1 and to rows 2 and 3 of the doubled matrix, and rows 3 and 4 go to
  // tangential rows 2 and 3. Doubling gives each tangential direction the normal shape of its
  // point, which the Jacobian needs. The columns of P are split in the same way.
  for (unsigned i = 0; i < n; ++i)
    for (unsigned r = 0; r < m; ++r) {
      const double normal = S.getValue(3 * i + 2, r);
      modeShapesNormal->setValue(i, r, normal);
      modeShapesNormalTwice->setValue(2 * i, r, normal);
      modeShapesNormalTwice->setValue(2 * i + 1, r, normal);
      modeShapesTangential->setValue(2 * i, r, S.getValue(3 * i, r));
      modeShapesTangential->setValue(2 * i + 1, r, S.getValue(3 * i + 1, r));
      projectionNormal->setValue(r, i, P[r + (3 * i + 2) * m]);
      projectionTangential->setValue(r, 2 * i, P[r + 3 * i * m]);
      projectionTangential->setValue(r, 2 * i + 1, P[r + (3 * i + 1) * m]);
    }
  // New zero vectors also drop any friction history, so reading data again starts from a state
  // without slip or stored stress.
  gap = zeros(n);
  pressure = zeros(n);
  tangentialDisplacement = zeros(2 * n);
  tangentialReference = zeros(2 * n);
  relativeTangentialDisplacement = zeros(2 * n);
  slipDisplacement = zeros(2 * n);
  elasticDisplacement = zeros(2 * n);
  trialStress = zeros(2 * n);
  tangentialStress = zeros(2 * n);
  previousTangentialStress = zeros(2 * n);
  previousTangentialDisplacement = zeros(2 * n);
  tangentialModalForce = zeros(m);
  pressureSlopes.assign(n, 1.0);
  tangentialSlopes.assign(2 * n, 1.0);
  // Set last, because commitFrictionState uses it to tell that the vectors above exist.
  isDataRead = true;
}

// Codes 1 and 2 select the exponential law and the linear law with a quadratic transition; other
// codes give the plain linear law. The laws take c0 from its own argument and c1 from
// parameters[1], or 0 when the list is shorter.
void CC_ModalForceCalculator::setContactModel(int code, double c0,
                                              const std::vector<double>& parameters) {
  contactModel = code;
  contactParameter0 = c0;
  contactParameters = parameters;
}

void CC_ModalForceCalculator::setFrictionModel(int code, const std::vector<double>& parameters) {
  isFrictionActive = true;
  frictionModel = code;
  frictionParameters = parameters;
  // Missing parameters become zero and surplus ones are cut, so the fixed indexes used here and in
  // the stress laws exist. Code 2 with only {0.3, 100} therefore gets f2 = f3 = 0 and is refused
  // below.
  frictionParameters.resize(code == 2 ? 4 : 3, 0.0);
  frictionCoefficient = frictionParameters[0];
  tangentialStiffness = frictionParameters[1];
  if (code == 2) {
    const double f1 = frictionParameters[1], f2 = frictionParameters[2], f3 = frictionParameters[3];
    // valanisStress divides by f1 - f2*f3 and by B, which is proportional to f3 and to f1 - f2;
    // each of these equalities would make one of the divisors zero.
    if (f3 == 0.0 || f1 == f2 || f1 == f2 * f3)
      errorText += "Valanis friction parameters need f3 != 0, f1 != f2 and f1 != f2*f3\n";
  }
}

// Needs contact data read successfully, since that creates the vectors used here. The order
// matters: the gaps give the pressures, and these set the friction limits. f is overwritten by the
// normal part first, and the friction part is then added to it.
void CC_ModalForceCalculator::computeModalContactForces(const MBM_DenseVector& q,
                                                        MBM_DenseVector& f) {
  // g = Phi_N q + g_0
  modeShapesNormal->matVecMult(q, *gap, false, 1.0, 0.0);
  MBM_DenseVector::addVectors(numOfSlavePoints, gap.get(), gapInitial.get(), gap.get());
  computeContactPressure();
  // f = P_N p
  projectionNormal->matVecMult(*pressure, f, false, 1.0, 0.0);
  if (!isFrictionActive) return;
  const unsigned n2 = 2 * numOfSlavePoints;
  // u_t = Phi_T q; w = u_t - u_r; e = w - u_s
  modeShapesTangential->matVecMult(q, *tangentialDisplacement, false, 1.0, 0.0);
  MBM_DenseVector::subtractVectors(n2, tangentialDisplacement.get(), tangentialReference.get(),
                                   relativeTangentialDisplacement.get());
  MBM_DenseVector::subtractVectors(n2, relativeTangentialDisplacement.get(), slipDisplacement.get(),
                                   elasticDisplacement.get());
  if (frictionModel == 0)
    computeTangStressCoulomb();
  else if (frictionModel == 1)
    dahlStress();
  else if (frictionModel == 2)
    valanisStress();
  // f += P_T tau
  projectionTangential->matVecMult(*tangentialStress, *tangentialModalForce, false, 1.0, 0.0);
  MBM_DenseVector::addVectors(numOfModes, &f, tangentialModalForce.get(), &f);
}

// Evaluates the chosen law at each gap; a gap at or above contactGapLimit gives zero pressure.
// Each iteration writes only its own entry, so the loops can run in parallel, which they do from
// parallelMinPoints points on.
void CC_ModalForceCalculator::computeContactPressure() {
  const int n = static_cast<int>(numOfSlavePoints);
  const double* g = gap->data;
  double* p = pressure->data;
  const double c0 = contactParameter0;
  const double gLim = contactGapLimit;
  if (contactModel == 1) {
    const double c1 = contactParameters.size() > 1 ? contactParameters[1] : 0.0;
    // p = c0 g (exp(-c1 g) - 1)
#pragma omp parallel for schedule(static) if (n >= parallelMinPoints)
    for (int i = 0; i < n; ++i) p[i] = g[i] < gLim ? c0 * g[i] * (std::exp(-c1 * g[i]) - 1.0) : 0.0;
  } else if (contactModel == 2) {
    const double c1 = contactParameters.size() > 1 ? contactParameters[1] : 0.0;
    const double a = c0 * 0.5;
    // Both branches meet at c1 with the same value and slope. For c0 = 10, c1 = -1 and gLim = 0, a
    // is 5 and quadratic is -5: the line gives -10 + 5 = -5 at g = -1, and the parabola -5 * 1 =
    // -5. If c1 equals gLim, the quotient is not finite, but no gap then reaches that branch.
    const double quadratic = a / (c1 - gLim);
    const double offset = a * (c1 + gLim);
    // p = c0 g - a (c1 + g_lim) below c1, (a / (c1 - g_lim)) (g - g_lim)^2 above
#pragma omp parallel for schedule(static) if (n >= parallelMinPoints)
    for (int i = 0; i < n; ++i) {
      const double gi = g[i];
      p[i] = gi >= gLim ? 0.0 : gi < c1 ? c0 * gi - offset : quadratic * (gi - gLim) * (gi - gLim);
    }
  } else {
    // p = c0 g
#pragma omp parallel for schedule(static) if (n >= parallelMinPoints)
    for (int i = 0; i < n; ++i) p[i] = g[i] < gLim ? c0 * g[i] : 0.0;
  }
}

// Keeps the unclamped trial stress in a member, because the Jacobian and the commit decide between
// sticking and sliding by comparing it with the same limit.
void CC_ModalForceCalculator::computeTangStressCoulomb() {
  const int n = static_cast<int>(numOfSlavePoints);
  const double f0 = frictionCoefficient, f2 = frictionParameters[2];
  // trialStress = f1 e
  for (int k = 0; k < 2 * n; ++k)
    trialStress->data[k] = tangentialStiffness * elasticDisplacement->data[k];
  const double* g = gap->data;
  const double* p = pressure->data;
  const double* w = relativeTangentialDisplacement->data;
  const double* trial = trialStress->data;
  double* tau = tangentialStress->data;
  const double gLim = contactGapLimit;
#pragma omp parallel for schedule(static) if (n >= parallelMinPoints)
  for (int i = 0; i < n; ++i) {
    // The limit uses the magnitude, so it holds for either sign of pressure. With f0 = 0.3 and p =
    // -10, d is 3: a trial stress of 5 is cut to 3, and one of -2 stays. The f2 w part is added
    // after the cut and is not limited by d.
    const double d = f0 * std::fabs(p[i]);
    for (int k = 2 * i; k < 2 * i + 2; ++k) {
      if (g[i] < gLim && d > 0.0) {
        // tau = f2 w + clamp(trial, -d, d), each direction on its own
        const double t = std::fabs(trial[k]) > d ? sign(trial[k]) * d : trial[k];
        tau[k] = f2 * w[k] + t;
      } else {
        tau[k] = 0.0;
      }
    }
  }
}

// Advances the stress from the last committed state in one closed step. As s * delta is |delta|,
// the denominator grows with the step and the part without f2 w approaches d: for f1 = 100, d = 3
// and no stored stress, a step of 0.03 gives 3 / 2 = 1.5 and a step of 3 gives 300 / 101 = 2.97.
// No gap test is needed, as an open point has zero pressure and thus d = 0.
void CC_ModalForceCalculator::dahlStress() {
  const double f0 = frictionCoefficient, f1 = tangentialStiffness, f2 = frictionParameters[2];
  const double* ut = tangentialDisplacement->data;
  const double* z = previousTangentialDisplacement->data;
  const double* taup = previousTangentialStress->data;
  const double* w = relativeTangentialDisplacement->data;
  for (unsigned i = 0; i < numOfSlavePoints; ++i) {
    const double d = f0 * std::fabs(pressure->data[i]);
    for (unsigned k = 2 * i; k < 2 * i + 2; ++k) {
      if (!(d > 0.0)) {
        tangentialStress->data[k] = 0.0;
        continue;
      }
      // tau = f2 w + (f1 D + tau_p) / (1 + s (f1 / d) D)
      const double delta = ut[k] - z[k];
      const double s = sign(delta);
      tangentialStress->data[k] = f2 * w[k] + (f1 * delta + taup[k]) / (1.0 + s * (f1 / d) * delta);
    }
  }
}

// Solves one implicit step from the committed stress X: tau - X = U (1 - V (tau - f2 w)) / (1 - B
// (tau - f2 w)). Multiplying out gives the quadratic whose coefficients are C and D below.
void CC_ModalForceCalculator::valanisStress() {
  const double f0 = frictionCoefficient, f1 = tangentialStiffness;
  const double f2 = frictionParameters[2], f3 = frictionParameters[3];
  const double* ut = tangentialDisplacement->data;
  const double* z = previousTangentialDisplacement->data;
  const double* taup = previousTangentialStress->data;
  const double* w = relativeTangentialDisplacement->data;
  // parameters without a defined stress were refused; keep them stress-free rather than NaN
  const bool defined = f3 != 0.0 && f1 != f2 && f1 != f2 * f3;
  for (unsigned i = 0; i < numOfSlavePoints; ++i) {
    const double d = f0 * std::fabs(pressure->data[i]);
    for (unsigned k = 2 * i; k < 2 * i + 2; ++k) {
      double& tau = tangentialStress->data[k];
      const double delta = ut[k] - z[k];
      if (!(d > 0.0) || !defined) {
        tau = 0.0;
      } else if (delta == 0.0) {
        // A step of zero has sign 0, which would make B zero and C and D undefined; the committed
        // stress is kept instead.
        tau = taup[k];
      } else {
        // Example with f1 = 2, f2 = 0, f3 = 0.5, d = 1, X = 0 and a step of 1: R = 1, U = 2, V =
        // 1, B = 0.5 and W = 1, so C = -6, D = 4 and tau = 3 - sqrt(5) = 0.764, below d. A step of
        // -1 gives -0.764 through the other root.
        const double R = (f1 - f2) / (d * (f1 - f2 * f3));
        const double s = sign(delta), U = f1 * delta, V = s * R, B = f3 * V;
        const double W = 1.0 + f2 * B * w[k], X = taup[k];
        const double C = -(B * X + W + V * U) / B;
        const double D = (W * X + U + f2 * V * U * w[k]) / B;
        // root of tau^2 + C tau + D = 0 by the sign of the step; a negative discriminant
        // (outside the law's range) takes the double root
        const double r = std::sqrt(std::fmax(0.0, C * C / 4.0 - D));
        tau = delta > 0.0 ? -C / 2.0 - r : -C / 2.0 + r;
      }
    }
  }
}

// Overwrites J, an m x m column-major array owned by the caller, with the derivative of the normal
// force, using the gaps of the last force evaluation rather than taking coordinates itself.
void CC_ModalForceCalculator::computeNormalJacobian(double* J) {
  const unsigned n = numOfSlavePoints, m = numOfModes;
  const double c0 = contactParameter0, gLim = contactGapLimit;
  const double c1 = contactParameters.size() > 1 ? contactParameters[1] : 0.0;
  // D_N = dp/dg at the latest gaps
  for (unsigned i = 0; i < n; ++i) {
    const double gi = gap->data[i];
    double slope = 0.0;
    if (gi < gLim) {
      if (contactModel == 1) {
        const double y = -c1 * gi;
        // Product rule on c0 g (exp(-c1 g) - 1), with y = -c1 g standing in for the inner
        // derivative; the slope is zero at g = 0.
        slope = c0 * (std::exp(y) - 1.0) + c0 * y * std::exp(y);
      } else if (contactModel == 2) {
        // The slope falls linearly from c0 at c1 to zero at gLim: for c0 = 10, c1 = -1 and gLim =
        // 0, a gap of -0.5 gives 10 * -0.5 / -1 = 5.
        slope = gi < c1 ? c0 : c0 * (gi - gLim) / (c1 - gLim);
      } else {
        slope = c0;
      }
    }
    pressureSlopes[i] = slope;
  }
  // J = P_N D_N Phi_N
  for (unsigned col = 0; col < m; ++col)
    for (unsigned r = 0; r < m; ++r) {
      double sum = 0.0;
      for (unsigned i = 0; i < n; ++i)
        sum += projectionNormal->data[r + i * m] * pressureSlopes[i] *
               modeShapesNormal->data[i + col * n];
      J[r + col * m] = sum;
    }
  // Must come after the loops above: the friction part adds to J and uses the pressure slopes just
  // stored.
  if (isFrictionActive) computeJacobian(J);
}

// Differentiates the Coulomb stress by the chain rule in two passes, through the tangential
// displacement and through the gap. Both use tangentialSlopes as scratch, so the first product has
// to be added to J before the second pass overwrites it. For other friction codes J stays as it
// is.
void CC_ModalForceCalculator::computeJacobian(double* J) {
  if (frictionModel != 0) return;
  const unsigned n = numOfSlavePoints;
  const double f0 = frictionCoefficient, f1 = tangentialStiffness, f2 = frictionParameters[2];
  // D_T: f2 where the point slides in direction k, f2 + f1 where it sticks, 0 out of contact
  for (unsigned i = 0; i < n; ++i) {
    const double d = f0 * std::fabs(pressure->data[i]);
    const bool stressed = gap->data[i] < contactGapLimit && d > 0.0;
    for (unsigned k = 2 * i; k < 2 * i + 2; ++k)
      tangentialSlopes[k] = !stressed ? 0.0 : std::fabs(trialStress->data[k]) > d ? f2 : f2 + f1;
  }
  // J += P_T D_T Phi_T
  addTangentialTerm(J, *modeShapesTangential);
  // D_T: slope of the sliding limit f0 |p| through the gap, f0 sign(trial) sign(p) D_N
  for (unsigned i = 0; i < n; ++i) {
    // A sliding stress follows the limit, which changes with the pressure. For f0 = 0.3, p = -10,
    // dp/dg = 50 and a positive trial stress, the slope is 0.3 * 1 * -1 * 50 = -15; a sticking
    // point does not depend on the limit and gets 0.
    const double d = f0 * std::fabs(pressure->data[i]);
    const bool stressed = gap->data[i] < contactGapLimit && d > 0.0;
    for (unsigned k = 2 * i; k < 2 * i + 2; ++k)
      tangentialSlopes[k] =
          stressed && std::fabs(trialStress->data[k]) > d
              ? f0 * sign(trialStress->data[k]) * sign(pressure->data[i]) * pressureSlopes[i]
              : 0.0;
  }
  // J += P_T D_T Phi_N2
  addTangentialTerm(J, *modeShapesNormalTwice);
}

// Takes over the last evaluated state as the new friction history. Call it once per accepted step:
// in the sliding Coulomb case the slip is incremented from the stored trial stress, so a second
// call without a new force evaluation would add the same slip again.
void CC_ModalForceCalculator::commitFrictionState() {
  if (!isDataRead || !isFrictionActive) return;
  const double f0 = frictionCoefficient, f1 = tangentialStiffness, f2 = frictionParameters[2];
  const double* w = relativeTangentialDisplacement->data;
  for (unsigned i = 0; i < numOfSlavePoints; ++i) {
    const double d = f0 * std::fabs(pressure->data[i]);
    const bool stressed = gap->data[i] < contactGapLimit && d > 0.0;
    for (unsigned k = 2 * i; k < 2 * i + 2; ++k) {
      if (frictionModel == 0) {
        double& slip = slipDisplacement->data[k];
        if (!stressed) {
          // Out of contact, the slip follows the whole relative displacement. The elastic part is
          // then zero, and renewed contact builds up stress from the place where the point closes.
          slip = w[k];
        } else if (f1 != 0.0 && std::fabs(trialStress->data[k]) > d) {
          // the trial stress returns to the limit: e = w - u_s gives f1 e = +-d
          slip += (trialStress->data[k] - sign(trialStress->data[k]) * d) / f1;
        }
      } else if (frictionModel == 1 || frictionModel == 2) {
        // Stored for open points as well, so the next step is measured from here and not from the
        // last contact.
        previousTangentialDisplacement->data[k] = tangentialDisplacement->data[k];
        // The Dahl law adds f2 w anew at each evaluation, so that share is taken out before
        // storing; otherwise it would be counted twice. The Valanis equation works with the full
        // stress, which is stored unchanged.
        const double tau = tangentialStress->data[k];
        previousTangentialStress->data[k] = !stressed            ? 0.0
                                            : frictionModel == 1 ? tau - f2 * w[k]
                                                                 : tau;
      }
    }
  }
}

// Adds P_T D modes to J, with tangentialSlopes as the diagonal of D; the caller must fill it
// first. The arrays are column-major: the projection is m x 2n, so its entry (r, k) is at r + k *
// m, while modes is 2n x m, with (k, col) at k + col * n2.
void CC_ModalForceCalculator::addTangentialTerm(double* J, const MBM_GeneralDenseMatrix& modes) {
  const unsigned n2 = 2 * numOfSlavePoints, m = numOfModes;
  for (unsigned col = 0; col < m; ++col)
    for (unsigned r = 0; r < m; ++r) {
      double sum = 0.0;
      for (unsigned k = 0; k < n2; ++k)
        sum +=
            projectionTangential->data[r + k * m] * tangentialSlopes[k] * modes.data[k + col * n2];
      J[r + col * m] += sum;
    }
}
