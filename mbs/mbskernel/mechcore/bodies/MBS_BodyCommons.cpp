#include "MBS_BodyCommons.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// rows (-x1, x0, x3, -x2), (-x2, -x3, x0, x1), (-x3, x2, -x1, x0) of Gbar(x), x given doubled,
// into a column-major 3 x 4 array
void writeGbar(double* M, double x0, double x1, double x2, double x3) {
  M[0] = -x1;
  M[3] = x0;
  M[6] = x3;
  M[9] = -x2;
  M[1] = -x2;
  M[4] = -x3;
  M[7] = x0;
  M[10] = x1;
  M[2] = -x3;
  M[5] = x2;
  M[8] = -x1;
  M[11] = x0;
}

// x and y hold the same bits
bool sameBits(double x, double y) {
  std::uint64_t a, b;
  std::memcpy(&a, &x, sizeof a);
  std::memcpy(&b, &y, sizeof b);
  return a == b;
}

// the transpose of writeGbar into a column-major 4 x 3 array
void writeGbarTransposed(double* M, double x0, double x1, double x2, double x3) {
  M[0] = -x1;
  M[1] = x0;
  M[2] = x3;
  M[3] = -x2;
  M[4] = -x2;
  M[5] = -x3;
  M[6] = x0;
  M[7] = x1;
  M[8] = -x3;
  M[9] = x2;
  M[10] = -x1;
  M[11] = x0;
}

}  // namespace

namespace {

// offsets of the base terms in the block (see kDerivedTermsOffset and kLaterTerms)
constexpr unsigned kA = 0;
constexpr unsigned kG2 = 0, kGbarEd2 = 12, kGbar2T = 24, kGbarEd2T = 36, kOmegaBarTilde = 48,
                   kGbar2TOmegaBarTilde = 57, kAT = 69;
constexpr std::align_val_t kLineAlignment{64};

}  // namespace

void MBS_BodyCommons::AlignedFree::operator()(double* p) const {
  ::operator delete[](p, kLineAlignment);
}

void MBS_BodyCommons::place(MBM_DenseMatrix_ExternalDatas& view, unsigned rows, unsigned cols,
                            double* data) {
  view.numRows = rows;
  view.numCols = cols;
  view.data = data;
}

MBS_BodyCommons::MBS_BodyCommons(MBS_Body* body) : MBS_BodyCommons(body, 0) {}

MBS_BodyCommons::MBS_BodyCommons(MBS_Body* body, unsigned numDerivedTerms, double* storage,
                                 double* laterStorage)
    : body(body),
      bodyIndex(body ? body->bodyIndex : 0),
      e0(0.0),
      e1(0.0),
      e2(0.0),
      e3(0.0),
      e0x2(0.0),
      e1x2(0.0),
      e2x2(0.0),
      e3x2(0.0),
      e0e0(0.0),
      e0e1(0.0),
      e0e2(0.0),
      e0e3(0.0),
      e1e1(0.0),
      e1e2(0.0),
      e1e3(0.0),
      e2e2(0.0),
      e2e3(0.0),
      e3e3(0.0),
      ed0(0.0),
      ed1(0.0),
      ed2(0.0),
      ed3(0.0),
      ed0x2(0.0),
      ed1x2(0.0),
      ed2x2(0.0),
      ed3x2(0.0),
      omegaBar(3, nullptr) {
  // one block on cache-line boundaries, zeroed; with storage, the block up to the later
  // terms is the storage, and with laterStorage too the commons allocates nothing
  const unsigned stored = storedTerms(numDerivedTerms);
  const unsigned count = storage != nullptr ? kLaterTerms : stored + kLaterTerms;
  if (storage == nullptr || laterStorage == nullptr) {
    terms.reset(static_cast<double*>(::operator new[](count * sizeof(double), kLineAlignment)));
    for (unsigned k = 0; k < count; ++k) terms[k] = 0.0;
  }
  if (storage != nullptr) {
    for (unsigned k = 0; k < stored; ++k) storage[k] = 0.0;
    block = storage;
    laterTerms = laterStorage != nullptr ? laterStorage : terms.get();
    for (unsigned k = 0; k < kLaterTerms; ++k) laterTerms[k] = 0.0;
  } else {
    block = terms.get();
    laterTerms = block + stored;
  }
  double* t = block;
  place(A, 3, 3, t + kA);
  place(Gbar2, 3, 4, t + kGbar2Offset);
  omegaBar.data = t + kOmegaBarOffset;
  place(G2, 3, 4, laterTerms + kG2);
  place(GbarEd2, 3, 4, laterTerms + kGbarEd2);
  place(Gbar2T, 4, 3, laterTerms + kGbar2T);
  place(GbarEd2T, 4, 3, laterTerms + kGbarEd2T);
  place(omegaBarTilde, 3, 3, laterTerms + kOmegaBarTilde);
  place(Gbar2TOmegaBarTilde, 4, 3, laterTerms + kGbar2TOmegaBarTilde);
  place(AT, 3, 3, laterTerms + kAT);
}

MBS_BodyCommons::~MBS_BodyCommons() = default;

void MBS_BodyCommons::setEulerParameters(const double* e) {
  e0 = e[0];
  e1 = e[1];
  e2 = e[2];
  e3 = e[3];
  e0x2 = 2.0 * e0;
  e1x2 = 2.0 * e1;
  e2x2 = 2.0 * e2;
  e3x2 = 2.0 * e3;
  e0e0 = e0 * e0;
  e0e1 = e0 * e1;
  e0e2 = e0 * e2;
  e0e3 = e0 * e3;
  e1e1 = e1 * e1;
  e1e2 = e1 * e2;
  e1e3 = e1 * e3;
  e2e2 = e2 * e2;
  e2e3 = e2 * e3;
  e3e3 = e3 * e3;
}

void MBS_BodyCommons::writeRotationMatrix() {
  // A = [1 - 2(e2e2 + e3e3), 2(e1e2 - e0e3), 2(e1e3 + e0e2);
  //      2(e1e2 + e0e3), 1 - 2(e1e1 + e3e3), 2(e2e3 - e0e1);
  //      2(e1e3 - e0e2), 2(e2e3 + e0e1), 1 - 2(e1e1 + e2e2)]
  double* a = block + kA;
  a[0] = 1.0 - 2.0 * (e2e2 + e3e3);
  a[1] = 2.0 * (e1e2 + e0e3);
  a[2] = 2.0 * (e1e3 - e0e2);
  a[3] = 2.0 * (e1e2 - e0e3);
  a[4] = 1.0 - 2.0 * (e1e1 + e3e3);
  a[5] = 2.0 * (e2e3 + e0e1);
  a[6] = 2.0 * (e1e3 + e0e2);
  a[7] = 2.0 * (e2e3 - e0e1);
  a[8] = 1.0 - 2.0 * (e1e1 + e2e2);
}

void MBS_BodyCommons::update(MBS_BodyParameter* /*parameter*/, double /*t*/,
                             MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                             MBS_ModelPhysicalDofVector* /*qdd*/) {
  if (readState(q, qd)) writeTerms();
}

bool MBS_BodyCommons::readState(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd) {
  return readState(q->rotationalViews[bodyIndex]->data,
                   qd != nullptr ? qd->rotationalViews[bodyIndex]->data : nullptr);
}

bool MBS_BodyCommons::readState(const double* e, const double* ed) {
  const double zero[4] = {0.0, 0.0, 0.0, 0.0};
  if (ed == nullptr) ed = zero;
  if (termsCurrent && sameBits(e[0], e0) && sameBits(e[1], e1) && sameBits(e[2], e2) &&
      sameBits(e[3], e3) && sameBits(ed[0], ed0) && sameBits(ed[1], ed1) && sameBits(ed[2], ed2) &&
      sameBits(ed[3], ed3))
    return false;
  setEulerParameters(e);
  ed0 = ed[0];
  ed1 = ed[1];
  ed2 = ed[2];
  ed3 = ed[3];
  ed0x2 = 2.0 * ed0;
  ed1x2 = 2.0 * ed1;
  ed2x2 = 2.0 * ed2;
  ed3x2 = 2.0 * ed3;
  termsCurrent = true;
  ++termsVersion;
  return true;
}

void MBS_BodyCommons::writeTerms() {
  // 2*Gbar(e)
  double* t = block;
  writeGbar(t + kGbar2Offset, e0x2, e1x2, e2x2, e3x2);

  // omegaBar = 2*Gbar(e)*ed
  double* w = t + kOmegaBarOffset;
  w[0] = 2.0 * (-e1 * ed0 + e0 * ed1 + e3 * ed2 - e2 * ed3);
  w[1] = 2.0 * (-e2 * ed0 - e3 * ed1 + e0 * ed2 + e1 * ed3);
  w[2] = 2.0 * (-e3 * ed0 + e2 * ed1 - e1 * ed2 + e0 * ed3);

  writeRotationMatrix();
  // the later terms belong to this state, formed when they are asked for
  laterTermsPending = true;
}

void MBS_BodyCommons::formLaterTerms() const {
  if (!laterTermsPending) return;
  laterTermsPending = false;
  // 2*G(e) and 2*Gbar(ed)
  double* g = laterTerms + kG2;
  g[0] = -e1x2;
  g[3] = e0x2;
  g[6] = -e3x2;
  g[9] = e2x2;
  g[1] = -e2x2;
  g[4] = e3x2;
  g[7] = e0x2;
  g[10] = -e1x2;
  g[2] = -e3x2;
  g[5] = -e2x2;
  g[8] = e1x2;
  g[11] = e0x2;
  writeGbar(laterTerms + kGbarEd2, ed0x2, ed1x2, ed2x2, ed3x2);
  // the transposes of 2*Gbar(e) and 2*Gbar(ed)
  writeGbarTransposed(laterTerms + kGbar2T, e0x2, e1x2, e2x2, e3x2);
  writeGbarTransposed(laterTerms + kGbarEd2T, ed0x2, ed1x2, ed2x2, ed3x2);

  // omegaBarTilde = [0, -w3, w2; w3, 0, -w1; -w2, w1, 0]
  const double* w = block + kOmegaBarOffset;
  double* wT = laterTerms + kOmegaBarTilde;  // 3 x 3
  wT[0] = 0.0;
  wT[3] = -w[2];
  wT[6] = w[1];
  wT[1] = w[2];
  wT[4] = 0.0;
  wT[7] = -w[0];
  wT[2] = -w[1];
  wT[5] = w[0];
  wT[8] = 0.0;

  // Gbar2TOmegaBarTilde = (2*Gbar(e))^T * omegaBarTilde
  const double* gT = laterTerms + kGbar2T;         // 4 x 3
  double* gw = laterTerms + kGbar2TOmegaBarTilde;  // 4 x 3
  for (unsigned i = 0; i < 4; ++i) {
    for (unsigned j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (unsigned k = 0; k < 3; ++k) sum += gT[i + 4 * k] * wT[k + 3 * j];
      gw[i + 4 * j] = sum;
    }
  }

  // AT = A^T
  const double* a = block + kA;
  double* aT = laterTerms + kAT;
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned i = 0; i < 3; ++i) aT[j + 3 * i] = a[i + 3 * j];
}

void MBS_BodyCommons::updateRotationMatrix(MBS_ModelPhysicalDofVector* q) {
  // the later terms stay those of the last full update
  formLaterTerms();
  setEulerParameters(q->rotationalViews[bodyIndex]->data);
  writeRotationMatrix();
  // the other terms may belong to another e now
  termsCurrent = false;
  ++termsVersion;
}

void MBS_BodyCommons::updateForJacobian(MBS_BodyParameter* /*parameter*/, double /*t*/,
                                        MBS_ModelPhysicalDofVector* /*q*/,
                                        MBS_ModelPhysicalDofVector* /*qd*/,
                                        MBS_ModelPhysicalDofVector* /*qdd*/) {}
