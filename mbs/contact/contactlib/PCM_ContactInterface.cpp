#include "PCM_ContactInterface.h"

#include <cstring>
#include <new>
#include <vector>

#include "PCM_Core.h"

namespace {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;
using Mat37 = Eigen::Matrix<double, 3, 7>;

Vec3 vec(const double* x) { return Vec3(x[0], x[1], x[2]); }
Vec3 vec(const pcm_vec3& x) { return Vec3(x[0], x[1], x[2]); }
// 9 doubles column by column
Mat3 colMajor(const double* x) { return Eigen::Map<const Mat3>(x); }

// storage of objects destroyed through the C interface: kept, so that no later contact is
// created at a destroyed contact's address
std::vector<void*>& retiredHandles() {
  static std::vector<void*>* handles = new std::vector<void*>;
  return *handles;
}

}  // namespace

PCM_ContactInterface::PCM_ContactInterface(
    int task_, char* name, char* pathE, char* pathF, double youngE, double youngF,
    double poissonE, double poissonF, double layerE, double layerF, double penmax,
    double dampCompression, double dampExpansion, int transitionMode, double transitionDepth,
    double mu, double vreg, double* rE0_, double* RE0_, double* rF0_, double* RF0_, double* gE_,
    double* SE_, double* gF_, double* SF_)
    : task(task_) {
  const int kind = 0, orient = 0, dampMode = 0;
  const double scale = 1.0, reserved = 0.0;
  pcm_defcont(&task, name, &kind, &kind, &orient, &orient, &scale, &scale, pathE, pathF,
              &reserved, &reserved, &penmax, &youngE, &youngF, &poissonE, &poissonF, &layerE,
              &layerF, &dampMode, &dampCompression, &dampExpansion, &transitionMode,
              &transitionDepth, &mu, &vreg, &contactId, &errorFlag);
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
  offE = SE.transpose() * (gE - rE0);
  offF = SF.transpose() * (gF - rF0);
  inContact = false;
  for (int i = 0; i < 3; ++i) contactForce[i] = contactTorqueE[i] = contactTorqueF[i] = 0.0;
  std::memset(jacobian, 0, sizeof(jacobian));
}

PCM_ContactInterface::~PCM_ContactInterface() {
  if (errorFlag == 0) {
    int status = 0;
    pcm_freemem(&status);
  }
}

const char* PCM_ContactInterface::getClassName() const { return "PCM_ContactInterface"; }

double* PCM_ContactInterface::block(int base, int a, int b) {
  if (a < 1 || a > 2 || b < 1 || b > 2) return nullptr;
  return jacobian[base + 2 * (b - 1) + (a - 1)];
}

void PCM_ContactInterface::setNoContact() {
  inContact = false;
  for (int i = 0; i < 3; ++i) contactForce[i] = contactTorqueE[i] = contactTorqueF[i] = 0.0;
  std::memset(jacobian, 0, sizeof(jacobian));
}

void PCM_ContactInterface::computeRotationMatrixFromEulerParameters(const Eigen::Vector4d& p,
                                                                    Mat3& A) {
  const double e0 = p[0], e1 = p[1], e2 = p[2], e3 = p[3];
  A << 1 - 2 * (e2 * e2 + e3 * e3), 2 * (e1 * e2 - e0 * e3), 2 * (e1 * e3 + e0 * e2),
      2 * (e1 * e2 + e0 * e3), 1 - 2 * (e1 * e1 + e3 * e3), 2 * (e2 * e3 - e0 * e1),
      2 * (e1 * e3 - e0 * e2), 2 * (e2 * e3 + e0 * e1), 1 - 2 * (e1 * e1 + e2 * e2);
}

void PCM_ContactInterface::computeGmatrixFromEulerParameters(const Eigen::Vector4d& p, Mat34& G) {
  const double e0 = p[0], e1 = p[1], e2 = p[2], e3 = p[3];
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

void PCM_ContactInterface::computePCMInputsOutOfMBSData(const Eigen::VectorXd& qe,
                                                        const Eigen::VectorXd& qf,
                                                        const Eigen::VectorXd& qde,
                                                        const Eigen::VectorXd& qdf) {
  const Vec3 rE = qe.head<3>(), rF = qf.head<3>();
  computeRotationMatrixFromEulerParameters(qe.tail<4>(), AE);
  computeRotationMatrixFromEulerParameters(qf.tail<4>(), AF);
  computeAngularVelocityFromEulerParameters(qe.tail<4>(), qde.tail<4>(), omegaBarE);
  computeAngularVelocityFromEulerParameters(qf.tail<4>(), qdf.tail<4>(), omegaBarF);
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
  vRel = BE.transpose() * (qdf.head<3>() - qde.head<3>()) + Rcol * CwF.cross(offF) -
         CwE.cross(offE + pRel);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) relRotation[3 * i + j] = Rcol(i, j);
}

bool PCM_ContactInterface::updateContactForce(double* qE_, double* qF_, double* qdE_,
                                              double* qdF_) {
  std::memcpy(qE, qE_, sizeof(qE));
  std::memcpy(qF, qF_, sizeof(qF));
  std::memcpy(qdE, qdE_, sizeof(qdE));
  std::memcpy(qdF, qdF_, sizeof(qdF));
  computePCMInputsOutOfMBSData(Eigen::Map<Eigen::VectorXd>(qE, 7), Eigen::Map<Eigen::VectorXd>(qF, 7),
                               Eigen::Map<Eigen::VectorXd>(qdE, 7),
                               Eigen::Map<Eigen::VectorXd>(qdF, 7));
  if (contactId <= 0) {
    setNoContact();
    return false;
  }
  int status = 0;
  pcm_calcont(contactId, relRotation, pRel.data(), wRel.data(), vRel.data(), coreForce,
              coreTorque, statistics, &status);
  if (status != 0) {
    // a failed evaluation gives no force: the caller is told every time
    errorFlag = 1;
    setNoContact();
    return false;
  }
  if (statistics[6] > 0) {
    inContact = true;
    const Vec3 F = vec(coreForce), T = vec(coreTorque);
    for (int i = 0; i < 3; ++i) {
      forceLocal[i] = coreForce[i];
      torqueLocal[i] = coreTorque[i];
      meanPositionLocal[i] = statistics[19 + i];
      meanNormalLocal[i] = statistics[22 + i];
    }
    Eigen::Map<Vec3>{contactForce} = BE * F;
    // torques about the reference points: T + d x F on E, -(T + e x F) on F
    Eigen::Map<Vec3>{contactTorqueE} = BE * (T + armD.cross(F));
    Eigen::Map<Vec3>{contactTorqueF} = -(BE * (T + armE.cross(F)));
    Eigen::Map<Vec3>{meanPosition} = oE + BE * vec(meanPositionLocal);
    Eigen::Map<Vec3>{meanNormal} = BE * vec(meanNormalLocal);
  } else {
    setNoContact();
  }
  return true;
}

bool PCM_ContactInterface::updateContactForceJacobian(double*, double*, double*, double*) {
  tcont* cont = pcm_findcont(contactId);
  if (!cont) return false;
  std::memset(jacobian, 0, sizeof(jacobian));
  // the elements of the intersection-polygon method carry no penetration lines: zero blocks
  if (cont->penmode == 0) return true;
  const double k = cont->stiff, c = cont->dcomp, mu = cont->mu;
  const Vec3 rE(qE[0], qE[1], qE[2]), rF(qF[0], qF[1], qF[2]);
  const Eigen::Vector4d pE(qE[3], qE[4], qE[5], qE[6]), pF(qF[3], qF[4], qF[5], qF[6]);
  Mat34 GE, GF;
  computeGmatrixFromEulerParameters(pE, GE);
  computeGmatrixFromEulerParameters(pF, GF);
  // world rotation of each body by its Euler parameters: A_X 2 Gbar(p_X)
  const Eigen::Matrix<double, 3, 4> turnE = AE * GE, turnF = AF * GF;
  Mat37 dF[2], dTE[2], dTF[2];
  for (int b = 0; b < 2; ++b) dF[b].setZero(), dTE[b].setZero(), dTF[b].setZero();
  // D_X(s) = [I | -skew(s) A_X 2 Gbar(p_X)]: change of a point at s from r_X moving with X
  auto pointMotion = [](const Vec3& s, const Eigen::Matrix<double, 3, 4>& turn) {
    Mat37 D;
    Mat3 S;
    skew(s, S);
    D.leftCols<3>().setIdentity();
    D.rightCols<4>() = -S * turn;
    return D;
  };
  const twork& w = *cont->work;
  for (int surface = 0; surface < 2; ++surface) {
    const bool ofE = surface == 0;
    for (int face : ofE ? w.activee : w.activef) {
      const tacel& el = ofE ? w.acele[face] : w.acelf[face];
      if (el.state != 1) continue;
      const Vec3 ne = BE * vec(el.nrme), nf = BE * vec(el.nrmf), t = BE * vec(el.tdir);
      // u = dir + mu t; f = ((c vn + k d) A) u
      const Vec3 u = BE * vec(el.dir) + mu * t;
      const Vec3 f = ((c * el.vn + k * el.depth) * el.area) * u;
      const Vec3 sE = BE * (vec(el.pend) + offE), sF = sE + (rE - rF);
      const Vec3 aE = BE * (vec(el.pos) + offE), aF = aE + (rE - rF);
      // depth d along the line of face L (the element's face) to the plane of face P:
      // delta d = n_P . (D_L delta q_L - D_P delta q_P) / (n_P . n_L), both at pend
      const int L = ofE ? 0 : 1, P = 1 - L;
      const Vec3& nL = ofE ? ne : nf;
      const Vec3& nP = ofE ? nf : ne;
      const double cosine = nP.dot(nL);
      const Mat37 DE = pointMotion(sE, turnE), DF = pointMotion(sF, turnF);
      const Mat37& DL = ofE ? DE : DF;
      const Mat37& DP = ofE ? DF : DE;
      Mat37 dFel[2];
      dFel[L] = (k * el.area / cosine) * u * (nP.transpose() * DL);
      dFel[P] = -(k * el.area / cosine) * u * (nP.transpose() * DP);
      // the element force turns with the body of its face
      Mat3 Sf;
      skew(f, Sf);
      dFel[L].rightCols<4>() -= Sf * (ofE ? turnE : turnF);
      Mat3 SaE, SaF;
      skew(aE, SaE);
      skew(aF, SaF);
      for (int b = 0; b < 2; ++b) {
        dF[b] += dFel[b];
        dTE[b] += SaE * dFel[b];
        dTF[b] -= SaF * dFel[b];
      }
    }
  }
  const double factor = cont->task == 1 ? 0.5 : 1.0;
  for (int b = 0; b < 2; ++b) {
    Eigen::Map<Mat37>{jacobian[b]} = factor * dF[b];
    Eigen::Map<Mat37>{jacobian[4 + b]} = factor * dTE[b];
    Eigen::Map<Mat37>{jacobian[8 + b]} = factor * dTF[b];
  }
  return true;
}

extern "C" {

PCM_ContactHandle PCM_Contact_Create(int task, char* name, char* pathE, char* pathF,
                                     double youngE, double youngF, double poissonE,
                                     double poissonF, double layerE, double layerF, double penmax,
                                     double dampCompression, double dampExpansion,
                                     int transitionMode, double transitionDepth, double mu,
                                     double vreg, double* rE0, double* RE0, double* rF0,
                                     double* RF0, double* gE, double* SE, double* gF,
                                     double* SF) {
  // texts cut to 1023 characters
  char copies[3][1024] = {};
  const char* texts[3] = {name, pathE, pathF};
  for (int i = 0; i < 3; ++i) std::strncpy(copies[i], texts[i], 1023);
  void* storage = ::operator new(sizeof(PCM_ContactInterface));
  auto* contact = new (storage) PCM_ContactInterface(
      task, copies[0], copies[1], copies[2], youngE, youngF, poissonE, poissonF, layerE, layerF,
      penmax, dampCompression, dampExpansion, transitionMode, transitionDepth, mu, vreg, rE0, RE0,
      rF0, RF0, gE, SE, gF, SF);
  if (contact->isErrorOccured()) {
    contact->~PCM_ContactInterface();
    ::operator delete(storage);
    return nullptr;
  }
  return contact;
}

void PCM_Contact_Destroy(PCM_ContactHandle h) {
  if (!h) return;
  h->~PCM_ContactInterface();
  retiredHandles().push_back(h);
}

int PCM_Contact_UpdateContactForce(PCM_ContactHandle h, double* qE, double* qF, double* qdE,
                                   double* qdF) {
  return h->updateContactForce(qE, qF, qdE, qdF) ? 1 : 0;
}

int PCM_Contact_UpdateContactForceJacobian(PCM_ContactHandle h, double* qE, double* qF,
                                           double* qdE, double* qdF) {
  return h->updateContactForceJacobian(qE, qF, qdE, qdF) ? 1 : 0;
}

bool PCM_Contact_IsInContact(PCM_ContactHandle h) { return h->isInContact(); }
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
