#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_ModelDofVector.h"
#include "mechcore_export.h"

class MBS_Model;

/// One value per physical coordinate of a model: bodies in index order, each with its
/// translations (3), Euler parameters e0..e3 (4) and modal coordinates (n). All values live in
/// wholeVector; the per-body views are windows into it. A part of count 0 has a null view.
class MECHCORE_API MBS_ModelPhysicalDofVector : public MBS_ModelDofVector {
 public:
  /// One body with counts (3, 4, 0).
  MBS_ModelPhysicalDofVector();
  /// Counts of every body of the model.
  explicit MBS_ModelPhysicalDofVector(MBS_Model* model);
  /// One entry per body in each list; the translational list gives the body count.
  MBS_ModelPhysicalDofVector(const std::vector<unsigned>& trans, const std::vector<unsigned>& rot,
                             const std::vector<unsigned>& flex);
  /// Same structure, copied values.
  MBS_ModelPhysicalDofVector(const MBS_ModelPhysicalDofVector& other);
  /// Copies this vector's number of values from the start of other; the structure stays.
  MBS_ModelPhysicalDofVector& operator=(const MBS_ModelPhysicalDofVector& other);
  ~MBS_ModelPhysicalDofVector() override;

  std::string getClassName() const override { return "MBS_ModelPhysicalDofVector"; }
  /// Rebuilds the structure from the model's counts; values are not kept.
  void adaptStructureToModel(MBS_Model* model);
  /// The same from nBodies entries of each array; the two middle counts are not used.
  void adaptStructureToModel(unsigned nBodies, unsigned, unsigned, unsigned* trans, unsigned* rot,
                             unsigned* flex);
  /// Length of the whole vector.
  unsigned getNumOfDof() const;

  /// all values, owned; length sum over bodies of (t + r + f)
  MBM_DenseStandAloneVector* wholeVector;
  /// per body: its t + r + f values
  std::vector<MBM_DenseSubVector*> bodyViews;
  /// per body: translations (t), Euler parameters (r), modal coordinates (f); null when 0
  std::vector<MBM_DenseSubVector*> translationalViews;
  std::vector<MBM_DenseSubVector*> rotationalViews;
  std::vector<MBM_DenseSubVector*> flexibleViews;

 private:
  // the views of the lists above, body by body (body, t, r, f), in one array
  std::vector<MBM_DenseSubVector> viewStore;

  void allocateAllFields(const std::vector<unsigned>& trans, const std::vector<unsigned>& rot,
                         const std::vector<unsigned>& flex);
  void destroyAllFieldsAndSetToNULL();
  void countsFromModel(MBS_Model* model, std::vector<unsigned>& trans, std::vector<unsigned>& rot,
                       std::vector<unsigned>& flex) const;
};
