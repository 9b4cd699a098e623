#include "MBS_RigidBody_EulerP_PAI_Commons.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI_Parameter.h"

namespace {

// offsets in the derived terms: first what the residual forces read after omegaBar,
// BTOmegaJ 12 (4 x 3) and the values of the mass-matrix blocks (T,T) 9 and, on lines of its
// own, (R,R) 16; then
// JB 12 (3 x 4), Jomega 3, J 3 and the values of the inner C_q^T's rotational block 4
constexpr unsigned kBTOmegaJ = 0, kMassTT = 12, kMassRR = 24, kJB = 40, kJomega = 52, kJ = 55,
                   kInnerCqT = 58, kTerms = 62;

}  // namespace

static_assert(MBS_RigidBody_EulerP_PAI_Commons::kStoredTerms % 8 == 0, "whole cache lines");

MBS_RigidBody_EulerP_PAI_Commons::MBS_RigidBody_EulerP_PAI_Commons(MBS_Body* body, double* storage,
                                                                   double* laterStorage)
    : MBS_BodyCommons(body, kTerms, storage, laterStorage),
      Jomega(3, nullptr),
      isZeroMass(body != nullptr && body->getMass() == 0.0) {
  static_assert(storedTerms(kTerms) <= kStoredTerms, "the stored terms fit the storage");
  // the update reads this in the object's first lines, beside e and ed; JB, BTOmegaJ and
  // Jomega are the derived terms, current while the update keeps them
  formsDerivedTerms = !isZeroMass;
  static_assert((kDerivedTermsOffset + kMassRR) % 8 == 0, "(R,R) on cache lines of its own");
  double* t = derivedTerms();
  place(JB, 3, 4, t + kJB);
  place(BTOmegaJ, 4, 3, t + kBTOmegaJ);
  Jomega.data = t + kJomega;
  // the body's inertia, which does not change after its construction
  if (body != nullptr && body->parameter != nullptr &&
      MBS_hasClassName<MBS_RigidBody_EulerP_PAI_Parameter>(*body->parameter,
                                                           "MBS_RigidBody_EulerP_PAI_Parameter")) {
    const MBM_DiagonalDenseMatrix& inertia =
        static_cast<const MBS_RigidBody_EulerP_PAI_Parameter*>(body->parameter)->inertia;
    for (unsigned i = 0; i < 3; ++i) t[kJ + i] = inertia.getValue(i, i);
  }
}

MBS_RigidBody_EulerP_PAI_Commons::~MBS_RigidBody_EulerP_PAI_Commons() = default;

double* MBS_RigidBody_EulerP_PAI_Commons::massTTValues() const { return derivedTerms() + kMassTT; }

double* MBS_RigidBody_EulerP_PAI_Commons::massRRValues() const { return derivedTerms() + kMassRR; }

double* MBS_RigidBody_EulerP_PAI_Commons::innerCqTValues() const {
  return derivedTerms() + kInnerCqT;
}

void MBS_RigidBody_EulerP_PAI_Commons::update(MBS_BodyParameter* parameter, double /*t*/,
                                              MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* /*qdd*/) {
  update(parameter, q->rotationalViews[bodyIndex]->data,
         qd != nullptr ? qd->rotationalViews[bodyIndex]->data : nullptr);
}

void MBS_RigidBody_EulerP_PAI_Commons::update(MBS_BodyParameter* parameter, const double* e,
                                              const double* ed) {
  const bool changed = readState(e, ed);
  if (changed) writeTerms();
  double* own = derivedTerms();
  // C_q^T of e.e - 1 - c0: 2 e
  for (unsigned k = 0; k < 4; ++k) own[kInnerCqT + k] = 2.0 * e[k];
  if (!formsDerivedTerms || parameter == nullptr) {
    derivedTermsCurrent = false;
    return;
  }
  // at the state of the last update the inertia terms are current
  if (!changed && derivedTermsCurrent) return;

  const double J[3] = {own[kJ], own[kJ + 1], own[kJ + 2]};

  // JB = J*B, row i of B = 2*Gbar(e) scaled by J_i
  const double Brows[3][4] = {
      {-e1x2, e0x2, e3x2, -e2x2}, {-e2x2, -e3x2, e0x2, e1x2}, {-e3x2, e2x2, -e1x2, e0x2}};
  double* jb = own + kJB;
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j) jb[i + 3 * j] = J[i] * Brows[i][j];

  // BTOmegaJ(i, j) = sum_k B(k, i)*Omega(k, j)*J_j
  // with Omega = [0, -w2, w1; w2, 0, -w0; -w1, w0, 0]
  const double* w = block + kOmegaBarOffset;
  double* btoj = own + kBTOmegaJ;
  for (unsigned i = 0; i < 4; ++i) {
    btoj[i] = (Brows[1][i] * w[2] - Brows[2][i] * w[1]) * J[0];
    btoj[i + 4] = (Brows[2][i] * w[0] - Brows[0][i] * w[2]) * J[1];
    btoj[i + 8] = (Brows[0][i] * w[1] - Brows[1][i] * w[0]) * J[2];
  }

  // Jomega = J*omega, for every body: only bodies with "RegardVelocityInertiaForcesInsideJacobian"
  // read it, and it shares its cache line with the terms above
  double* jw = own + kJomega;
  jw[0] = J[0] * w[0];
  jw[1] = J[1] * w[1];
  jw[2] = J[2] * w[2];

  formMassRR(block + kGbar2Offset, jb, own + kMassRR);
  derivedTermsCurrent = true;
  if (!changed) ++termsVersion;
}

void MBS_RigidBody_EulerP_PAI_Commons::formMassRR(const double* B, const double* JB, double* RR) {
  // the upper triangle mirrored into the lower
  for (unsigned l = 0; l < 4; ++l) {
    for (unsigned k = 0; k <= l; ++k) {
      const double m =
          B[3 * k] * JB[3 * l] + B[3 * k + 1] * JB[3 * l + 1] + B[3 * k + 2] * JB[3 * l + 2];
      RR[k + 4 * l] = m;
      RR[l + 4 * k] = m;
    }
  }
}

void MBS_RigidBody_EulerP_PAI_Commons::fetchUpdateLines(
    const MBS_RigidBody_EulerP_PAI_Commons* commons, const double* terms) {
  // the object up to e, ed and their products
  const char* object = reinterpret_cast<const char*>(commons);
  for (unsigned k = 0; k < 4; ++k) __builtin_prefetch(object + 64 * k);
  // the line between BTOmegaJ and (R,R) holds values of (T,T) alone
  constexpr unsigned ttOnly = (kDerivedTermsOffset + kMassRR) / 8 - 1;
  static_assert((kDerivedTermsOffset + kBTOmegaJ + 11) / 8 < ttOnly &&
                    kDerivedTermsOffset + kMassTT + 9 <= 8 * (ttOnly + 1),
                "a line of (T,T) values alone");
  for (unsigned k = 0; k < kStoredTerms / 8; ++k)
    if (k != ttOnly) __builtin_prefetch(terms + 8 * k);
}

void MBS_RigidBody_EulerP_PAI_Commons::updateForJacobian(MBS_BodyParameter* /*parameter*/,
                                                         double /*t*/,
                                                         MBS_ModelPhysicalDofVector* /*q*/,
                                                         MBS_ModelPhysicalDofVector* /*qd*/,
                                                         MBS_ModelPhysicalDofVector* /*qdd*/) {}
