#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_ModelDofVector.h"
#include "mechcore_export.h"

class MBS_Model;

/// One value per constraint row of a model (residuals or Lagrange multipliers): first the inner
/// rows, body by body (one normalisation row per body), then the rows of the external
/// constraints in constraint order. A vector without rows has no storage at all; a part of
/// count 0 has a null view.
class MECHCORE_API MBS_ModelConstraintDofVector : public MBS_ModelDofVector {
 public:
  /// Inner counts {1}, external counts {1}.
  MBS_ModelConstraintDofVector();
  /// Counts of the model's bodies and external constraints; keeps the model.
  explicit MBS_ModelConstraintDofVector(MBS_Model* model);
  /// Inner rows per body, rows per external constraint.
  MBS_ModelConstraintDofVector(const std::vector<unsigned>& inner,
                               const std::vector<unsigned>& external);
  /// Same structure, copied values; the model is not copied.
  MBS_ModelConstraintDofVector(const MBS_ModelConstraintDofVector& other);
  /// Copies this vector's number of values from the start of other; the structure stays.
  MBS_ModelConstraintDofVector& operator=(const MBS_ModelConstraintDofVector& other);
  ~MBS_ModelConstraintDofVector() override;

  std::string getClassName() const override { return "MBS_ModelConstraintDofVector"; }
  /// Rebuilds the structure from the model's counts; values and model pointer are not
  /// changed.
  void adaptStructureToModel(MBS_Model* model);
  void adaptStructureToModel(unsigned nBodies, unsigned nConstraints, unsigned* inner,
                             unsigned* external);
  /// I, the inner rows.
  unsigned getNumOfInternalConstraints() const;
  /// E, the external rows.
  unsigned getNumOfExternalConstraints() const;
  /// I + E; 0 for a vector without rows.
  unsigned getNumOfConstraints() const;

  /// all rows, owned; null when there are none
  MBM_DenseStandAloneVector* wholeVector;
  /// the I inner rows at offset 0; null when I = 0
  MBM_DenseSubVector* innerView;
  /// per body: its inner rows, null for none; empty when I = 0
  std::vector<MBM_DenseSubVector*> innerViews;
  /// the E external rows at offset I; null when E = 0
  MBM_DenseSubVector* externalView;
  /// per external constraint: its rows, null for none; empty when E = 0
  std::vector<MBM_DenseSubVector*> externalViews;
  /// set by the constructor from a model; not owned
  MBS_Model* model;
  /// The identifier of the constraint that owns external row r (0-based within the E rows),
  /// from the model; empty without a model or for a row beyond them.
  std::string rowIdentifier(unsigned r) const;

 private:
  // the views above in one array: inner, per body, external, per constraint
  std::vector<MBM_DenseSubVector> viewStore;

  void allocateAllFields(const std::vector<unsigned>& inner, const std::vector<unsigned>& external);
  void destroyAllFieldsAndSetToNULL();
  void countsFromModel(MBS_Model* m, std::vector<unsigned>& inner,
                       std::vector<unsigned>& external) const;
};
