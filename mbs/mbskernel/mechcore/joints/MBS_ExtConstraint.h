#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseVectorExternalField.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_KinematicsScratch.h"
#include "MBS_ModelObject.h"
#include "MBS_ShortList.h"

class IO_DataModelBlock;
class MBM_DenseSubVector;
class MBM_DenseVector;
class MBS_Body;
class MBS_BodyCommons;
class MBS_ConstraintCommons;
class MBS_GeneralBodyBodyMatrix;
class MBS_General_CqT;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of every external constraint: m rows of the external part of the constraint vector,
/// selected by the constraint index, and the matrix pieces the global matrix reads. The derived
/// constraints read their keys, find their bodies and create and own their pieces.
class MBS_ExtConstraint : public MBS_ModelObject {
 public:
  /// Model-object part, m and the constraint index, empty piece lists. Reads "Location"
  /// (3 numbers) and "ConstraintOrientation" (9 numbers column by column, orthonormalised;
  /// the identity without the key) when present, then "BodyIDs": body 1 and, unless the
  /// second identifier is "0" (ground), body 2. On a read error or a missing body the error
  /// text gets the block's report (and "ERROR: Body1 not found using bodyID: ..." or the
  /// Body2 text) and the local frame stays the identity at 0; otherwise
  /// localLocation = A0^T (location - r0) and localOrientation = A0^T orientation with body
  /// 1's initial frame (r0, A0). With sameBlock, a constraint made without error from the same
  /// block, its frame and bodies are taken over instead: the reads would find the same.
  MBS_ExtConstraint(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                    unsigned nEquations, const MBS_ExtConstraint* sameBlock = nullptr);
  MBS_ExtConstraint(const MBS_ExtConstraint&) = delete;
  MBS_ExtConstraint& operator=(const MBS_ExtConstraint&) = delete;

  std::string getClassName() const override { return "MBS_ExtConstraint"; }
  ~MBS_ExtConstraint() override;

  /// out += C_q^T lambda of the constraint's rows; nothing in the base.
  virtual void getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                   MBS_ModelPhysicalDofVector* out);
  virtual void setTimeOfLastSuccessfulStep(double t);
  /// True when setTimeOfLastSuccessfulStep does something; the model calls it only on such
  /// constraints. False in the base, whose call does nothing.
  virtual bool usesTimeOfLastSuccessfulStep() const { return false; }
  /// Writes the residual rows into c; the base updates the commons only. The derived
  /// constraints without commons (locks, gears, time motions) do not call the base, so that
  /// their residual does not read the commons member.
  virtual void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd,
                                       MBS_ModelConstraintDofVector* c);
  virtual bool isSingleBodyConstraint() const { return false; }
  /// Writes the rows of C_q-dot qd; nothing in the base.
  virtual void getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c);
  /// First and second partial time derivative of the rows; nothing in the base.
  /// dependsExplicitlyOnTime is true when they write rows; the model calls them only on such
  /// constraints.
  virtual bool dependsExplicitlyOnTime() const { return false; }
  virtual void get_C_t(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c);
  virtual void get_C_t_order2(double t, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                              MBS_ModelConstraintDofVector* c);
  /// Eight reaction 3-vectors, four per body; nothing in the base.
  virtual void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8);
  /// Recomputes the run-in of a time motion from the current measure value; nothing for
  /// other constraints.
  virtual void recomputeRunIn();

  /// m, the constraint's rows
  unsigned numOfConstraintEquations;
  /// body 1 (the body of the constraint frame) and body 2 (null for the ground)
  std::array<MBS_Body*, 2> bodies;
  /// (C_q^T lambda)_q pieces with their row and column bodies; entries may be null
  MBS_ShortList<unsigned, 4> CqTLe_qRowBodyIndices;
  MBS_ShortList<unsigned, 4> CqTLe_qColBodyIndices;
  MBS_ShortList<MBS_GeneralBodyBodyMatrix*, 4> CqTLe_qPieces;
  /// C_q^T pieces with their bodies (body 1 first), C_q^T-dot pieces in the same order
  MBS_ShortList<unsigned, 2> CqTBodyIndices;
  /// position among the model's external constraints; selects the rows in every
  /// constraint vector
  unsigned constraintIndex;
  MBS_ShortList<MBS_General_CqT*, 2> CqTPieces;
  MBS_ShortList<MBS_General_CqT*, 2> CqTdTPieces;
  /// A place in the frame values that the constraints made from one block share: 3 values of
  /// a vector or 9 of a 3 x 3 matrix, column by column
  struct FrameValues {
    double* data;
  };
  /// "Location" (3) and "ConstraintOrientation" (3 x 3, orthonormal), global coordinates
  FrameValues location;
  FrameValues orientation;
  /// shared (MBS_KinematicsScratch::shared); used while the constraint is built
  MBS_KinematicsScratch& kinematics;
  /// shared terms of the pieces; null unless the derived constraint creates (and owns) it
  MBS_ConstraintCommons* commons;
  /// location and orientation in body 1's initial frame: u = A0^T (location - r0),
  /// M = A0^T orientation
  FrameValues localLocation;
  FrameValues localOrientation;

  /// o_k += b_k lambda0 over the groups t, r, f of one body (values[k] null: no group k);
  /// o advances by rows[k] per group
  static inline void addRowForces(const double* const* values, const unsigned* rows, double lambda0,
                                  double* o);

 protected:
  /// True when the block has "Location"; otherwise the missing-key text is appended (a lock
  /// whose attachment point has no default is refused with it).
  bool hasRequiredLocation(IO_DataModelBlock* block);
  /// The model's body with identifier id (exact text), or null; null also without a model.
  static MBS_Body* findBody(MBS_Model* model, const std::string& id);
  /// Per-body data of the two bases: the body's commons and index, the work vector (when
  /// given) resized to the body's t + r + f entries and the group sizes t, r, f in groups.
  static void setUpBodyData(MBS_Body* body, MBS_BodyCommons** bodyCommons, unsigned* bodyIndex,
                            MBM_DenseStandAloneVector* work, unsigned* groups);
  /// out.body += C_q^T lambda_c for one body's piece: a one-row piece laid out like the body
  /// straight into out, any other in the body's work vector of t + r + f entries, whose groups
  /// t, r, f (sizes groups; no flexible group without modes) it views on the spot. False, with
  /// nothing written, only when that needs a work vector and work is null.
  bool addConstraintForcesOfBody(MBS_General_CqT* CqT, unsigned bodyIndex,
                                 MBM_DenseStandAloneVector* work, const unsigned* groups,
                                 MBS_ModelConstraintDofVector* lambda,
                                 MBS_ModelPhysicalDofVector* out);
  /// out.body += C_q^T lambda_0 of a one-row piece straight into out; false (nothing
  /// written) unless the piece's groups are plain columns laid out like the body.
  static bool addSingleEquationForces(const MBS_General_CqT* CqT, double lambda0,
                                      MBM_DenseVector* outBody);
  /// The constraint's rows of c set to zero; null (nothing written) when c lacks them.
  MBM_DenseVector* clearedRows(MBS_ModelConstraintDofVector* c) const;
  /// outRows += D_t^T qd_t + D_r^T qd_r + D_f^T qd_f after D.update(0, q, qd, qdd).
  void addCqdTMultQdOfBody(MBS_General_CqT* CqTdT, unsigned bodyIndex,
                           MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* qdd, MBM_DenseVector* outRows);

 private:
  // the values of location, orientation, localLocation and localOrientation, which the
  // constraints made from one block share
  struct FrameTerms {
    double values[24];
  };
  std::shared_ptr<FrameTerms> frame;
  // true when the constraint takes over sameBlock's frame and bodies
  static bool takesOver(const IO_DataModelBlock* block, const MBS_ExtConstraint* sameBlock) {
    return block != nullptr && sameBlock != nullptr && sameBlock->errorString.empty();
  }
};

inline void MBS_ExtConstraint::addRowForces(const double* const* values, const unsigned* rows,
                                            double lambda0, double* o) {
  for (unsigned k = 0; k < 3; ++k) {
    const double* b = values[k];
    if (b != nullptr) {
      if (rows[k] == 3) {
        // the translations, unrolled
        o[0] += b[0] * lambda0;
        o[1] += b[1] * lambda0;
        o[2] += b[2] * lambda0;
      } else if (rows[k] == 4) {
        // the Euler parameters, unrolled
        o[0] += b[0] * lambda0;
        o[1] += b[1] * lambda0;
        o[2] += b[2] * lambda0;
        o[3] += b[3] * lambda0;
      } else {
        for (unsigned i = 0; i < rows[k]; ++i) o[i] += b[i] * lambda0;
      }
    }
    o += rows[k];
  }
}
