/*
 * Computes the wheel frame and its derivatives from the 14 wheel coordinates; the road plays no
 * part in it.
 */
#include "TIR_Tire_CoSy.h"

namespace {

// rows r0, r1, r2 of a 3 x 3 into column storage
void setRows(double* m, double a00, double a01, double a02, double a10, double a11, double a12,
             double a20, double a21, double a22) {
  // Element (row, column) lies at m[row + 3 * column], so the spin axis, column 1, is contiguous
  // from m[3].
  m[0] = a00, m[3] = a01, m[6] = a02;
  m[1] = a10, m[4] = a11, m[7] = a12;
  m[2] = a20, m[5] = a21, m[8] = a22;
}

}  // namespace

TIR_Tire_CoSy::TIR_Tire_CoSy() {
  // The origin equals q[0] to q[2], so this identity is constant and update leaves it alone.
  for (int k = 0; k < 3; ++k) positionDerivative[k][k] = 1.0;
}

void TIR_Tire_CoSy::update(const double* q, const double* /*road*/) {
  for (int k = 0; k < 3; ++k) {
    origin[k] = q[k];
    originVelocity[k] = q[7 + k];
  }
  const double e0 = q[3], e1 = q[4], e2 = q[5], e3 = q[6];
  // The matrix is a pure rotation only for Euler parameters of unit length. For example, e0 = e3 =
  // 0.7071 turns 90 degrees about z, and the spin axis becomes (-1, 0, 0).
  setRows(rotation, 1 - 2 * (e2 * e2 + e3 * e3), 2 * (e1 * e2 - e0 * e3), 2 * (e1 * e3 + e0 * e2),
          2 * (e1 * e2 + e0 * e3), 1 - 2 * (e1 * e1 + e3 * e3), 2 * (e2 * e3 - e0 * e1),
          2 * (e1 * e3 - e0 * e2), 2 * (e2 * e3 + e0 * e1), 1 - 2 * (e1 * e1 + e2 * e2));
  // Derivatives are indexed by wheel coordinate, so 3 to 6 belong to e0 to e3. The diagonal is
  // zero here because e0 does not occur in the diagonal above.
  setRows(rotationDerivative[3], 0, -2 * e3, 2 * e2, 2 * e3, 0, -2 * e1, -2 * e2, 2 * e1, 0);
  setRows(rotationDerivative[4], 0, 2 * e2, 2 * e3, 2 * e2, -4 * e1, -2 * e0, 2 * e3, 2 * e0,
          -4 * e1);
  setRows(rotationDerivative[5], -4 * e2, 2 * e1, 2 * e0, 2 * e1, 0, 2 * e3, -2 * e0, 2 * e3,
          -4 * e2);
  setRows(rotationDerivative[6], -4 * e3, -2 * e0, 2 * e1, 2 * e0, -4 * e3, 2 * e2, 2 * e1, 2 * e2,
          0);
  const double d0 = q[10], d1 = q[11], d2 = q[12], d3 = q[13];
  // Components in global axes: e = (1, 0, 0, 0) with d3 = 0.5 gives (0, 0, 1).
  angularVelocity[0] = 2 * (-e1 * d0 + e0 * d1 - e3 * d2 + e2 * d3);
  angularVelocity[1] = 2 * (-e2 * d0 + e3 * d1 + e0 * d2 - e1 * d3);
  angularVelocity[2] = 2 * (-e3 * d0 - e2 * d1 + e1 * d2 + e0 * d3);
}
