/*
 * Assembles the stiffness and mass matrices of a straight beam, solves for its modes, reduces them
 * to modal integrals and prints the result as an MTX text file. buildBeamModel drives the
 * numerical part in a fixed order: node positions, matrices, eigenvectors, scaled shapes, then the
 * invariants, each step reading what the earlier ones stored in the BeamModel. Both eigenproblem
 * routes end in solveEigen, which turns K phi = lambda M phi into an ordinary symmetric problem
 * for jacobiEigen. massPoints gives lumped and consistent masses one common form, so a single loop
 * sums the invariants that are not plain matrix products. writeBeamMtx only formats a finished
 * model and computes no physics.
 */
#include "TV_BeamMtx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tvtest {

namespace {

// Offsets within a node's six dofs: the global index is 6 * node + offset. Other code relies on
// this order, with r / 6 giving the node and r % 6 < 3 picking the translations.
enum Dof { UX = 0, UY = 1, UZ = 2, RX = 3, RY = 4, RZ = 5 };

// adds the 2 x 2 or 4 x 4 element matrix k over the global dofs
template <unsigned n>
void scatter(TV_Block& A, const unsigned (&dofs)[n], const double (&k)[n][n], double factor) {
  // Adds rather than assigns, because neighbouring elements share a node and their contributions
  // must sum there.
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) A(dofs[i], dofs[j]) += factor * k[i][j];
}

// K and M must come in sized and zeroed, since everything is added to them. nodeMass is filled
// only for lumped masses and otherwise keeps the caller's zeros.
void assemble(const BeamSpec& s, const std::vector<double>& x, TV_Block& K, TV_Block& M,
              std::vector<double>& nodeMass) {
  const double rhoA = s.density * s.area;
  const double rhoIp = s.density * (s.Iy + s.Iz);
  for (unsigned e = 0; e < s.elements; ++e) {
    const double l = x[e + 1] - x[e];
    // First global dofs of the element's two end nodes: element 2 has a = 12 and b = 18.
    const unsigned a = 6 * e, b = 6 * (e + 1);
    const double bar[2][2] = {{1, -1}, {-1, 1}};
    const unsigned axial[2] = {a + UX, b + UX}, torsion[2] = {a + RX, b + RX};
    scatter(K, axial, bar, s.youngsModulus * s.area / l);
    scatter(K, torsion, bar, s.shearModulus * s.torsionConstant / l);
    // bending in x-y: (uy, rz); in x-z: (uz, ry) with ry = -duz/dx, so the l terms change sign
    const double kb[4][4] = {{12, 6 * l, -12, 6 * l},
                             {6 * l, 4 * l * l, -6 * l, 2 * l * l},
                             {-12, -6 * l, 12, -6 * l},
                             {6 * l, 2 * l * l, -6 * l, 4 * l * l}};
    const double mb[4][4] = {{156, 22 * l, 54, -13 * l},
                             {22 * l, 4 * l * l, 13 * l, -3 * l * l},
                             {54, 13 * l, 156, -22 * l},
                             {-13 * l, -3 * l * l, -22 * l, 4 * l * l}};
    double kbz[4][4], mbz[4][4];
    // Entries that pair a deflection with a rotation flip once, so 6l becomes -6l; entries that
    // pair two rotations flip twice and stay, as 2l^2 does.
    const double sign[4] = {1, -1, 1, -1};
    for (unsigned i = 0; i < 4; ++i)
      for (unsigned j = 0; j < 4; ++j) {
        kbz[i][j] = sign[i] * sign[j] * kb[i][j];
        mbz[i][j] = sign[i] * sign[j] * mb[i][j];
      }
    const unsigned xy[4] = {a + UY, a + RZ, b + UY, b + RZ};
    const unsigned xz[4] = {a + UZ, a + RY, b + UZ, b + RY};
    const double l3 = l * l * l;
    scatter(K, xy, kb, s.youngsModulus * s.Iz / l3);
    scatter(K, xz, kbz, s.youngsModulus * s.Iy / l3);
    // Each element gives half its mass to either end, so an inner node collects two halves and an
    // end node one. With the default spec (rhoA = 1.57, l = 0.05) that is 0.0785 and 0.03925, and
    // all nodes together carry 1.57.
    if (s.lumpedMass) {
      for (unsigned node : {a, b}) {
        for (unsigned d : {UX, UY, UZ}) M(node + d, node + d) += rhoA * l / 2;
        M(node + RX, node + RX) += rhoIp * l / 2;
        // The consistent diagonal 4l^2 / 420 is scaled by 420 / 312, which restores the full
        // translational mass from 156 + 156, and this leaves l^2 / 78. The entry must not be zero,
        // or the Cholesky factor of M would have a zero pivot.
        M(node + RY, node + RY) += rhoA * l3 / 78;
        M(node + RZ, node + RZ) += rhoA * l3 / 78;
        nodeMass[node / 6] += rhoA * l / 2;
      }
    } else {
      const double cm[2][2] = {{2, 1}, {1, 2}};
      scatter(M, axial, cm, rhoA * l / 6);
      scatter(M, torsion, cm, rhoIp * l / 6);
      scatter(M, xy, mb, rhoA * l / 420);
      scatter(M, xz, mbz, rhoA * l / 420);
    }
  }
}

// A = Z diag(lambda) Z^T by cyclic Jacobi rotations (A symmetric, overwritten); eigenvalues
// ascending with the columns of Z in the same order
void jacobiEigen(TV_Block& A, std::vector<double>& lambda, TV_Block& Z) {
  const unsigned n = A.rows;
  TV_Block V(n, n);
  for (unsigned i = 0; i < n; ++i) V(i, i) = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (unsigned i = 0; i < n; ++i) {
      diagonal += A(i, i) * A(i, i);
      for (unsigned j = i + 1; j < n; ++j) off += A(i, j) * A(i, j);
    }
    // Both sums are of squares, so 1e-32 means off-diagonal terms about 1e-16 of the diagonal
    // ones. The <= also lets an all-zero matrix stop at once.
    if (off <= 1e-32 * diagonal) break;
    for (unsigned p = 0; p < n; ++p)
      for (unsigned q = p + 1; q < n; ++q) {
        // An entry that is already zero needs no rotation, and theta would divide by it.
        if (A(p, q) == 0.0) continue;
        // rotation that zeroes A(p, q)
        const double theta = (A(q, q) - A(p, p)) / (2 * A(p, q));
        // The smaller root of t^2 + 2 theta t - 1 = 0, so |t| <= 1 and the rotation is at most 45
        // degrees, which keeps the sweeps converging. Equal diagonal entries give theta = 0, t = 1
        // and c = sn = 0.7071.
        const double t =
            (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), sn = t * c;
        // Column half of J^T A J. Both old values are saved first because each new one needs both.
        for (unsigned k = 0; k < n; ++k) {
          const double akp = A(k, p), akq = A(k, q);
          A(k, p) = c * akp - sn * akq;
          A(k, q) = sn * akp + c * akq;
        }
        // Row half, which must work on the columns just updated; together the two passes keep A
        // symmetric and its eigenvalues unchanged.
        for (unsigned k = 0; k < n; ++k) {
          const double apk = A(p, k), aqk = A(q, k);
          A(p, k) = c * apk - sn * aqk;
          A(q, k) = sn * apk + c * aqk;
        }
        // V gathers the product of all rotations, so its columns end up as the eigenvectors.
        for (unsigned k = 0; k < n; ++k) {
          const double vkp = V(k, p), vkq = V(k, q);
          V(k, p) = c * vkp - sn * vkq;
          V(k, q) = sn * vkp + c * vkq;
        }
      }
  }
  // Indices are sorted instead of the values so that the columns of V can follow: diagonals 5, 1,
  // 3 give the order 1, 2, 0.
  std::vector<unsigned> order(n);
  for (unsigned i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&A](unsigned a, unsigned b) { return A(a, a) < A(b, b); });
  lambda.resize(n);
  Z = TV_Block(n, n);
  for (unsigned c = 0; c < n; ++c) {
    lambda[c] = A(order[c], order[c]);
    for (unsigned r = 0; r < n; ++r) Z(r, c) = V(r, order[c]);
  }
}

// K phi = lambda M phi through the Cholesky factor M = L L^T; eigenvalues ascending, vectors
// M-orthonormal (columns of the returned dofs x dofs block)
void solveEigen(const TV_Block& K, const TV_Block& M, std::vector<double>& lambda,
                TV_Block& vectors) {
  // M must be positive definite, since its pivots go through a square root and then divide. K may
  // be singular, as it is for the free beam. Only the lower triangle of M is read.
  const unsigned n = K.rows;
  TV_Block L(n, n);
  for (unsigned j = 0; j < n; ++j) {
    double d = M(j, j);
    for (unsigned k = 0; k < j; ++k) d -= L(j, k) * L(j, k);
    L(j, j) = std::sqrt(d);
    for (unsigned i = j + 1; i < n; ++i) {
      double v = M(i, j);
      for (unsigned k = 0; k < j; ++k) v -= L(i, k) * L(j, k);
      L(i, j) = v / L(j, j);
    }
  }
  // A = L^-1 K L^-T: forward substitution on the columns of K, then on the rows
  TV_Block Y(n, n);  // Y = L^-1 K
  for (unsigned c = 0; c < n; ++c)
    for (unsigned i = 0; i < n; ++i) {
      // Row i of Y needs the rows above it in the same column, so i has to run upwards.
      double v = K(i, c);
      for (unsigned k = 0; k < i; ++k) v -= L(i, k) * Y(k, c);
      Y(i, c) = v / L(i, i);
    }
  TV_Block A(n, n);  // A = Y L^-T, symmetric
  for (unsigned r = 0; r < n; ++r)
    for (unsigned i = 0; i < n; ++i) {
      // Solves A L^T = Y one row at a time, again using only entries of A that are already found.
      double v = Y(r, i);
      for (unsigned k = 0; k < i; ++k) v -= L(i, k) * A(r, k);
      A(r, i) = v / L(i, i);
    }
  TV_Block Z;
  jacobiEigen(A, lambda, Z);
  // phi = L^-T y
  vectors = TV_Block(n, n);
  // Back substitution runs from the last row up; the loop tests i before decrementing it, so the
  // unsigned index stops after 0 without wrapping. L(k, i) stands for entry (i, k) of L^T. As Z is
  // orthonormal, phi^T M phi = Z^T Z = I.
  for (unsigned c = 0; c < n; ++c)
    for (unsigned i = n; i-- > 0;) {
      double v = Z(i, c);
      for (unsigned k = i + 1; k < n; ++k) v -= L(k, i) * vectors(k, c);
      vectors(i, c) = v / L(i, i);
    }
}

// One term of the mass sums. Component d of mode j sits at u[d * modes + j].
struct MassPoint {
  double mass;
  double x;               // position on the beam axis
  std::vector<double> u;  // 3 x modes, translation of every kept mode, row-major
};

// Needs nodeX, phi and, for lumped masses, nodeMass to be filled in already.
std::vector<MassPoint> massPoints(const BeamModel& m) {
  const BeamSpec& s = m.spec;
  const unsigned modes = m.phi.cols;
  std::vector<MassPoint> points;
  if (s.lumpedMass) {
    for (unsigned p = 0; p < m.nodeX.size(); ++p) {
      MassPoint point{m.nodeMass[p], m.nodeX[p], std::vector<double>(3 * modes)};
      for (unsigned d = 0; d < 3; ++d)
        for (unsigned j = 0; j < modes; ++j) point.u[d * modes + j] = m.phi(6 * p + d, j);
      points.push_back(point);
    }
    return points;
  }
  // four-point Gauss rule on [0, 1]: exact for the degree-6 products of Hermite fields
  const double t[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                       0.8611363115940526};
  // The weights belong to [-1, 1] and add up to 2, so the point masses below take a factor 0.5 and
  // an element's four points sum to rhoA * l.
  const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                       0.3478548451374538};
  const double rhoA = s.density * s.area;
  for (unsigned e = 0; e < s.elements; ++e) {
    const double l = m.nodeX[e + 1] - m.nodeX[e];
    const unsigned a = 6 * e, b = 6 * (e + 1);
    for (unsigned g = 0; g < 4; ++g) {
      const double xi = 0.5 * (1 + t[g]);
      // n1 and n3 carry the end deflections, n2 and n4 the end slopes. At xi = 0.5 they are 0.5,
      // 0.125, 0.5 and -0.125. The slopes are taken along x, hence the factor l where n2 and n4
      // are used.
      const double n1 = 1 - 3 * xi * xi + 2 * xi * xi * xi, n2 = xi - 2 * xi * xi + xi * xi * xi;
      const double n3 = 3 * xi * xi - 2 * xi * xi * xi, n4 = -xi * xi + xi * xi * xi;
      MassPoint point{rhoA * l * 0.5 * w[g], m.nodeX[e] + xi * l, std::vector<double>(3 * modes)};
      for (unsigned j = 0; j < modes; ++j) {
        const auto f = [&](unsigned dof) { return m.phi(dof, j); };
        point.u[0 * modes + j] = (1 - xi) * f(a + UX) + xi * f(b + UX);
        point.u[1 * modes + j] =
            n1 * f(a + UY) + n2 * l * f(a + RZ) + n3 * f(b + UY) + n4 * l * f(b + RZ);
        // The slope terms are subtracted because ry = -duz/dx, matching the signs used in
        // assemble.
        point.u[2 * modes + j] =
            n1 * f(a + UZ) - n2 * l * f(a + RY) + n3 * f(b + UZ) - n4 * l * f(b + RY);
      }
      points.push_back(point);
    }
  }
  return points;
}

// v~ of a 3-vector, row-major
void skew(const double v[3], double out[9]) {
  const double s[9] = {0, -v[2], v[1], v[2], 0, -v[0], -v[1], v[0], 0};
  std::copy(s, s + 9, out);
}

// out is written while a and b are still being read, so it must not be the same array as either.
void multiply3(const double a[9], const double b[9], double out[9]) {
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) {
      out[3 * i + j] = 0.0;
      for (unsigned k = 0; k < 3; ++k) out[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    }
}

// A^T M B for dofs x k blocks
TV_Block projected(const TV_Block& A, const TV_Block& Mat, const TV_Block& B) {
  TV_Block out(A.cols, B.cols);
  for (unsigned i = 0; i < A.cols; ++i)
    for (unsigned j = 0; j < B.cols; ++j) {
      double sum = 0.0;
      for (unsigned r = 0; r < Mat.rows; ++r) {
        // Skips the inner product over a whole row of Mat; the rigid-body blocks passed as A are
        // mostly zeros, so this saves most of the work.
        if (A(r, i) == 0.0) continue;
        double mb = 0.0;
        for (unsigned c = 0; c < Mat.cols; ++c) mb += Mat(r, c) * B(c, j);
        sum += A(r, i) * mb;
      }
      out(i, j) = sum;
    }
  return out;
}

// X = A^-1 B for a small square A (Gauss elimination with partial pivoting)
TV_Block solveSmall(TV_Block A, TV_Block B) {
  // A and B are the function's own copies and are reduced in place. A must be nonsingular.
  const unsigned n = A.rows;
  for (unsigned c = 0; c < n; ++c) {
    unsigned pivot = c;
    for (unsigned r = c + 1; r < n; ++r)
      if (std::fabs(A(r, c)) > std::fabs(A(pivot, c))) pivot = r;
    for (unsigned k = 0; k < n; ++k) std::swap(A(c, k), A(pivot, k));
    for (unsigned k = 0; k < B.cols; ++k) std::swap(B(c, k), B(pivot, k));
    // Clears the column above the pivot as well as below it, so A ends up diagonal and one
    // division per row finishes the solution.
    for (unsigned r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = A(r, c) / A(c, c);
      for (unsigned k = 0; k < n; ++k) A(r, k) -= f * A(c, k);
      for (unsigned k = 0; k < B.cols; ++k) B(r, k) -= f * B(c, k);
    }
  }
  for (unsigned r = 0; r < n; ++r)
    for (unsigned k = 0; k < B.cols; ++k) B(r, k) /= A(r, r);
  return B;
}

// The lowest modes of the beam clamped at the node, with their rigid-body part (columns of G)
// removed in the M inner product, then diagonalised on their span: M-orthonormal, K-diagonal,
// mean-axis modes whose span with the rigid-body modes holds the clamped modes.
void interfaceModes(const TV_Block& K, const TV_Block& M, const TV_Block& G, unsigned node,
                    unsigned modes, std::vector<double>& lambda, TV_Block& vectors) {
  const unsigned dofs = K.rows;
  std::vector<unsigned> freeDofs;
  // Clamping drops the node's six rows and columns: for 12 elements clamped at node 0, dofs 0 to 5
  // go and 72 of 78 remain.
  for (unsigned r = 0; r < dofs; ++r)
    if (r / 6 != node) freeDofs.push_back(r);
  const unsigned nf = static_cast<unsigned>(freeDofs.size());
  TV_Block Kf(nf, nf), Mf(nf, nf);
  for (unsigned i = 0; i < nf; ++i)
    for (unsigned j = 0; j < nf; ++j) {
      Kf(i, j) = K(freeDofs[i], freeDofs[j]);
      Mf(i, j) = M(freeDofs[i], freeDofs[j]);
    }
  std::vector<double> clampedLambda;
  TV_Block clamped;
  solveEigen(Kf, Mf, clampedLambda, clamped);
  TV_Block basis(dofs, modes);
  // Rows of the clamped node stay zero here. modes must not exceed the number of free dofs.
  for (unsigned i = 0; i < nf; ++i)
    for (unsigned j = 0; j < modes; ++j) basis(freeDofs[i], j) = clamped(i, j);
  // basis -= G (G^T M G)^-1 G^T M basis
  const TV_Block X = solveSmall(projected(G, M, G), projected(G, M, basis));
  for (unsigned r = 0; r < dofs; ++r)
    for (unsigned j = 0; j < modes; ++j)
      for (unsigned k = 0; k < G.cols; ++k) basis(r, j) -= G(r, k) * X(k, j);
  TV_Block Y;
  // Removing the rigid part spoils the orthonormality of the clamped modes, so a second, modes x
  // modes problem restores it. Its mass matrix stays positive definite because no combination of
  // clamped modes is itself a rigid motion.
  solveEigen(projected(basis, K, basis), projected(basis, M, basis), lambda, Y);
  vectors = TV_Block(dofs, modes);
  for (unsigned r = 0; r < dofs; ++r)
    for (unsigned j = 0; j < modes; ++j)
      for (unsigned k = 0; k < modes; ++k) vectors(r, j) += basis(r, k) * Y(k, j);
}

}  // namespace

BeamModel buildBeamModel(const BeamSpec& spec) {
  BeamModel m;
  m.spec = spec;
  const unsigned nodes = spec.elements + 1, dofs = 6 * nodes, modes = spec.modes;
  for (unsigned p = 0; p < nodes; ++p) {
    // The cast keeps the division from truncating; four elements of a unit beam give -0.5, -0.25,
    // 0, 0.25 and 0.5.
    m.nodeX.push_back(spec.length * (static_cast<double>(p) / spec.elements - 0.5));
    m.nodeLabels.push_back(static_cast<int32_t>(100 + 10 * p));
  }
  m.K = TV_Block(dofs, dofs);
  m.M = TV_Block(dofs, dofs);
  m.nodeMass.assign(nodes, 0.0);
  assemble(spec, m.nodeX, m.K, m.M, m.nodeMass);

  // rigid translations T and rotations R about the origin
  TV_Block T(dofs, 3), R(dofs, 3), G(dofs, 6);
  for (unsigned p = 0; p < nodes; ++p) {
    for (unsigned a = 0; a < 3; ++a) T(6 * p + a, a) = 1.0;
    // Turning about x moves no node, as all lie on that axis, so only the rotation dof is set.
    R(6 * p + RX, 0) = 1.0;
    R(6 * p + UZ, 1) = -m.nodeX[p];  // e_y x (x, 0, 0) = (0, 0, -x)
    R(6 * p + RY, 1) = 1.0;
    R(6 * p + UY, 2) = m.nodeX[p];  // e_z x (x, 0, 0) = (0, x, 0)
    R(6 * p + RZ, 2) = 1.0;
  }
  for (unsigned r = 0; r < dofs; ++r)
    for (unsigned a = 0; a < 3; ++a) {
      G(r, a) = T(r, a);
      G(r, 3 + a) = R(r, a);
    }

  std::vector<double> lambda;
  TV_Block vectors;
  unsigned first = 0;
  if (spec.interfaceNode < 0) {
    // the six lowest eigenpairs are the rigid-body modes of the free beam
    solveEigen(m.K, m.M, lambda, vectors);
    // The elastic modes start after these six, so modes + 6 must not exceed the dofs.
    first = 6;
  } else {
    interfaceModes(m.K, m.M, G, static_cast<unsigned>(spec.interfaceNode), modes, lambda, vectors);
  }
  m.phi = TV_Block(dofs, modes);
  for (unsigned j = 0; j < modes; ++j) {
    const unsigned c = first + j;
    // Numbering starts at 7 on both routes, as if six rigid-body modes came before.
    m.modeNumbers.push_back(static_cast<int32_t>(7 + j));
    // Rounding can leave a tiny negative eigenvalue, whose square root would be NaN.
    m.frequencies.push_back(std::sqrt(std::max(lambda[c], 0.0)) / (2 * M_PI));
    // sign: the largest translation of the mode is positive
    double largest = 0.0;
    // largest keeps its sign while magnitudes are compared; on a tie the first dof wins. Rotations
    // are left out because they have another unit.
    for (unsigned r = 0; r < dofs; ++r)
      if (r % 6 < 3 && std::fabs(vectors(r, c)) > std::fabs(largest)) largest = vectors(r, c);
    const double sign = largest < 0 ? -1.0 : 1.0;
    for (unsigned r = 0; r < dofs; ++r) m.phi(r, j) = sign * vectors(r, c);
  }

  // Index k holds INVAR(k + 1). Blocks created here only by size start at zero and are summed over
  // the mass points further down.
  TV_Block* inv = m.invariants;
  inv[0] = TV_Block(1, 1);
  inv[1] = TV_Block(1, 3);
  inv[2] = projected(T, m.M, m.phi);
  inv[3] = projected(R, m.M, m.phi);
  inv[4] = TV_Block(3 * modes, modes);
  inv[5] = projected(m.phi, m.M, m.phi);
  inv[6] = projected(R, m.M, R);
  inv[7] = TV_Block(modes, 9);
  inv[8] = TV_Block(3 * modes * modes, 3);
  m.genstiff = projected(m.phi, m.K, m.phi);

  for (const MassPoint& point : massPoints(m)) {
    inv[0](0, 0) += point.mass;
    inv[1](0, 0) += point.mass * point.x;
    const double x[3] = {point.x, 0.0, 0.0};
    double xs[9];
    skew(x, xs);
    std::vector<double> phis(9 * modes);  // phi_j~ of every mode
    for (unsigned j = 0; j < modes; ++j) {
      const double u[3] = {point.u[j], point.u[modes + j], point.u[2 * modes + j]};
      skew(u, &phis[9 * j]);
    }
    for (unsigned i = 0; i < modes; ++i) {
      const double* ui = &phis[9 * i];
      double X[9];
      multiply3(xs, ui, X);
      for (unsigned k = 0; k < 9; ++k) inv[7](i, k) += point.mass * X[k];
      for (unsigned w = 0; w < modes; ++w) {
        const double* uw = &phis[9 * w];
        double P[9];
        multiply3(ui, uw, P);
        // With four modes, i = 1 and w = 2 give row 18, so the product fills rows 18 to 20.
        const unsigned row = 3 * (i * modes + w);
        for (unsigned k = 0; k < 3; ++k)
          for (unsigned l = 0; l < 3; ++l) inv[8](row + k, l) += point.mass * P[3 * k + l];
        // (phi_i x phi_w)_a = (phi_i~ phi_w)_a
        for (unsigned a = 0; a < 3; ++a) {
          double cross = 0.0;
          for (unsigned b = 0; b < 3; ++b) cross += ui[3 * a + b] * point.u[b * modes + w];
          // Row 3 * i + a belongs to the first factor of the cross product and column w to the
          // second; swapping them would flip the sign.
          inv[4](3 * i + a, w) += point.mass * cross;
        }
      }
    }
  }
  return m;
}

const BeamModel& clampedBeam() {
  // Built on the first call; later calls return a reference to the same object.
  static const BeamModel model = [] {
    BeamSpec spec;
    spec.elements = 12;
    spec.modes = 4;
    spec.interfaceNode = 0;
    return buildBeamModel(spec);
  }();
  return model;
}

// A negative value with a two-digit exponent takes 24 characters, so a width of 25 still leaves a
// blank between neighbouring fields. The 18 significant digits are enough to read the same double
// back.
std::string mtxNumber(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%25.17E", v);
  return text;
}

std::string mtxLabel(long v) {
  char text[40];
  std::snprintf(text, sizeof text, "%8ld", v);
  return text;
}

namespace {

void writeBlock(std::string& out, const std::string& keyword, const TV_Block& b,
                MtxStorage storage) {
  const std::string dims = std::to_string(b.rows) + " " + std::to_string(b.cols) + " ";
  const bool invar5 = keyword == "INVAR5";
  if (storage == MtxStorage::Sparse) {
    std::string lines;
    // The count stands in the header before the entries, so the lines are collected separately
    // first.
    unsigned count = 0;
    for (unsigned i = 0; i < b.rows; ++i)
      for (unsigned j = 0; j < b.cols; ++j)
        if (b(i, j) != 0.0) {
          // Indices in the file count from 1.
          lines += mtxLabel(i + 1) + mtxLabel(j + 1) + mtxNumber(b(i, j)) + "\n";
          ++count;
        }
    out += keyword + " SPARSE " + dims + std::to_string(count) + " ( 2I8 E25.17 )\n" + lines;
    return;
  }
  const bool rows = storage == MtxStorage::FullRows;
  const unsigned outer = rows ? b.rows : b.cols, length = rows ? b.cols : b.rows;
  // INVAR5 takes one line of all values per row or column, the others three to a line
  const unsigned perLine = invar5 ? length : 3;
  out += keyword + " FULL " + (rows ? "RORDER " : "CORDER ") + dims +
         std::to_string(b.rows * b.cols) + " ( " + std::to_string(perLine) + "E25.17 )\n";
  for (unsigned o = 0; o < outer; ++o) {
    for (unsigned k = 0; k < length; ++k) {
      out += mtxNumber(rows ? b(o, k) : b(k, o));
      // Every row or column starts on a new line even if the last one is short: four values at
      // three to a line give lines of 3 and 1. An empty block never gets here, so perLine = 0 is
      // not used as a divisor.
      if ((k + 1) % perLine == 0 || k + 1 == length) out += "\n";
    }
  }
}

}  // namespace

void writeBeamMtx(const BeamModel& m, const std::string& path, MtxStorage storage, bool crlf) {
  const unsigned nodes = static_cast<unsigned>(m.nodeX.size());
  const unsigned modes = m.phi.cols;
  std::string text = "ADAMSMAT2 generated beam, units KILOGRAM METER SECOND NEWTON\n14\n";
  text +=
      "SELNOD SELMOD INVAR1 INVAR2\nINVAR3 INVAR4 INVAR5 INVAR6\n"
      "INVAR7 INVAR8 INVAR9 GENSTIFF\nT_MODE R_MODE\n";
  text += "SELNOD FULL RORDER " + std::to_string(nodes) + " 4 " + std::to_string(4 * nodes) +
          " ( I8 3E25.17 1X )\n";
  for (unsigned p = 0; p < nodes; ++p)
    text +=
        mtxLabel(m.nodeLabels[p]) + mtxNumber(m.nodeX[p]) + mtxNumber(0.0) + mtxNumber(0.0) + "\n";
  text += "SELMOD FULL RORDER " + std::to_string(modes) + " 2 " + std::to_string(2 * modes) +
          " ( I8 E25.17 )\n";
  for (unsigned j = 0; j < modes; ++j)
    text += mtxLabel(m.modeNumbers[j]) + mtxNumber(m.frequencies[j]) + "\n";
  for (unsigned k = 0; k < 9; ++k)
    writeBlock(text, "INVAR" + std::to_string(k + 1), m.invariants[k], storage);
  writeBlock(text, "GENSTIFF", m.genstiff, storage);
  // mode shapes: 3 rows, column node*M + mode
  TV_Block t(3, nodes * modes), r(3, nodes * modes);
  // With four modes, mode index 1 of node index 2 lands in column 9.
  for (unsigned p = 0; p < nodes; ++p)
    for (unsigned j = 0; j < modes; ++j)
      for (unsigned d = 0; d < 3; ++d) {
        t(d, p * modes + j) = m.phi(6 * p + d, j);
        r(d, p * modes + j) = m.phi(6 * p + 3 + d, j);
      }
  writeBlock(text, "T_MODE", t, storage);
  writeBlock(text, "R_MODE", r, storage);

  std::string out;
  out.reserve(text.size() + (crlf ? text.size() / 20 : 0));
  for (char c : text) {
    if (c == '\n' && crlf) out += '\r';
    out += c;
  }
  // Binary mode keeps the line ends exactly as built above on every platform. If the path cannot
  // be opened, nothing is written.
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }
}

}  // namespace tvtest
