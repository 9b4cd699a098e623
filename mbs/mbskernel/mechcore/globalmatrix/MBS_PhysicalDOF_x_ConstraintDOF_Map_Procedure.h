#pragma once

#include <string>
#include <vector>

#include "MBS_PieceMapperUtil.h"

class MBM_SparseMat_CSR3;
class MBS_GeneralTransposedConstrainedJacobianMapperCSR3;
class MBS_General_CqT;
class MBS_InternalModel;
class MBS_Math;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Serves one physical x constraint cell of a global model matrix: kind 201 places the C_q^T
/// pieces of the bodies' inner constraints and of the external constraints, kind 202 their
/// time derivatives. Each piece is mapped on its own with the cell's scaling value; nothing is
/// summed. Pieces belong to their bodies and constraints; the procedure keeps only
/// the writes of their mappers.
class MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure {
 public:
  /// Gathers the pieces of the kind. A constraint whose piece lists are shorter than its
  /// body-index list, that names a body outside the model or one body twice, or a piece whose
  /// blocks do not fit its body and rows, leaves the procedure invalid.
  MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure(unsigned rowOffset, unsigned colOffset,
                                                unsigned kind, double* scalingAddress,
                                                MBS_InternalModel* model);
  MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure(
      const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure&) = delete;
  MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure& operator=(
      const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure&) = delete;

  virtual ~MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure();
  virtual std::string getClassName() const {
    return "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure";
  }

  /// One-based (row, column) pairs of every piece placed as C_q^T; empty positions list
  /// nothing.
  void appendPattern(std::vector<int>& rows, std::vector<int>& cols) const;
  /// The number of pairs appendPattern appends.
  std::size_t patternSize() const;
  /// A mapper for every present piece. False when a position is missing in matrix.
  bool initMappers(MBM_SparseMat_CSR3* matrix);
  /// Writes s * piece of every present piece into the sparse matrix, s the cell's scaling
  /// value: inner pieces row-major, then the external ones.
  void mapIntoSparseMatrix();

  /// out = C_q x over the pieces (Cdot_q x for kind 202), with math's C^T-transposed product:
  /// per body its inner row, per external constraint its rows summed over its bodies. A row
  /// view without any present piece keeps its values.
  void multiplyCq(MBS_Math* math, MBS_ModelPhysicalDofVector* x,
                  MBS_ModelConstraintDofVector* out) const;

  /// The pieces of kind 201 (202 when rate is set) in the lists of a constraint-block
  /// procedure: the inner piece of each body (null where none), and the present external
  /// pieces ordered by constraint and, within one constraint, by body, with their body and
  /// constraint indices. False when the model's lists do not fit (see the constructor). With
  /// innerBlocks and externalBlocks also the blocks of each listed piece, parallel to the
  /// piece lists (nothing present for a null inner piece).
  static bool gatherPieces(MBS_InternalModel* model, bool rate,
                           std::vector<MBS_General_CqT*>& innerPieces,
                           std::vector<MBS_General_CqT*>& externalPieces,
                           std::vector<unsigned>& externalPieceBodies,
                           std::vector<unsigned>& externalPieceConstraints,
                           std::vector<MBS_CqTBlocks>* innerBlocks = nullptr,
                           std::vector<MBS_CqTBlocks>* externalBlocks = nullptr);
  /// Zero-based starts inside a cell: physical coordinate of each body, inner row of each body
  /// (after the inner rows of the bodies before it) and external row of each constraint
  /// (after all inner rows and the rows of the constraints before it).
  static void computeOffsets(MBS_InternalModel* model, std::vector<unsigned>& bodyOffsets,
                             std::vector<unsigned>& innerOffsets,
                             std::vector<unsigned>& externalOffsets);

  /// first global row (physical) and column (constraint) of the cell, zero-based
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
