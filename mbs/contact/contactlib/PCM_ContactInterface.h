#pragma once

// One contact between two rigid bodies E and F whose surfaces are triangle meshes, and the C
// interface that creates and drives it through its address.
//
// State of body X: q = (r, p), position and Euler parameters p = (e0, e1, e2, e3) with e0 the
// scalar part, world axes; qd their rates. 3x3 matrices that cross the interface are 9 doubles
// column by column, element (i, j) at i + 3j. The results live in buffers of the object whose
// addresses stay fixed for its life.

#include <Eigen/Dense>

#include "contactlib_export.h"

class CONTACTLIB_API PCM_ContactInterface {
 public:
  /// task -3..-1: penetration lines (-1 both surfaces, -2 lines of E, -3 lines of F)
  PCM_ContactInterface(int task, char* name, char* pathE, char* pathF, double youngE, double youngF,
                       double poissonE, double poissonF, double layerE, double layerF,
                       double penmax, double dampCompression, double dampExpansion,
                       int transitionMode, double transitionDepth, double mu, double vreg,
                       double* rE0, double* RE0, double* rF0, double* RF0, double* gE, double* SE,
                       double* gF, double* SF);
  PCM_ContactInterface(const PCM_ContactInterface&) = default;
  PCM_ContactInterface& operator=(const PCM_ContactInterface&) = default;
  /// releases the whole contact core (every contact of the process) unless the definition failed
  /// or releaseContact ran
  virtual ~PCM_ContactInterface();
  /// Releases this object's core contact alone, and the surfaces that no other contact uses;
  /// the other contacts stay defined. Afterwards every update fails and the destructor leaves
  /// the core alone. A copy that shares the contact loses it too.
  void releaseContact();
  virtual const char* getClassName() const;

  bool isErrorOccured() const { return errorFlag != 0; }
  bool isInContact() const { return inContact; }
  /// evaluates the contact for the bodies' states (7 doubles each); false on failure, with zero
  /// force, torques and Jacobian blocks
  bool updateContactForce(double* qE, double* qF, double* qdE, double* qdF);
  /// the 12 blocks at the last update's state, from that evaluation's elements held fixed:
  /// exact derivatives of the force law by the bodies' states; the arrays are not read. Zero
  /// blocks out of contact.
  bool updateContactForceJacobian(double* qE, double* qF, double* qdE, double* qdF);
  /// the same blocks by central differences of the evaluation (step 1e-6 max(1, |x|)), which it
  /// re-runs at that state at the end; the blocks by the rates are zero without damping and
  /// friction
  bool updateContactForceJacobianByDifferences();

  double* getPointer2ContactForce() { return contactForce; }
  double* getPointer2ContactTorque_E() { return contactTorqueE; }
  double* getPointer2ContactTorque_F() { return contactTorqueF; }
  double* getPointerWeightedContactPosition() { return meanPosition; }
  double* getPointerWeightedContactNormalVector() { return meanNormal; }
  /// 3x7 column-major block; a = 1 by body E, 2 by body F; b = 1 by q, 2 by qd; else null
  double* getPointer2ContactForce_Jac(int a, int b) { return block(0, a, b); }
  double* getPointer2ContactTorque_E_Jac(int a, int b) { return block(4, a, b); }
  double* getPointer2ContactTorque_F_Jac(int a, int b) { return block(8, a, b); }

 private:
  using Vec3 = Eigen::Vector3d;
  using Mat3 = Eigen::Matrix3d;
  using Mat34 = Eigen::Matrix<double, 3, 4, Eigen::DontAlign>;

  double* block(int base, int a, int b);
  void setNoContact();
  // from the bodies' states, 7 doubles each
  void computePCMInputsOutOfMBSData(const double* qE, const double* qF, const double* qdE,
                                    const double* qdF);
  // A(p), body axes to world axes, without normalising p
  static void computeRotationMatrixFromEulerParameters(const Eigen::Vector4d& p, Mat3& A);
  // 2 Gbar(p)
  static void computeGmatrixFromEulerParameters(const Eigen::Vector4d& p, Mat34& G);
  // body-axis angular velocity 2 Gbar(p) pd
  static void computeAngularVelocityFromEulerParameters(const Eigen::Vector4d& p,
                                                        const Eigen::Vector4d& pd, Vec3& w);
  static void skew(const Vec3& v, Mat3& S);

  bool inContact = false;
  int task = 0;
  int contactId = -1;
  int errorFlag = 0;
  double statistics[25] = {};
  double coreForce[3] = {}, coreTorque[3] = {};
  double relRotation[9] = {};  // R = B_E^T B_F, row by row
  double forceLocal[3] = {}, contactForce[3] = {};
  double torqueLocal[3] = {}, contactTorqueE[3] = {}, contactTorqueF[3] = {};
  double meanPositionLocal[3] = {}, meanPosition[3] = {};
  double meanNormalLocal[3] = {}, meanNormal[3] = {};
  // force by (E, q), (F, q), (E, qd), (F, qd); then torque on E; then torque on F
  double jacobian[12][21] = {};
  double qE[7] = {}, qF[7] = {}, qdE[7] = {}, qdF[7] = {};
  // reference and surface poses
  Vec3 rE0, gE, rF0, gF;
  Mat3 SE, RE0, SF, RF0;
  // kinematics of the last update; C_X turns body axes into surface axes, B_X = A_X C_X^T
  Vec3 oE, oF, offE, offF, omegaBarE, omegaBarF, CwE, CwF;
  Mat3 BE, BF, AE, AF, CE, CF;
  Vec3 armD, armE;  // d = B_E^T (o_F - r_E), e = B_E^T (o_F - r_F)
  Vec3 pRel, wRel, vRel;
  Mat3 Rcol;
};

using PCM_ContactHandle = PCM_ContactInterface*;

extern "C" {
CONTACTLIB_API PCM_ContactHandle
PCM_Contact_Create(int task, char* name, char* pathE, char* pathF, double youngE, double youngF,
                   double poissonE, double poissonF, double layerE, double layerF, double penmax,
                   double dampCompression, double dampExpansion, int transitionMode,
                   double transitionDepth, double mu, double vreg, double* rE0, double* RE0,
                   double* rF0, double* RF0, double* gE, double* SE, double* gF, double* SF);
// The error messages of the latest PCM_Contact_Create, one a line; "" when it printed none.
CONTACTLIB_API const char* PCM_Contact_GetCreateErrorText(void);
CONTACTLIB_API void PCM_Contact_Destroy(PCM_ContactHandle h);
// Releases h's core contact alone (releaseContact) and frees the object; the other contacts
// stay usable. A null h is ignored; h is invalid afterwards and its address may come back for a
// later contact.
CONTACTLIB_API void PCM_Contact_Release(PCM_ContactHandle h);
CONTACTLIB_API int PCM_Contact_UpdateContactForce(PCM_ContactHandle h, double* qE, double* qF,
                                                  double* qdE, double* qdF);
CONTACTLIB_API int PCM_Contact_UpdateContactForceJacobian(PCM_ContactHandle h, double* qE,
                                                          double* qF, double* qdE, double* qdF);
CONTACTLIB_API bool PCM_Contact_IsInContact(PCM_ContactHandle h);
CONTACTLIB_API double* PCM_Contact_GetContactForce(PCM_ContactHandle h);
CONTACTLIB_API double* PCM_Contact_GetContactTorque_E(PCM_ContactHandle h);
CONTACTLIB_API double* PCM_Contact_GetContactTorque_F(PCM_ContactHandle h);
CONTACTLIB_API double* PCM_Contact_GetWeightedContactPosition(PCM_ContactHandle h);
CONTACTLIB_API double* PCM_Contact_GetWeightedContactNormalVector(PCM_ContactHandle h);
CONTACTLIB_API double* PCM_Contact_GetContactForce_Jac(PCM_ContactHandle h, int a, int b);
CONTACTLIB_API double* PCM_Contact_GetContactTorque_E_Jac(PCM_ContactHandle h, int a, int b);
CONTACTLIB_API double* PCM_Contact_GetContactTorque_F_Jac(PCM_ContactHandle h, int a, int b);
}
