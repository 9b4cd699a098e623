#pragma once

#include <string>
#include <vector>

#include "MBS_PieceMapperUtil.h"

class MBM_SparseMat_CSR3;
class MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3;
class MBS_General_CqT;
class MBS_InternalModel;
class MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure;

/// Serves one constraint x physical cell of a global model matrix: kind 301 places the C_q^T
/// pieces of the bodies' inner constraints and of the external constraints transposed, as
/// C_q; kind 302 their time derivatives. Each piece is mapped on its own with the cell's
/// scaling value. Pieces belong to their bodies and constraints; the procedure keeps only
/// the writes of their mappers.
class MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure {
 public:
  /// Gathers the pieces of the kind; a model whose lists do not fit leaves the procedure
  /// invalid (as the physical x constraint procedure).
  MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(unsigned rowOffset, unsigned colOffset,
                                                unsigned kind, double* scalingAddress,
                                                MBS_InternalModel* model);
  /// The same with the pieces and offsets of sameRate, a valid physical x constraint
  /// procedure of the model whose kind has the same rate (201 for 301, 202 for 302), instead
  /// of gathering them again; gathers them when sameRate is null or does not qualify.
  MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
      unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
      MBS_InternalModel* model, const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* sameRate);
  MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
      const MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure&) = delete;
  MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure& operator=(
      const MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure&) = delete;

  virtual ~MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure();
  virtual std::string getClassName() const {
    return "MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure";
  }

  /// One-based (row, column) pairs of every piece placed as C_q; empty positions list nothing.
  void appendPattern(std::vector<int>& rows, std::vector<int>& cols) const;
  /// The number of pairs appendPattern appends.
  std::size_t patternSize() const;
  /// A mapper for every present piece. False when a position is missing in matrix.
  bool initMappers(MBM_SparseMat_CSR3* matrix);
  /// Writes s * piece^T of every present piece into the sparse matrix, s the cell's scaling
  /// value: inner pieces row-major, then the external ones.
  void mapIntoSparseMatrix();

  /// first global row (constraint) and column (physical) of the cell, zero-based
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

 private:
  // the writes of all mappers, inner then external, made by initMappers
  MBS_MapTransfers transfers;
};
