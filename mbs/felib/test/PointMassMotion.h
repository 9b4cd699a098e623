#pragma once

#include <vector>

#include "FeLib_MtxContent.h"

// Inertia change and rotation-mode coupling of point masses at the nodes of an MTX content,
// moved by the content's mode shapes: with r = x + u, u = Phi q, ud = Phi qd,
//   J = sum m*((r.r) I - r r^T) - the same at r = x,   coupling = sum m*u~*ud
struct PointMassMotion {
  double J[9] = {0};  // row-major
  double coupling[3] = {0};
};

inline PointMassMotion pointMassMotion(const FeLib_MtxContent& c, const std::vector<double>& mass,
                                       const double* q, const double* qd) {
  PointMassMotion out;
  const MBM_GeneralDenseMatrix& phi = *c.modes->shapeMatrix;
  for (unsigned p = 0; p < c.nodeContainer->nodes.size(); ++p) {
    const FeLib_FeNode& node = *c.nodeContainer->nodes[p];
    const double x[3] = {node.x, node.y, node.z};
    double u[3] = {0, 0, 0}, ud[3] = {0, 0, 0};
    for (unsigned d = 0; d < 3; ++d)
      for (unsigned j = 0; j < phi.numCols; ++j) {
        u[d] += phi.getValue(6 * p + d, j) * q[j];
        ud[d] += phi.getValue(6 * p + d, j) * qd[j];
      }
    const double r[3] = {x[0] + u[0], x[1] + u[1], x[2] + u[2]};
    const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    const double xx = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
    for (unsigned a = 0; a < 3; ++a)
      for (unsigned b = 0; b < 3; ++b)
        out.J[3 * a + b] += mass[p] * ((a == b ? rr - xx : 0.0) - r[a] * r[b] + x[a] * x[b]);
    // (u x ud)
    out.coupling[0] += mass[p] * (u[1] * ud[2] - u[2] * ud[1]);
    out.coupling[1] += mass[p] * (u[2] * ud[0] - u[0] * ud[2]);
    out.coupling[2] += mass[p] * (u[0] * ud[1] - u[1] * ud[0]);
  }
  return out;
}
