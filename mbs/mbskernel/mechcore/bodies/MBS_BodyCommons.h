#pragma once

#include <memory>
#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseVectorExternalField.h"

class MBS_Body;
class MBS_BodyParameter;
class MBS_ModelPhysicalDofVector;

/// Terms of one body's current Euler parameters e = (e0, e1, e2, e3) and rates ed, shared by
/// all pieces of the body. The matrices and vectors below are views into one block of doubles,
/// allocated once here and overwritten in place by the updates: first the terms the pieces
/// read at every evaluation (A, 2*Gbar, omegaBar), then the derived commons' own terms, then
/// the later terms (2*G, 2*Gbar(ed) and the rest), which only formLaterTerms writes. The
/// object starts on a cache line: what an update reads and writes in it (the block's pointers,
/// the flags, e and ed with their products) fills its first four lines.
class alignas(64) MBS_BodyCommons {
 public:
  explicit MBS_BodyCommons(MBS_Body* body);
  MBS_BodyCommons(const MBS_BodyCommons&) = delete;
  MBS_BodyCommons& operator=(const MBS_BodyCommons&) = delete;

  virtual ~MBS_BodyCommons();
  virtual std::string getClassName() const { return "MBS_BodyCommons"; }
  /// All terms below from the body's rotational sub-vectors of q and qd (qd null: ed = 0);
  /// parameter, t and qdd are not read here. At the e and ed of the last update, bit for
  /// bit, the terms are left as they are.
  virtual void update(MBS_BodyParameter* parameter, double t, MBS_ModelPhysicalDofVector* q,
                      MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd);
  /// e, the ten products and A only.
  virtual void updateRotationMatrix(MBS_ModelPhysicalDofVector* q);
  /// G2, GbarEd2, Gbar2T, GbarEd2T, omegaBarTilde, Gbar2TOmegaBarTilde and AT of the last
  /// update that wrote the terms: the update leaves them to this call, which their readers
  /// make first (the evaluations of a rigid chain read none of them). Nothing when they are
  /// current. Const: the later terms are a cache of the state held here.
  void formLaterTerms() const;
  /// Changes whenever an update writes the terms, so that a piece can tell that the terms it
  /// was formed from are still current.
  unsigned long getTermsVersion() const { return termsVersion; }
  /// Nothing in the base.
  virtual void updateForJacobian(MBS_BodyParameter* parameter, double t,
                                 MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd);

  MBS_Body* body;

 protected:
  // the block and its part after the derived terms, beside the values every update writes
  double* block = nullptr;
  double* laterTerms = nullptr;
  // counts the writes of the terms
  unsigned long termsVersion = 0;

 public:
  unsigned bodyIndex;

 protected:
  // the terms belong to e and ed below (not before the first update, nor after a
  // rotation-matrix update)
  bool termsCurrent = false;
  // the later terms are not yet formed from the terms of the last write
  mutable bool laterTermsPending = false;
  // for a derived commons: it forms terms of its own (set by its constructor), and they
  // belong to the terms (kept by its update)
  bool formsDerivedTerms = false;
  bool derivedTermsCurrent = false;

 public:
  // Euler parameters, their doubles and products
  double e0, e1, e2, e3;
  double e0x2, e1x2, e2x2, e3x2;
  double e0e0, e0e1, e0e2, e0e3, e1e1, e1e2, e1e3, e2e2, e2e3, e3e3;
  // Euler-parameter rates and their doubles
  double ed0, ed1, ed2, ed3;
  double ed0x2, ed1x2, ed2x2, ed3x2;

  /// 2*Gbar(e) = B (3 x 4); Gbar rows (-e1, e0, e3, -e2), (-e2, -e3, e0, e1), (-e3, e2, -e1, e0)
  MBM_DenseMatrix_ExternalDatas Gbar2;
  /// 2*G(e) (3 x 4); G rows (-e1, e0, -e3, e2), (-e2, e3, e0, -e1), (-e3, -e2, e1, e0);
  /// a later term
  MBM_DenseMatrix_ExternalDatas G2;
  /// (2*Gbar(e))^T = B^T (4 x 3)
  MBM_DenseMatrix_ExternalDatas Gbar2T;
  /// (2*Gbar(ed))^T (4 x 3)
  MBM_DenseMatrix_ExternalDatas GbarEd2T;
  /// 2*Gbar(ed) = Bd (3 x 4); a later term
  MBM_DenseMatrix_ExternalDatas GbarEd2;
  /// omegaBar = 2*Gbar(e)*ed, angular velocity in body axes (3)
  MBM_DenseVectorExternalField omegaBar;
  /// skew matrix of omegaBar (3 x 3): omegaBarTilde*v = omegaBar x v
  MBM_DenseMatrix_ExternalDatas omegaBarTilde;
  /// (2*Gbar(e))^T * omegaBarTilde (4 x 3)
  MBM_DenseMatrix_ExternalDatas Gbar2TOmegaBarTilde;
  /// rotation matrix A(e), body to global (3 x 3); not normalised
  MBM_DenseMatrix_ExternalDatas A;
  /// A^T (3 x 3)
  MBM_DenseMatrix_ExternalDatas AT;

  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;

 protected:
  /// The same with room for numDerivedTerms doubles of a derived commons, placed right after
  /// the terms the pieces read (derivedTerms()). With storage, the terms up to the derived
  /// ones are kept there (storedTerms(numDerivedTerms) doubles on a cache-line boundary,
  /// which outlive the commons) and only the later terms in the commons' own block, or with
  /// laterStorage too (kLaterTerms doubles, kept alive by the caller) in none.
  MBS_BodyCommons(MBS_Body* body, unsigned numDerivedTerms, double* storage = nullptr,
                  double* laterStorage = nullptr);
  static constexpr unsigned storedTerms(unsigned numDerivedTerms) {
    return kDerivedTermsOffset + numDerivedTerms;
  }
  double* derivedTerms() const { return block + kDerivedTermsOffset; }
  /// Makes view a rows x cols window at data.
  static void place(MBM_DenseMatrix_ExternalDatas& view, unsigned rows, unsigned cols,
                    double* data);

  // offsets in the block: A 9, Gbar2 12, omegaBar 3 (three cache lines), then the derived
  // terms; the later terms G2 12, GbarEd2 12, Gbar2T 12, GbarEd2T 12, omegaBarTilde 9,
  // Gbar2TOmegaBarTilde 12, AT 9
  static constexpr unsigned kGbar2Offset = 9;
  static constexpr unsigned kOmegaBarOffset = 21;
  static constexpr unsigned kDerivedTermsOffset = 24;

 public:
  static constexpr unsigned kLaterTerms = 78;

 protected:
  // e, its doubles and the ten products from e
  void setEulerParameters(const double* e);
  // A from the ten products
  void writeRotationMatrix();
  // e and ed with their doubles and products from q and qd (qd null: ed = 0); false, with
  // nothing written, when they are those of the current terms bit for bit
  bool readState(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd);
  // the same from e (4) and ed (4; null: 0)
  bool readState(const double* e, const double* ed);
  // the base terms from e and ed; the later terms only when asked for (formLaterTerms)
  void writeTerms();

 private:
  struct AlignedFree {
    void operator()(double* p) const;
  };
  // owns the block, or only the later terms when the others are kept in outside storage, or
  // nothing
  std::unique_ptr<double[], AlignedFree> terms;
};
