#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"

// Lap-joint contact between the two sides of a joint inside one modally reduced flexible body,
// over n slave points and m modal coordinates. Local components of slave point i sit at 3i
// (t1), 3i+1 (t2), 3i+2 (n) in 3n-long data and at 2i, 2i+1 (t1, t2) in 2n-long data. Dense
// matrices are column-major (MBM_DenseMatrix). Errors are collected in errorText, never thrown.
class CC_ModalForceCalculator {
 public:
  /// Lets the OpenMP runtime shrink the team of this thread's parallel loops to the idle
  /// processors (dynamic adjustment), so that a loaded machine runs them without waiting threads.
  CC_ModalForceCalculator();
  virtual ~CC_ModalForceCalculator() = default;
  CC_ModalForceCalculator(const CC_ModalForceCalculator&) = delete;
  CC_ModalForceCalculator& operator=(const CC_ModalForceCalculator&) = delete;

  virtual std::string getClassName() const { return "CC_ModalForceCalculator"; }

  /// Slave points from which the loops run on a thread team. Below it they run on the calling
  /// thread: they are a small part of an evaluation, and a team measured at most 5% faster
  /// through 10^5 points (2, 4 and 15 threads) while the default team burned nine times the CPU.
  int parallelMinPoints = 1000000;

  /// Loads the data set named by path (parent folder + separator + data-set name): the files
  /// parent + "/ContactData" + name + suffix. Every file must be read and every size must agree;
  /// otherwise errorText names the file and nothing is kept (isDataRead stays false).
  void readContactData(const std::string& path);

  /// Contact law: code 0 linear (c0), 1 exponential (c0, c1), 2 quadratic-linear (c0, c1).
  void setContactModel(int code, double c0, const std::vector<double>& parameters);
  /// Friction law with friction on: code 0 Coulomb, 1 Dahl, 2 Valanis, any other runs no law.
  /// parameters holds f0, f1, f2 and, for Valanis, f3. Valanis parameters for which the law is
  /// undefined (f3 = 0, f1 = f2, f1 = f2*f3) are refused with a text in errorText.
  void setFrictionModel(int code, const std::vector<double>& parameters);

  /// f := modal force for the modal coordinates q (both of m); leaves g, p, u_t, w, e,
  /// trialStress, tau and tangentialModalForce of this evaluation.
  void computeModalContactForces(const MBM_DenseVector& q, MBM_DenseVector& f);
  /// p from g by contactModel (one parallel loop).
  void computeContactPressure();
  /// trialStress and tau by the Coulomb law (one parallel loop).
  void computeTangStressCoulomb();
  /// J := P_N D_N Phi_N (m x m, column-major, leading dimension m) at the latest evaluation,
  /// plus the friction terms of computeJacobian when friction is on.
  void computeNormalJacobian(double* J);
  /// J += tangential terms of the Coulomb law at the latest evaluation; other codes add nothing.
  void computeJacobian(double* J);
  /// Keeps the friction state of the latest evaluation as the history of the next ones, so
  /// that friction dissipates: Coulomb moves the slip u_s by the part of the trial stress
  /// beyond its limit (u_s = w out of contact, where the sides are free); Dahl and Valanis
  /// keep z = u_t and their stress as tau_p (zero out of contact).
  void commitFrictionState();

  std::string errorText;
  std::string folderPath;
  bool isDataRead = false;
  unsigned numOfSlavePoints = 0;  ///< n
  unsigned numOfModes = 0;        ///< m

  int contactModel = 0;
  double contactParameter0 = 0.0;
  std::vector<double> contactParameters;
  const double contactGapLimit = -1e-10;  ///< in contact while the gap is below this
  bool isFrictionActive = false;
  int frictionModel = 100;
  double frictionCoefficient = 0.0;  ///< f0
  double tangentialStiffness = 0.0;  ///< f1
  std::vector<double> frictionParameters;

  std::vector<int> slaveLabels;                                   ///< n
  std::unique_ptr<MBM_DenseStandAloneVector> gapInitial;          ///< g_0 (n), never negative
  std::unique_ptr<MBM_GeneralDenseMatrix> modeShapesNormal;       ///< Phi_N (n x m)
  std::unique_ptr<MBM_GeneralDenseMatrix> modeShapesNormalTwice;  ///< rows 2i, 2i+1 = Phi_N row i
  std::unique_ptr<MBM_GeneralDenseMatrix> modeShapesTangential;   ///< Phi_T (2n x m)
  std::unique_ptr<MBM_GeneralDenseMatrix> projectionNormal;       ///< P_N (m x n)
  std::unique_ptr<MBM_GeneralDenseMatrix> projectionTangential;   ///< P_T (m x 2n)

  // evaluation state, all zero when read
  std::unique_ptr<MBM_DenseStandAloneVector> gap;                             ///< g (n)
  std::unique_ptr<MBM_DenseStandAloneVector> pressure;                        ///< p (n)
  std::unique_ptr<MBM_DenseStandAloneVector> tangentialDisplacement;          ///< u_t (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> tangentialReference;             ///< u_r (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> relativeTangentialDisplacement;  ///< w (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> slipDisplacement;                ///< u_s (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> elasticDisplacement;             ///< e (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> trialStress;                     ///< (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> tangentialStress;                ///< tau (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> previousTangentialStress;        ///< tau_p (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> previousTangentialDisplacement;  ///< z (2n)
  std::unique_ptr<MBM_DenseStandAloneVector> tangentialModalForce;            ///< P_T tau (m)
  // diagonals of D_N (n) and D_T (2n), overwritten by every Jacobian
  std::vector<double> pressureSlopes;
  std::vector<double> tangentialSlopes;

 private:
  void dahlStress();
  void valanisStress();
  // J += P_T D_T modes, D_T = diag(tangentialSlopes)
  void addTangentialTerm(double* J, const MBM_GeneralDenseMatrix& modes);
};
