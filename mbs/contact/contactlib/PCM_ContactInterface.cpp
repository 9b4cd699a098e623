/*
 * Connects the states of two rigid bodies to the contact core. The constructor defines the contact
 * and computes the constant transforms between body and surface axes; each update derives pose and
 * motion of F's surface relative to E's, calls pcm_calcont, and turns force and torque back into
 * world axes at the bodies' reference points. The Jacobian is a separate step after an update,
 * since it works on the states stored by that update, either by the chain rule on dual numbers or
 * by central differences. The C functions at the end wrap the object behind a handle, which is
 * given up by Destroy or by Release.
 */
#include "PCM_ContactInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "PCM_Core.h"
#include "PCM_ElementLaw.h"

namespace {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;

Vec3 vec(const double* x) { return Vec3(x[0], x[1], x[2]); }
// 9 doubles column by column
Mat3 colMajor(const double* x) { return Eigen::Map<const Mat3>(x); }

// storage of objects destroyed through the C interface: kept, so that no later contact is
// created at a destroyed contact's address
std::vector<void*>& retiredHandles() {
  // Allocated once and never deleted, so the list still exists for a Destroy that runs while
  // static objects are being torn down.
  static std::vector<void*>* handles = new std::vector<void*>;
  return *handles;
}

// the kinematics of computePCMInputsOutOfMBSData and the results of updateContactForce over
// any scalar, for their derivatives; 3x3 matrices row-major
template <class T>
struct Kinematics {
  // BE turns E's surface axes into world axes. R, p, w and v are pose and motion of F's surface
  // relative to E's, in E's surface axes; armD and armE run from the reference points of E and F
  // to the origin of F's surface.
  T BE[3][3], R[3][3], p[3], w[3], v[3], armD[3], armE[3];
};

// Same formula as computeRotationMatrixFromEulerParameters. The parameters are not normalised, so
// the four count as independent when differentiated.
template <class T>
void eulerRotation(const T* e, T A[3][3]) {
  const T one(1.0);
  A[0][0] = one - 2.0 * (e[2] * e[2] + e[3] * e[3]);
  A[0][1] = 2.0 * (e[1] * e[2] - e[0] * e[3]);
  A[0][2] = 2.0 * (e[1] * e[3] + e[0] * e[2]);
  A[1][0] = 2.0 * (e[1] * e[2] + e[0] * e[3]);
  A[1][1] = one - 2.0 * (e[1] * e[1] + e[3] * e[3]);
  A[1][2] = 2.0 * (e[2] * e[3] - e[0] * e[1]);
  A[2][0] = 2.0 * (e[1] * e[3] - e[0] * e[2]);
  A[2][1] = 2.0 * (e[2] * e[3] + e[0] * e[1]);
  A[2][2] = one - 2.0 * (e[1] * e[1] + e[2] * e[2]);
}

// body-axis angular velocity 2 Gbar(p) pd
template <class T>
void eulerOmega(const T* e, const T* ed, T* w) {
  // The rows of computeGmatrixFromEulerParameters written out. For e = (1, 0, 0, 0) and ed = (0,
  // 0, 0, 0.5) the result is (0, 0, 1).
  w[0] = 2.0 * (-e[1] * ed[0] + e[0] * ed[1] + e[3] * ed[2] - e[2] * ed[3]);
  w[1] = 2.0 * (-e[2] * ed[0] - e[3] * ed[1] + e[0] * ed[2] + e[1] * ed[3]);
  w[2] = 2.0 * (-e[3] * ed[0] + e[2] * ed[1] - e[1] * ed[2] + e[0] * ed[3]);
}

// out = M x, or M^T x
template <class T, class M>
void apply(const M& m, const T* x, T* out, bool transposed = false) {
  // The product is collected in y first, so out may be the same array as x.
  T y[3];
  for (int i = 0; i < 3; ++i) {
    y[i] = T(0.0);
    for (int j = 0; j < 3; ++j) y[i] += (transposed ? m(j, i) : m(i, j)) * x[j];
  }
  for (int i = 0; i < 3; ++i) out[i] = y[i];
}

// Repeats computePCMInputsOutOfMBSData step by step over the scalar T. A change to one has to be
// made in the other, or the Jacobian belongs to different kinematics than the force.
template <class T>
void kinematics(const T* qE, const T* qF, const T* qdE, const T* qdF, const Mat3& CE,
                const Mat3& CF, const Vec3& offE, const Vec3& offF, Kinematics<T>& k) {
  T AE[3][3], AF[3][3], wbE[3], wbF[3], BF[3][3];
  eulerRotation(qE + 3, AE);
  eulerRotation(qF + 3, AF);
  eulerOmega(qE + 3, qdE + 3, wbE);
  eulerOmega(qF + 3, qdF + 3, wbF);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      k.BE[i][j] = BF[i][j] = T(0.0);
      for (int l = 0; l < 3; ++l) {
        // The swapped indices of CE give the product with its transpose, A_E C_E^T.
        k.BE[i][j] += AE[i][l] * CE(j, l);
        BF[i][j] += AF[i][l] * CF(j, l);
      }
    }
  auto be = [&](int i, int j) -> const T& { return k.BE[i][j]; };
  auto bf = [&](int i, int j) -> const T& { return BF[i][j]; };
  auto r = [&](int i, int j) -> const T& { return k.R[i][j]; };
  auto ce = [&](int i, int j) { return CE(i, j); };
  auto cf = [&](int i, int j) { return CF(i, j); };
  T oE[3], oF[3], x[3];
  const T offe[3] = {T(offE[0]), T(offE[1]), T(offE[2])};
  const T offf[3] = {T(offF[0]), T(offF[1]), T(offF[2])};
  apply(be, offe, oE);
  apply(bf, offf, oF);
  for (int i = 0; i < 3; ++i) oE[i] += qE[i], oF[i] += qF[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      k.R[i][j] = T(0.0);
      for (int l = 0; l < 3; ++l) k.R[i][j] += k.BE[l][i] * BF[l][j];
    }
  for (int i = 0; i < 3; ++i) x[i] = oF[i] - oE[i];
  apply(be, x, k.p, true);
  for (int i = 0; i < 3; ++i) x[i] = oF[i] - qE[i];
  apply(be, x, k.armD, true);
  for (int i = 0; i < 3; ++i) x[i] = oF[i] - qF[i];
  apply(be, x, k.armE, true);
  T CwE[3], CwF[3], y[3], z[3];
  apply(ce, wbE, CwE);
  apply(cf, wbF, CwF);
  apply(r, CwF, k.w);
  for (int i = 0; i < 3; ++i) k.w[i] = k.w[i] - CwE[i];
  for (int i = 0; i < 3; ++i) x[i] = qdF[i] - qdE[i];
  apply(be, x, k.v, true);
  pcm_tcross(CwF, offf, y);
  apply(r, y, z);
  // offE + p reaches from E's reference point to the origin of F's surface. So v compares that
  // origin with the point of E at the same place, and the rotation of E counts with the full arm.
  for (int i = 0; i < 3; ++i) x[i] = offe[i] + k.p[i];
  pcm_tcross(CwE, x, y);
  for (int i = 0; i < 3; ++i) k.v[i] = k.v[i] + z[i] - y[i];
}

}  // namespace

PCM_ContactInterface::PCM_ContactInterface(int task_, char* name, char* pathE, char* pathF,
                                           double youngE, double youngF, double poissonE,
                                           double poissonF, double layerE, double layerF,
                                           double penmax, double dampCompression,
                                           double dampExpansion, int transitionMode,
                                           double transitionDepth, double mu, double vreg,
                                           double* rE0_, double* RE0_, double* rF0_, double* RF0_,
                                           double* gE_, double* SE_, double* gF_, double* SF_)
    : task(task_) {
  // pcm_defcont takes its arguments by address, so even the fixed choices need a variable.
  const int kind = 0, orient = 0, dampMode = 0;
  const double scale = 1.0, reserved = 0.0;
  pcm_defcont(&task, name, &kind, &kind, &orient, &orient, &scale, &scale, pathE, pathF, &reserved,
              &reserved, &penmax, &youngE, &youngF, &poissonE, &poissonF, &layerE, &layerF,
              &dampMode, &dampCompression, &dampExpansion, &transitionMode, &transitionDepth, &mu,
              &vreg, &contactId, &errorFlag);
  // The poses are copied by value, so the caller's arrays need not outlive the constructor.
  rE0 = vec(rE0_);
  RE0 = colMajor(RE0_);
  rF0 = vec(rF0_);
  RF0 = colMajor(RF0_);
  gE = vec(gE_);
  SE = colMajor(SE_);
  gF = vec(gF_);
  SF = colMajor(SF_);
  // C_X = S_X^T R_X0; off_X = S_X^T (g_X - r_X0)
  CE = SE.transpose() * RE0;
  CF = SF.transpose() * RF0;
  // The offset from reference point to surface origin, in surface axes, stays constant as the body
  // moves. With S_E the identity, gE = (1, 0, 0) and rE0 = (0.2, 0, 0) it is (0.8, 0, 0).
  offE = SE.transpose() * (gE - rE0);
  offF = SF.transpose() * (gF - rF0);
  inContact = false;
  for (int i = 0; i < 3; ++i) contactForce[i] = contactTorqueE[i] = contactTorqueF[i] = 0.0;
  std::memset(jacobian, 0, sizeof(jacobian));
}

PCM_ContactInterface::~PCM_ContactInterface() {
  if (errorFlag == 0 && contactId > 0) {
    int status = 0;
    pcm_freemem(&status);
  }
}

void PCM_ContactInterface::releaseContact() {
  if (errorFlag == 0 && contactId > 0) {
    int status = 0;
    pcm_freecont(contactId, &status);
  }
  // The id -1 makes later updates fail at their first test and keeps the destructor from calling
  // pcm_freemem, which would take the other contacts along. A second call then skips the core.
  contactId = -1;
  setNoContact();
}

const char* PCM_ContactInterface::getClassName() const { return "PCM_ContactInterface"; }

double* PCM_ContactInterface::block(int base, int a, int b) {
  // Blocks lie in groups of four from base on, body E before F and states before rates. The torque
  // on F (base 8) by the rates of F (a = 2, b = 2) is block 8 + 2 + 1 = 11.
  if (a < 1 || a > 2 || b < 1 || b > 2) return nullptr;
  return jacobian[base + 2 * (b - 1) + (a - 1)];
}

// Clears force, torques and Jacobian only. Mean position and normal keep the values of the last
// contact, so they count only while inContact is true.
void PCM_ContactInterface::setNoContact() {
  inContact = false;
  for (int i = 0; i < 3; ++i) contactForce[i] = contactTorqueE[i] = contactTorqueF[i] = 0.0;
  std::memset(jacobian, 0, sizeof(jacobian));
}

void PCM_ContactInterface::computeRotationMatrixFromEulerParameters(const Eigen::Vector4d& p,
                                                                    Mat3& A) {
  const double e0 = p[0], e1 = p[1], e2 = p[2], e3 = p[3];
  // For p = (0.6, 0, 0, 0.8), a turn about z, A(0,0) = 1 - 2 * 0.64 = -0.28 and A(1,0) = 2 * 0.48
  // = 0.96.
  A << 1 - 2 * (e2 * e2 + e3 * e3), 2 * (e1 * e2 - e0 * e3), 2 * (e1 * e3 + e0 * e2),
      2 * (e1 * e2 + e0 * e3), 1 - 2 * (e1 * e1 + e3 * e3), 2 * (e2 * e3 - e0 * e1),
      2 * (e1 * e3 - e0 * e2), 2 * (e2 * e3 + e0 * e1), 1 - 2 * (e1 * e1 + e2 * e2);
}

void PCM_ContactInterface::computeGmatrixFromEulerParameters(const Eigen::Vector4d& p, Mat34& G) {
  const double e0 = p[0], e1 = p[1], e2 = p[2], e3 = p[3];
  // The comma initialiser fills row by row, four entries for each component of the angular
  // velocity.
  G << -e1, e0, e3, -e2, -e2, -e3, e0, e1, -e3, e2, -e1, e0;
  G *= 2.0;
}

void PCM_ContactInterface::computeAngularVelocityFromEulerParameters(const Eigen::Vector4d& p,
                                                                     const Eigen::Vector4d& pd,
                                                                     Vec3& w) {
  Mat34 G;
  computeGmatrixFromEulerParameters(p, G);
  w = G * pd;
}

void PCM_ContactInterface::skew(const Vec3& v, Mat3& S) {
  S << 0, -v[2], v[1], v[2], 0, -v[0], -v[1], v[0], 0;
}

void PCM_ContactInterface::computePCMInputsOutOfMBSData(const double* qe, const double* qf,
                                                        const double* qde, const double* qdf) {
  using Vec4 = Eigen::Vector4d;
  // Each state holds three position values, then four Euler parameters. A Map without an alignment
  // option accepts any double address, which qe + 3 needs.
  const Vec3 rE = Eigen::Map<const Vec3>(qe), rF = Eigen::Map<const Vec3>(qf);
  const Vec4 pE = Eigen::Map<const Vec4>(qe + 3), pF = Eigen::Map<const Vec4>(qf + 3);
  const Vec4 pdE = Eigen::Map<const Vec4>(qde + 3), pdF = Eigen::Map<const Vec4>(qdf + 3);
  computeRotationMatrixFromEulerParameters(pE, AE);
  computeRotationMatrixFromEulerParameters(pF, AF);
  computeAngularVelocityFromEulerParameters(pE, pdE, omegaBarE);
  computeAngularVelocityFromEulerParameters(pF, pdF, omegaBarF);
  BE = AE * CE.transpose();
  BF = AF * CF.transpose();
  oE = rE + BE * offE;
  oF = rF + BF * offF;
  Rcol = BE.transpose() * BF;
  pRel = BE.transpose() * (oF - oE);
  armD = BE.transpose() * (oF - rE);
  armE = BE.transpose() * (oF - rF);
  CwE = CE * omegaBarE;
  CwF = CF * omegaBarF;
  // w = R C_F wbar_F - C_E wbar_E
  wRel = Rcol * CwF - CwE;
  // v = B_E^T (rd_F - rd_E) + R ((C_F wbar_F) x off_F) - (C_E wbar_E) x (off_E + p)
  vRel = BE.transpose() * (Eigen::Map<const Vec3>(qdf) - Eigen::Map<const Vec3>(qde)) +
         Rcol * CwF.cross(offF) - CwE.cross(offE + pRel);
  // The core expects rows one after another while Eigen stores columns, so the matrix cannot be
  // passed by its data pointer.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) relRotation[3 * i + j] = Rcol(i, j);
}

bool PCM_ContactInterface::updateContactForce(double* qE_, double* qF_, double* qdE_,
                                              double* qdF_) {
  // The states are stored even if the evaluation fails later; both Jacobian methods start from
  // these members.
  std::memcpy(qE, qE_, sizeof(qE));
  std::memcpy(qF, qF_, sizeof(qF));
  std::memcpy(qdE, qdE_, sizeof(qdE));
  std::memcpy(qdF, qdF_, sizeof(qdF));
  computePCMInputsOutOfMBSData(qE, qF, qdE, qdF);
  if (contactId <= 0) {
    setNoContact();
    return false;
  }
  int status = 0;
  pcm_calcont(contactId, relRotation, pRel.data(), wRel.data(), vRel.data(), coreForce, coreTorque,
              statistics, &status);
  if (status != 0) {
    // a failed evaluation gives no force: the caller is told every time
    errorFlag = 1;
    setNoContact();
    return false;
  }
  // Index 6 is the summed area, which pcm_sumforces leaves at zero without a loaded element. No
  // contact is still a success, so the method returns true in both cases.
  if (statistics[6] > 0) {
    inContact = true;
    const Vec3 F = vec(coreForce), T = vec(coreTorque);
    for (int i = 0; i < 3; ++i) {
      forceLocal[i] = coreForce[i];
      torqueLocal[i] = coreTorque[i];
      meanPositionLocal[i] = statistics[19 + i];
      meanNormalLocal[i] = statistics[22 + i];
    }
    // This force acts on E; body F takes its negative, as the sign of its torque below shows.
    Eigen::Map<Vec3>{contactForce} = BE * F;
    // torques about the reference points: T + d x F on E, -(T + e x F) on F
    Eigen::Map<Vec3>{contactTorqueE} = BE * (T + armD.cross(F));
    // The core's torque refers to the origin of F's surface, and the arm moves it to the reference
    // point. With T = 0, F = (0, 0, 10) and an arm of (2, 0, 0) the added part is (0, -20, 0).
    Eigen::Map<Vec3>{contactTorqueF} = -(BE * (T + armE.cross(F)));
    Eigen::Map<Vec3>{meanPosition} = oE + BE * vec(meanPositionLocal);
    Eigen::Map<Vec3>{meanNormal} = BE * vec(meanNormalLocal);
  } else {
    setNoContact();
  }
  return true;
}

bool PCM_ContactInterface::updateContactForceJacobianByDifferences() {
  tcont* cont = pcm_findcont(contactId);
  if (!cont) return false;
  std::memset(jacobian, 0, sizeof(jacobian));
  if (!inContact) return true;
  // Central differences of the evaluation itself: the element set, the moving contact points,
  // damping and regularised friction all enter as the force law has them. Without damping and
  // friction the force does not depend on the rates, and those blocks stay zero.
  const bool rates = cont->dcomp != 0.0 || cont->dexp != 0.0 || cont->mu != 0.0;
  double* state[4] = {qE, qF, qdE, qdF};
  double nominal[4][7];
  for (int k = 0; k < 4; ++k) std::memcpy(nominal[k], state[k], sizeof(nominal[k]));
  // Saved because the shifted evaluations may raise the largest depth, though no such state was
  // really reached.
  const double penact = cont->work ? cont->work->penact : 0.0;
  // Collected apart from the member, since a shifted state without contact makes
  // updateContactForce clear jacobian.
  double blocks[12][21] = {};
  bool ok = true;
  for (int k = 0; k < (rates ? 4 : 2) && ok; ++k) {
    // block of the variable set k: a = k % 2 (E, F), b = k / 2 (q, qd)
    for (int j = 0; j < 7 && ok; ++j) {
      const double x = nominal[k][j];
      // Storing through a volatile rounds the sum to a double, so h is the step really taken and x
      // + h is exact. The step is 1e-6 up to |x| = 1 and grows with it: 2.5e-4 at x = 250.
      volatile double shifted = x + 1e-6 * std::max(1.0, std::fabs(x));
      const double h = shifted - x;
      double y[2][9];
      for (int side = 0; side < 2 && ok; ++side) {
        double args[4][7];
        std::memcpy(args, nominal, sizeof(args));
        args[k][j] = side == 0 ? x + h : x - h;
        ok = updateContactForce(args[0], args[1], args[2], args[3]);
        for (int i = 0; i < 3; ++i) {
          y[side][i] = contactForce[i];
          y[side][3 + i] = contactTorqueE[i];
          y[side][6 + i] = contactTorqueF[i];
        }
      }
      // m picks force, torque on E or torque on F, and k the variable set, in the order block()
      // expects: m = 1 with k = 2 is block 6, the torque on E by the rates of E.
      for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 3; ++i)
          blocks[4 * m + k][i + 3 * j] = (y[0][3 * m + i] - y[1][3 * m + i]) / (2.0 * h);
    }
  }
  // back to the state of the last update, its results and its element marks
  const bool again = updateContactForce(nominal[0], nominal[1], nominal[2], nominal[3]);
  if (cont->work) cont->work->penact = penact;
  // On failure the derivatives are dropped and the Jacobian keeps its zeros.
  if (!ok || !again) return false;
  std::memcpy(jacobian, blocks, sizeof(jacobian));
  return true;
}

// Works in three steps without a new detection: the core's derivatives by 18 relative quantities,
// those quantities by the 28 states, and the turn into world axes. The last step also uses dual
// numbers, so that the change of B_E and of the arms enters the result.
bool PCM_ContactInterface::updateContactForceJacobian(double*, double*, double*, double*) {
  tcont* cont = pcm_findcont(contactId);
  if (!cont) return false;
  std::memset(jacobian, 0, sizeof(jacobian));
  if (!inContact) return true;
  // the core's derivatives by the relative pose and motion, with the last evaluation's elements
  double coreF[3], coreT[3], core[6][PCM_NJAC];
  pcm_sumforces_jac(cont, coreF, coreT, core);
  // the relative pose and motion, and the results, as functions of the 28 states
  using D = PCM_Dual<28>;
  D x[4][7];
  const double* state[4] = {qE, qF, qdE, qdF};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 7; ++j) {
      x[k][j] = D(state[k][j]);
      // Each state is its own variable, seven to a set: qdE[2] has k = 2 and j = 2, hence slot 16.
      x[k][j].d[7 * k + j] = 1;
    }
  Kinematics<D> kin;
  kinematics(x[0], x[1], x[2], x[3], CE, CF, offE, offF, kin);
  // The order has to be that of the columns of pcm_sumforces_jac: rotation row by row, position,
  // angular velocity, velocity.
  const D* in[PCM_NJAC];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) in[3 * i + j] = &kin.R[i][j];
  for (int i = 0; i < 3; ++i) {
    in[9 + i] = &kin.p[i];
    in[12 + i] = &kin.w[i];
    in[15 + i] = &kin.v[i];
  }
  D F[3], T[3];
  for (int i = 0; i < 3; ++i) {
    F[i] = D(coreForce[i]);
    T[i] = D(coreTorque[i]);
    for (int c = 0; c < PCM_NJAC; ++c)
      for (int n = 0; n < 28; ++n) {
        // Chain rule: the derivative by state n sums over the 18 relative quantities.
        F[i].d[n] += core[i][c] * in[c]->d[n];
        T[i].d[n] += core[3 + i][c] * in[c]->d[n];
      }
  }
  // force B_E F; torques B_E (T + d x F) on E and -B_E (T + e x F) on F
  auto be = [&](int i, int j) -> const D& { return kin.BE[i][j]; };
  D out[3][3], arm[3];
  apply(be, F, out[0]);
  pcm_tcross(kin.armD, F, arm);
  for (int i = 0; i < 3; ++i) arm[i] = arm[i] + T[i];
  apply(be, arm, out[1]);
  pcm_tcross(kin.armE, F, arm);
  for (int i = 0; i < 3; ++i) arm[i] = arm[i] + T[i];
  apply(be, arm, out[2]);
  for (int i = 0; i < 3; ++i) out[2][i] = -out[2][i];
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 3; ++i) jacobian[4 * m + k][i + 3 * j] = out[m][i].d[7 * k + j];
  return true;
}

extern "C" {

PCM_ContactHandle PCM_Contact_Create(int task, char* name, char* pathE, char* pathF, double youngE,
                                     double youngF, double poissonE, double poissonF, double layerE,
                                     double layerF, double penmax, double dampCompression,
                                     double dampExpansion, int transitionMode,
                                     double transitionDepth, double mu, double vreg, double* rE0,
                                     double* RE0, double* rF0, double* RF0, double* gE, double* SE,
                                     double* gF, double* SF) {
  // Cleared first, so that the error text afterwards belongs to this call alone.
  pcm_clearerrors();
  // texts cut to 1023 characters
  char copies[3][1024] = {};
  const char* texts[3] = {name, pathE, pathF};
  // strncpy adds no end mark when it cuts a text, but the zeroed last byte of each copy serves as
  // one. The three pointers must not be null.
  for (int i = 0; i < 3; ++i) std::strncpy(copies[i], texts[i], 1023);
  // Storage and object are handled separately because Destroy ends the object but keeps its
  // storage.
  void* storage = ::operator new(sizeof(PCM_ContactInterface));
  auto* contact = new (storage) PCM_ContactInterface(
      task, copies[0], copies[1], copies[2], youngE, youngF, poissonE, poissonF, layerE, layerF,
      penmax, dampCompression, dampExpansion, transitionMode, transitionDepth, mu, vreg, rE0, RE0,
      rF0, RF0, gE, SE, gF, SF);
  // The constructor reports failure through its flag. With that flag set the destructor leaves the
  // core alone, so a failed creation does not cost the other contacts.
  if (contact->isErrorOccured()) {
    contact->~PCM_ContactInterface();
    ::operator delete(storage);
    return nullptr;
  }
  return contact;
}

const char* PCM_Contact_GetCreateErrorText(void) { return pcm_errors().c_str(); }

void PCM_Contact_Destroy(PCM_ContactHandle h) {
  if (!h) return;
  // For a contact still defined this runs pcm_freemem and so ends the other contacts as well;
  // Release is the way to give up just one.
  h->~PCM_ContactInterface();
  retiredHandles().push_back(h);
}

void PCM_Contact_Release(PCM_ContactHandle h) {
  if (!h) return;
  // Has to come before the destructor, which would otherwise release the whole core.
  h->releaseContact();
  h->~PCM_ContactInterface();
  ::operator delete(static_cast<void*>(h));
}

int PCM_Contact_UpdateContactForce(PCM_ContactHandle h, double* qE, double* qF, double* qdE,
                                   double* qdF) {
  // 1 means that the evaluation succeeded, not that the bodies touch; ask PCM_Contact_IsInContact
  // for that. Unlike Destroy and Release, this call needs a handle that is not null.
  return h->updateContactForce(qE, qF, qdE, qdF) ? 1 : 0;
}

int PCM_Contact_UpdateContactForceJacobian(PCM_ContactHandle h, double* qE, double* qF, double* qdE,
                                           double* qdF) {
  return h->updateContactForceJacobian(qE, qF, qdE, qdF) ? 1 : 0;
}

bool PCM_Contact_IsInContact(PCM_ContactHandle h) { return h->isInContact(); }
// The pointer leads into the object, so it can be fetched once and read again after each update.
// It ends with Release.
double* PCM_Contact_GetContactForce(PCM_ContactHandle h) { return h->getPointer2ContactForce(); }
double* PCM_Contact_GetContactTorque_E(PCM_ContactHandle h) {
  return h->getPointer2ContactTorque_E();
}
double* PCM_Contact_GetContactTorque_F(PCM_ContactHandle h) {
  return h->getPointer2ContactTorque_F();
}
double* PCM_Contact_GetWeightedContactPosition(PCM_ContactHandle h) {
  return h->getPointerWeightedContactPosition();
}
double* PCM_Contact_GetWeightedContactNormalVector(PCM_ContactHandle h) {
  return h->getPointerWeightedContactNormalVector();
}
// An update in contact does not touch the blocks, so they describe an earlier state until the
// Jacobian call is made again.
double* PCM_Contact_GetContactForce_Jac(PCM_ContactHandle h, int a, int b) {
  return h->getPointer2ContactForce_Jac(a, b);
}
double* PCM_Contact_GetContactTorque_E_Jac(PCM_ContactHandle h, int a, int b) {
  return h->getPointer2ContactTorque_E_Jac(a, b);
}
double* PCM_Contact_GetContactTorque_F_Jac(PCM_ContactHandle h, int a, int b) {
  return h->getPointer2ContactTorque_F_Jac(a, b);
}

}  // extern "C"
