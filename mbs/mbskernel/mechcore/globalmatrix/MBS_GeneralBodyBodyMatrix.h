#pragma once

#include <cstddef>
#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_GeneralBlockStorage.h"
#include "MBS_BlockList.h"
#include "MBS_KinematicsScratch.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Dense matrix piece between a row body and a column body. Coordinate groups (kinds):
/// 0 translational, 1 rotational (Euler parameters), 2 flexible (modal). Block (r, c) holds
/// the rows of row group r against the columns of column group c; a null block stands for
/// zeros. The piece owns its blocks; those its constructor makes share one allocation (or the
/// room of a derived piece).
class MBS_GeneralBodyBodyMatrix {
 public:
  /// bit of block (r, c) in a set of blocks
  static constexpr unsigned blockBit(unsigned r, unsigned c) { return 1u << (3 * r + c); }
  static constexpr unsigned allBlocks = 0x1FF;

  /// Creates a zero-filled general block for every pair of non-zero row and column counts
  /// whose bit is in generalBlocks; an allocation failure stops the creation and sets
  /// allocationFailed. A bit of symmetricBlocks whose row and column counts are equal and
  /// non-zero gives a zero-filled MBM_SymmetricDenseMatrix there instead. The blocks are made in
  /// room (roomBytes, of a derived piece's MBM_GeneralBlockRoom) when they fit there.
  MBS_GeneralBodyBodyMatrix(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                            unsigned colsTrans, unsigned colsRot, unsigned colsFlex,
                            unsigned generalBlocks = allBlocks, void* room = nullptr,
                            std::size_t roomBytes = 0, unsigned symmetricBlocks = 0);
  MBS_GeneralBodyBodyMatrix(const MBS_GeneralBodyBodyMatrix&) = delete;
  MBS_GeneralBodyBodyMatrix& operator=(const MBS_GeneralBodyBodyMatrix&) = delete;

  virtual ~MBS_GeneralBodyBodyMatrix();
  virtual std::string getClassName() const { return "MBS_GeneralBodyBodyMatrix"; }
  /// Fills the blocks for the state (t, q, qd, qdd); lambda is read only by constraint-term
  /// pieces. Nothing in the base.
  virtual void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);

  /// Replaces block (rowKind, colKind) by storageClass: "MBM_GeneralDenseMatrix" rows x cols
  /// filled with value; "MBM_SymmetricDenseMatrix" rows x rows filled with value;
  /// "MBM_DiagonalDenseMatrix" rows x rows with value on the diagonal; any other text a
  /// rows x rows skew-symmetric block (value below, -value above, 0 on the diagonal).
  /// The stored group counts do not change. Kinds above 2 are ignored.
  void createBlock(unsigned rowKind, unsigned colKind, const std::string& storageClass,
                   unsigned rows, unsigned cols, double value);
  /// Deletes block (rowKind, colKind), leaving it null in the grid and in blockList.
  void deleteBlock(unsigned rowKind, unsigned colKind);

  /// blocks[r][c]: rows of row group r, columns of column group c; null for zeros
  MBM_DenseStandAloneMatrix* blocks[3][3];
  /// the same nine pointers row-major: position 3r + c (tt, tr, tf, rt, rr, rf, ft, fr, ff)
  const MBS_BlockList<9> blockList{&blocks[0][0]};
  /// row counts of the row groups (t, r, f) and column counts of the column groups
  unsigned rowsOfKind[3];
  unsigned colsOfKind[3];
  /// set when a block allocation failed
  bool allocationFailed = false;
  /// the text of a failed block allocation; empty without one
  std::string errorText() const;
  /// set by a piece whose every block (r, c) its update fills with the transpose of block
  /// (c, r) of this other piece, updated before it; null otherwise. Whoever only sums the
  /// pieces may read the other piece's blocks transposed instead.
  const MBS_GeneralBodyBodyMatrix* transposeOf = nullptr;

 private:
  // the constructor's blocks, each in an allocation of its own, up to the first that fails
  void createBlocksOneByOne(unsigned generalBlocks, unsigned symmetricBlocks);
  // the constructor's block (r, c): 2 symmetric (of symmetricBlocks, equal non-zero counts),
  // 1 general (of generalBlocks, non-zero counts), else 0 none
  unsigned madeKind(unsigned r, unsigned c, unsigned generalBlocks, unsigned symmetricBlocks) const;

  MBM_GeneralBlockStorage blockStorage;
};
