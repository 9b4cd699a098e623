#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_GeneralBlockStorage.h"
#include "MBS_BlockList.h"
#include "MBS_KinematicsScratch.h"

class MBS_ModelPhysicalDofVector;

/// C_q^T of m constraint equations for one body: blocks of the body's translational,
/// rotational and flexible rows against the m equations; a null block stands for zeros.
/// The same piece serves as C_q^T (physical rows x constraint columns) and, read transposed,
/// as C_q. The piece owns its blocks; those its constructor makes share one allocation (or the
/// room of a derived piece).
class MBS_General_CqT {
 public:
  /// bit of the block of kind k in a set of kinds
  static constexpr unsigned kindBit(unsigned k) { return 1u << k; }
  static constexpr unsigned allKinds = 0x7;

  /// A zero-filled rows x nEquations general block for every non-zero row count whose kind is
  /// in kinds; an allocation failure stops the creation and sets allocationFailed. The blocks
  /// are made in room (roomBytes, of a derived piece's MBM_GeneralBlockRoom) when they fit
  /// there; with values set, their values lie there one block after the other (t, r, f), as
  /// placeBlocks puts them, kept alive by the caller.
  MBS_General_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex, unsigned nEquations,
                  unsigned kinds = allKinds, void* room = nullptr, std::size_t roomBytes = 0,
                  double* values = nullptr);
  MBS_General_CqT(const MBS_General_CqT&) = delete;
  MBS_General_CqT& operator=(const MBS_General_CqT&) = delete;

  virtual ~MBS_General_CqT();
  virtual std::string getClassName() const { return "MBS_General_CqT"; }
  /// Fills the blocks for the state; nothing in the base.
  virtual void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd);

  /// Deletes block kind (0 t, 1 r, 2 f); the stored row counts stay.
  void deleteBlock(unsigned kind);
  /// Puts the present general blocks, in the order t, r, f, on consecutive parts of storage
  /// (capacity doubles, kept alive by the caller), their values moved and the block objects
  /// kept; false and nothing changed when they need more or a block is of a structured kind.
  bool placeBlocks(double* storage, unsigned capacity);

  /// Appends the one-based (row, column) pairs of C_q^T placed at physicalRowStart and
  /// constraintColStart (both zero-based): each non-diagonal block column by column, a
  /// diagonal block by its diagonal. Absent blocks and null pieces list nothing.
  static void appendTransposedPattern(const MBS_General_CqT* piece, std::vector<unsigned>& rows,
                                      std::vector<unsigned>& cols, unsigned physicalRowStart,
                                      unsigned constraintColStart);
  /// The same for C_q placed at constraintRowStart and physicalColStart: block entry (i, j)
  /// at (constraintRowStart + 1 + j, physicalColStart + 1 + subOffset + i).
  static void appendNonTransposedPattern(const MBS_General_CqT* piece, std::vector<unsigned>& rows,
                                         std::vector<unsigned>& cols, unsigned constraintRowStart,
                                         unsigned physicalColStart);

  /// Zero-based offset of block kind inside the body's coordinates: 0, t, t + r.
  unsigned subOffset(unsigned kind) const;

  /// blocks[k]: rows of group k (t, r, f) x numEquations; null for zeros
  MBM_DenseStandAloneMatrix* blocks[3];
  /// the same three pointers
  const MBS_BlockList<3> blockList{blocks};
  /// row counts of the groups (t, r, f) as constructed
  unsigned rowsOfKind[3];
  unsigned numEquations;
  /// set when a block allocation failed
  bool allocationFailed = false;
  /// true when the owning constraint writes the blocks whenever it forms its rows at q, so
  /// that an evaluation that forms the rows first needs no update of the piece
  bool formedWithRows = false;
  /// the text of a failed block allocation; empty without one
  std::string errorText() const;

 private:
  MBM_GeneralBlockStorage blockStorage;
};
