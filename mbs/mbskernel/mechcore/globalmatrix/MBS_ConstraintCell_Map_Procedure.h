#pragma once

#include <cstddef>
#include <vector>

#include "MBS_PieceMapperUtil.h"

class MBM_SparseMat_CSR3;
class MBS_General_CqT;
class MBS_InternalModel;

/// What the two constraint cells of a global model matrix share: the C_q^T pieces of the
/// bodies' inner constraints and of the external constraints (or their time derivatives),
/// placed as C_q^T (physical rows, constraint columns) or transposed as C_q (constraint rows,
/// physical columns). Each piece is mapped on its own with the cell's scaling value; nothing
/// is summed. Pieces belong to their bodies and constraints; the procedure keeps only the
/// writes of their mappers.
class MBS_ConstraintCell_Map_Procedure {
 public:
  MBS_ConstraintCell_Map_Procedure(const MBS_ConstraintCell_Map_Procedure&) = delete;
  MBS_ConstraintCell_Map_Procedure& operator=(const MBS_ConstraintCell_Map_Procedure&) = delete;
  virtual ~MBS_ConstraintCell_Map_Procedure();

  /// One-based (row, column) pairs of every piece as the cell places it; empty positions list
  /// nothing.
  void appendPattern(MBS_PatternRows& pattern) const;
  /// The number of pairs appendPattern lists.
  std::size_t patternSize() const;
  /// A mapper for every present piece. False when a position is missing in matrix.
  bool initMappers(MBM_SparseMat_CSR3* matrix);
  /// Writes s * piece (s * piece^T placed as C_q) of every present piece into the sparse
  /// matrix, s the cell's scaling value: inner pieces row-major, then the external ones.
  void mapIntoSparseMatrix();

  /// first global row and column of the cell, zero-based
  unsigned rowOffset;
  unsigned colOffset;
  unsigned kind;
  /// into the global matrix's scaling list
  double* scalingAddress;
  MBS_InternalModel* model;
  /// number of bodies (twice) and of external constraints
  unsigned numOfRowsInner;
  unsigned numOfColsInner;
  unsigned numOfExternalConstraints;
  /// one per body, null where the body has no inner piece
  std::vector<MBS_General_CqT*> innerPieces;
  /// present external pieces only, by constraint and then body; the other lists parallel
  std::vector<MBS_General_CqT*> externalPieces;
  std::vector<unsigned> externalPieceBodies;
  std::vector<unsigned> externalPieceConstraints;
  /// first physical coordinate of each body, first inner row of each body and first external
  /// row of each constraint, all zero-based and relative to the cell
  std::vector<unsigned> bodyOffsets;
  std::vector<unsigned> innerOffsets;
  std::vector<unsigned> externalOffsets;
  /// the blocks of the pieces as gathered, parallel to innerPieces and externalPieces, for
  /// the pattern and the mappers; released by initMappers
  std::vector<MBS_CqTBlocks> innerBlocks;
  std::vector<MBS_CqTBlocks> externalBlocks;
  /// false when the model's lists do not fit the kind
  bool valid;

  /// the writes of mapIntoSparseMatrix, for a walk that maps another cell of the same pieces too
  const MBS_MapTransfers& mapTransfers() const { return transfers; }
  /// Frees the writes that mapping them as use does not read (MBS_MapTransfers::release);
  /// mapIntoSparseMatrix then needs use alone.
  void releaseTransfers(MBS_MapTransfers::Use use) { transfers.release(use); }

 protected:
  /// Valid when model and scalingAddress are given; asCq places the pieces transposed.
  MBS_ConstraintCell_Map_Procedure(unsigned rowOffset, unsigned colOffset, unsigned kind,
                                   double* scalingAddress, MBS_InternalModel* model, bool asCq);

 private:
  bool asCq;
  // the writes of all mappers, inner then external, made by initMappers
  MBS_MapTransfers transfers;
  // first physical coordinate and first constraint row of the cell
  unsigned physicalOffset() const { return asCq ? colOffset : rowOffset; }
  unsigned constraintOffset() const { return asCq ? rowOffset : colOffset; }
  // the blocks of the pieces as gathered, unless they were released
  bool blocksGathered() const;
};
