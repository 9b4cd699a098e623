/*
 * Shared base of the tyre models: reads the options from the data block, scales the wheel
 * coordinates to working units and turns contact-patch force and torque into global results at the
 * wheel centre. For a rolling tyre, transformResults must precede assembleJacobians, which reads
 * the global force. A wheel found at rest on the road in the first call is flagged for a spring
 * law anchored at startPosition. The constructor leaves parameters empty and the unit factors at
 * 1.0, so both must be set before the first storeCoordinates.
 */
#include "TIR_Tire.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseVector.h"

namespace {

// A is stored by columns, so A[3 + k] is row k of column 1. x and y must not overlap, because y is
// written while x is still being read.
void rotate(const double* A, const double* x, double* y) {
  for (int k = 0; k < 3; ++k) y[k] = A[k] * x[0] + A[3 + k] * x[1] + A[6 + k] * x[2];
}
// Multiplies by the transpose, which is the inverse as long as A is a pure rotation.
void rotateBack(const double* A, const double* x, double* y) {
  for (int k = 0; k < 3; ++k) y[k] = A[3 * k] * x[0] + A[3 * k + 1] * x[1] + A[3 * k + 2] * x[2];
}
void copy3(const double* from, MBM_DenseVector* out, double factor = 1.0) {
  for (int k = 0; k < 3; ++k) out->data[k] = factor * from[k];
}

}  // namespace

TIR_Tire::TIR_Tire(IO_DataModelBlock* block) : TIR_ExportTire(block) {
  if (block->hasKey("UseReducedMode")) {
    std::string text;
    block->getValue("UseReducedMode", &text);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Yes and no are matched in lower case, so "YES" works too; other text goes to the typed read
    // below.
    if (text == "yes" || text == "no")
      reducedMode = text == "yes";
    else
      block->getValue("UseReducedMode", &reducedMode);  // appends the conversion error
  }
  if (block->hasKey("UnitSystem")) {
    std::string text;
    block->getValue("UnitSystem", &text);
    // The comparison is exact: "Meter" or a missing key leaves unit code 2, whose length factor is
    // 0.001.
    if (text == "meter") unitCode = 1;
  }
  double initialOmega = 0.0;
  if (block->hasKey("InitialOmega")) block->getValue("InitialOmega", &initialOmega);
  double timeConstant = 0.001;
  if (block->hasKey("TimeConstantSlipStates"))
    block->getValue("TimeConstantSlipStates", &timeConstant);
  state = std::make_unique<TIR_KinematicState>(initialOmega, timeConstant);
}

void TIR_Tire::setUnitFactors() {
  lengthFactor = unitCode == 1 ? 1.0 : 0.001;
  torqueFactor = unitCode == 1 ? 1.0 : 1000.0;
}

// Positive means the tyre is pressed into the road: radius 0.30 with the centre 0.29 above the
// road gives 0.01.
double TIR_Tire::standstillDeflection(double roadHeight) const {
  return parameters->unloadedRadius - (coordinates[2] - roadHeight);
}

void TIR_Tire::storeCoordinates(const double* q, const double* road) {
  for (int i = 0; i < 14; ++i) coordinates[i] = q[i];
  // Only positions (0 to 2) and their velocities (7 to 9) are lengths; the Euler parameters and
  // their derivatives stay unscaled.
  for (int k = 0; k < 3; ++k) {
    coordinates[k] *= lengthFactor;
    coordinates[7 + k] *= lengthFactor;
  }
  // Decided once, after scaling, so the speed limit and road[0] are both in working units. The
  // start position kept here is the anchor of the horizontal standstill springs.
  if (firstCall) {
    firstCall = false;
    for (int k = 0; k < 3; ++k) startPosition[k] = coordinates[k];
    const double speed =
        std::sqrt(coordinates[7] * coordinates[7] + coordinates[8] * coordinates[8] +
                  coordinates[9] * coordinates[9]);
    // at rest on the road; a wheel at rest above it falls under the regular model
    standstill = speed < 1e-5 && standstillDeflection(road[0]) > 0.0;
  }
}

void TIR_Tire::setTimeOfLastSuccessfulStep(double t) { state->commit(t); }

void TIR_Tire::getForce(MBM_DenseVector* out, bool tyreFrame) {
  if (out) copy3(tyreFrame ? forceCP : force, out);
}

// Only the global torque is multiplied by torqueFactor; the contact-patch torque is handed out in
// working units.
void TIR_Tire::getTorque(MBM_DenseVector* out, bool tyreFrame) {
  if (!out) return;
  if (tyreFrame)
    copy3(torqueCP, out);
  else
    copy3(reducedMode ? reducedTorque : torque, out, torqueFactor);
}

void TIR_Tire::getContactPatchPosition(MBM_DenseVector* out) {
  if (out) copy3(state->contactFrame.origin, out);
}

void TIR_Tire::transformResults() {
  const double* Ac = state->contactFrame.rotation;
  rotate(Ac, forceCP, force);
  rotate(Ac, torqueCP, torque);
  const double* r = state->contactFrame.radius;
  // Adds r x F to move the torque from the contact patch to the wheel centre. It uses the global
  // force, so the rotation of forceCP has to come first.
  torque[0] += r[1] * force[2] - r[2] * force[1];
  torque[1] += r[2] * force[0] - r[0] * force[2];
  torque[2] += r[0] * force[1] - r[1] * force[0];
  if (!reducedMode) return;
  const double* Aw = state->wheelFrame.rotation;
  double wheelTorque[3];
  // In wheel axes the spin axis is y, so component 1 is the spin torque. It is set aside in
  // spinTorqueVector and zeroed before the rest is turned back to global axes.
  rotateBack(Aw, torque, wheelTorque);
  spinTorqueVector[1] = wheelTorque[1];
  wheelTorque[1] = 0.0;
  rotate(Aw, wheelTorque, reducedTorque);
}

void TIR_Tire::computeStandstillForce() {
  const double k = parameters->verticalStiffness;
  // lifted off the road: no force
  const bool loaded = standstillDeflection(state->road[0]) > 0.0;
  // The horizontal springs have 1e-5 of the vertical stiffness. With k = 200000, a shift of 0.01
  // gives a force of 0.02 back towards the start, while a deflection of 0.01 gives 2000 upwards.
  force[0] = loaded ? (startPosition[0] - coordinates[0]) * (k * 1e-5) : 0.0;
  force[1] = loaded ? (startPosition[1] - coordinates[1]) * (1e-5 * k) : 0.0;
  force[2] = loaded ? standstillDeflection(state->road[0]) * k : 0.0;
  // the law is global; the contact-patch results are its components in the patch axes, as a
  // rolling tyre's are
  rotateBack(state->contactFrame.rotation, force, forceCP);
  for (int i = 0; i < 3; ++i) {
    torqueCP[i] = 0.0;
    reducedTorque[i] = 0.0;
  }
}

void TIR_Tire::assembleJacobians() {
  // Refreshes the rotation derivatives that the loop reads for the first seven coordinates.
  state->contactFrame.updateRotationDerivative();
  const TIR_ContactPatch_CoSy& frame = state->contactFrame;
  const double* Ac = frame.rotation;
  const double* r = frame.radius;
  for (int i = 0; i < 14; ++i) {
    double cpForce[3], cpTorque[3], dF[3], dM[3];
    for (int k = 0; k < 3; ++k) {
      cpForce[k] = forceJacobianCP[k][i];
      cpTorque[k] = torqueJacobianCP[k][i];
    }
    rotate(Ac, cpForce, dF);
    rotate(Ac, cpTorque, dM);
    // Product rule for A_c F_c: the rotation's own derivative is added for the position
    // coordinates 0 to 6, while the velocity coordinates 7 to 13 contribute through the patch
    // Jacobians alone.
    if (i < 7) {
      double dAF[3], dAM[3];
      rotate(frame.rotationDerivative[i], forceCP, dAF);
      rotate(frame.rotationDerivative[i], torqueCP, dAM);
      for (int k = 0; k < 3; ++k) {
        dF[k] += dAF[k];
        dM[k] += dAM[k];
      }
    }
    // d(r x F) = r x dF + dr x F
    const double* dr = frame.radiusDerivative[i];
    for (int k = 0; k < 3; ++k) {
      // Cyclic indices give the cross product: k = 0 takes a = 1 and b = 2, hence r[1] * dF[2] -
      // r[2] * dF[1]. dF must already be complete here.
      const int a = (k + 1) % 3, b = (k + 2) % 3;
      dM[k] += r[a] * dF[b] - r[b] * dF[a] + dr[a] * force[b] - dr[b] * force[a];
    }
    for (int k = 0; k < 3; ++k) {
      forceJacobian[k][i] = dF[k];
      torqueJacobian[k][i] = dM[k];
    }
  }
}

void TIR_Tire::standstillJacobians() {
  const double k = parameters->verticalStiffness;
  // Everything is cleared first, so entries from an earlier evaluation cannot survive when the
  // wheel has lifted off.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 14; ++i)
      forceJacobianCP[r][i] = torqueJacobianCP[r][i] = torqueJacobian[r][i] = 0.0;
  if (standstillDeflection(state->road[0]) > 0.0) {
    // The law uses start or road-contact height minus the current coordinate, so the slopes are
    // negative: k = 200000 gives -2 horizontally and -200000 vertically.
    forceJacobianCP[0][0] = forceJacobianCP[1][1] = -k * 1e-5;
    forceJacobianCP[2][2] = -k;
  }
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 14; ++i) forceJacobian[r][i] = forceJacobianCP[r][i];
}
