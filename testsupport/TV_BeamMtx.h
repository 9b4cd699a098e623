#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A finite-element beam of our own, reduced to a few free-free modes and written as MTX modal
// files, so that tests have modal data with known physics.
//
// The beam lies on the x axis from -L/2 to L/2: the frame origin is its centre of mass and its
// axes are principal axes. It has N Euler-Bernoulli elements with six dofs per node (ux, uy, uz,
// rotations about x, y, z): axial EA, torsion GJ, bending in x-y (EIz) and x-z (EIy), with
// consistent masses (rhoA for translations, rho*(Iy + Iz) for torsion) or lumped masses (rhoA*l/2
// per node end, torsion likewise, rotary rhoA*l^3/78 for bending rotations as the
// diagonal-scaled consistent mass gives). The kept modes are the lowest elastic modes of the free
// beam (or the interface-node set of BeamSpec::interfaceNode), mass-normalised (Phi^T M Phi = I,
// Phi^T K Phi = diag(omega^2)). They are M-orthogonal to
// the six rigid-body modes, so they satisfy the mean-axis conditions: sum m*phi = 0 and
// sum m*x~*phi = 0. The flexible body assumes exactly this convention (no coupling of the frame
// translation with rotation or modes).
//
// Invariants (sums over mass points: the nodes for lumped masses, four Gauss points per element
// over the interpolated displacement field for consistent masses; 3, 4, 6, 7 from M itself):
//   1  mass (1 x 1)                          2  sum m*x (1 x 3)
//   3  sum m*phi_j (3 x M)                   4  rotational participation R^T M Phi (3 x M)
//   5  (3w + a, j): sum m*(phi_w x phi_j)_a (3M x M)
//   6  Phi^T M Phi (M x M)                   7  inertia tensor R^T M R (3 x 3)
//   8  row i: sum m*x~*phi_i~, row by row (M x 9)
//   9  rows 3(i*M + w) .. +2: sum m*phi_i~*phi_w~ (3M^2 x 3)
// so that the inertia tensor of the deformed beam is
//   J(q) = I7 + sum_i q_i*(-(X_i + X_i^T)) - sum_iw q_i q_w * I9_iw
// and the rotation-mode coupling of the kinetic energy is omega^T*(sum m*u~*Phi)*qd.
namespace tvtest {

struct BeamSpec {
  double length = 1.0;
  double youngsModulus = 2.1e11;
  double shearModulus = 8.1e10;
  double density = 7850.0;
  double area = 2.0e-4;
  /// second moments of area about y (bending in x-z) and z (bending in x-y)
  double Iy = 6.6667e-9;
  double Iz = 1.6667e-9;
  double torsionConstant = 4.58e-9;
  unsigned elements = 20;
  bool lumpedMass = false;
  /// elastic modes kept
  unsigned modes = 4;
  /// -1: the lowest free-free modes. A node index: the lowest modes of the beam clamped at that
  /// node, made M-orthogonal to the rigid-body modes and diagonalised on their span, so that a
  /// model fixed at that node holds the clamped beam's modes (the frequencies written are those
  /// of the diagonalised set)
  int interfaceNode = -1;
};

// Row-major dense block.
struct TV_Block {
  TV_Block() = default;
  TV_Block(unsigned r, unsigned c) : rows(r), cols(c), values(static_cast<std::size_t>(r) * c) {}
  double& operator()(unsigned i, unsigned j) {
    return values[static_cast<std::size_t>(i) * cols + j];
  }
  double operator()(unsigned i, unsigned j) const {
    return values[static_cast<std::size_t>(i) * cols + j];
  }
  unsigned rows = 0;
  unsigned cols = 0;
  std::vector<double> values;
};

struct BeamModel {
  BeamSpec spec;
  /// node positions on the x axis, centred; node labels and mode numbers as written
  std::vector<double> nodeX;
  std::vector<int32_t> nodeLabels;
  std::vector<int32_t> modeNumbers;
  /// FE matrices, 6 dofs per node
  TV_Block K;
  TV_Block M;
  /// kept modes: frequencies in Hz and shapes (dofs x modes)
  std::vector<double> frequencies;
  TV_Block phi;
  /// lumped translational mass of every node (zero for consistent masses)
  std::vector<double> nodeMass;
  /// INVAR1 ... INVAR9 and GENSTIFF
  TV_Block invariants[9];
  TV_Block genstiff;
};

BeamModel buildBeamModel(const BeamSpec& spec);

/// The cantilever of the end-to-end runs: 12 elements, the four lowest modes of the beam
/// clamped at node 0 (x = -L/2); built once.
const BeamModel& clampedBeam();

/// MTX fields: a value as "%25.17E", a label or index as "%8ld"
std::string mtxNumber(double value);
std::string mtxLabel(long value);

enum class MtxStorage { FullRows, FullColumns, Sparse };

/// Writes the model as an MTX file: SELNOD and SELMOD labelled, the other blocks in the given
/// storage; CRLF or LF line ends.
void writeBeamMtx(const BeamModel& model, const std::string& path, MtxStorage storage, bool crlf);

}  // namespace tvtest
