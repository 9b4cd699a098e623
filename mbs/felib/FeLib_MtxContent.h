#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FeLib_FeModes.h"
#include "FeLib_FeNodeContainer.h"
#include "FeLib_FeNodeLabel2NodeIndexMapper.h"
#include "FeLib_FeNodeSubset.h"
#include "MBM_GeneralDenseMatrix.h"

// Everything read from one MTX modal file. Filled by one read, then read, copied, or edited at
// its node subset.
class FeLib_MtxContent : public FeLib_Item {
 public:
  /// Empty: no stiffness, no modes, nine empty invariant slots, an empty container (room for
  /// 1000 nodes) with an empty unnamed subset, no label mapper.
  FeLib_MtxContent();
  /// Deep copy; the subset is rebuilt over the copied nodes by label.
  FeLib_MtxContent(const FeLib_MtxContent& source);
  FeLib_MtxContent& operator=(const FeLib_MtxContent&) = delete;

  std::string getClassName() const override { return "FeLib_MtxContent"; }

  /// Builds the modes over the node container from the mode table S (one row per mode, the
  /// frequency in column 0), the translational and rotational shapes T and R (3 rows, column
  /// node*M + mode) and the mode numbers. The shape matrix is installed only when the sizes fit
  /// the nodes and the mode numbers; the frequencies always.
  void buildModeShapes(const MBM_GeneralDenseMatrix& S, const MBM_GeneralDenseMatrix& T,
                       const MBM_GeneralDenseMatrix& R, const std::vector<int32_t>& modeNumbers);

  /// generalised stiffness of the modes (block GENSTIFF)
  std::unique_ptr<MBM_GeneralDenseMatrix> stiffness;
  /// the selected nodes in file order
  std::unique_ptr<FeLib_FeNodeContainer> nodeContainer;
  std::unique_ptr<FeLib_FeModes> modes;
  /// slot k-1 holds modal invariant k (blocks INVAR1 to INVAR9)
  std::array<std::unique_ptr<MBM_GeneralDenseMatrix>, 9> invariants;
  /// entry (0, 0) of invariant 1
  double mass = 0.0;
  /// row 0 of invariant 2 when it has three columns
  double firstMassMoment[3] = {0.0, 0.0, 0.0};
  /// mass, length, time, force
  std::vector<std::string> unitNames;
  std::unique_ptr<FeLib_FeNodeSubset> nodeSubset;
  std::unique_ptr<FeLib_FeNodeLabel2NodeIndexMapper> nodeLabelMapper;
};
