#pragma once

#include <string>

#include "tyrelib_export.h"

class IO_DataModelBlock;
class MBM_DenseVector;

/// A tyre as the rest of the system sees it. makeTire builds one from a tyre block; the host
/// then calls update per evaluation, reads force and torque, and commits after every converged
/// step with setTimeOfLastSuccessfulStep. The caller owns the tyre.
class TYRELIB_API TIR_ExportTire {
 public:
  TIR_ExportTire() = default;
  explicit TIR_ExportTire(IO_DataModelBlock* /*block*/) {}
  virtual ~TIR_ExportTire() = default;

  /// Null when no tyre can be made: the block's error text or *messages say why. Warnings
  /// about the property file (keys missing or not numbers) are appended to *messages when
  /// messages is not null.
  static TIR_ExportTire* makeTire(IO_DataModelBlock* block, std::string* messages = nullptr);

  virtual std::string getClassName() const { return "TIR_ExportTire"; }
  virtual void setTimeOfLastSuccessfulStep(double /*t*/) {}
  /// q: x y z e0 e1 e2 e3 and their rates; road: height, slope along x, slope along y.
  virtual void update(double /*t*/, double* const /*q*/, double* const /*road*/) {}
  virtual void updateJac(double /*t*/) {}
  virtual void getForce(MBM_DenseVector* /*out*/, bool /*tyreFrame*/) {}
  virtual void getTorque(MBM_DenseVector* /*out*/, bool /*tyreFrame*/) {}
  virtual void getContactPatchPosition(MBM_DenseVector* /*out*/) {}
  virtual double getLongitudinalSlip() { return 0.0; }
  virtual double getLateralSlip() { return 0.0; }
  virtual double getCamberAngle() { return 0.0; }
  /// Model lengths times the length factor are the tyre's lengths; the tyre's torques times
  /// the torque factor are model torques.
  virtual double getLengthFactor() const { return 1.0; }
  virtual double getTorqueFactor() const { return 1.0; }

  /// After an update, the derivatives of the force and torque that getForce and getTorque give
  /// with tyreFrame false with respect to the 14 entries of q, in the host's units: entry
  /// (k, j) at [k + 3 j]. False, with nothing written, for a tyre without them (in reduced
  /// mode the torque leaves out the spin, which carries over between passes): the host forms
  /// difference quotients then.
  bool getJacobians(double t, double* forceJacobian, double* torqueJacobian);
  /// Whether getJacobians gives them: a tyre of this library, not in reduced mode.
  bool hasJacobians() const;
};
