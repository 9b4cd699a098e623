#pragma once

#include <string>
#include <vector>

#include "MBS_ConstraintCell_Map_Procedure.h"

class MBS_General_CqT;
class MBS_InternalModel;
class MBS_Math;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Serves one physical x constraint cell of a global model matrix: kind 201 places the C_q^T
/// pieces of the bodies' inner constraints and of the external constraints, kind 202 their
/// time derivatives.
class MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure : public MBS_ConstraintCell_Map_Procedure {
 public:
  /// Gathers the pieces of the kind. A constraint whose piece lists are shorter than its
  /// body-index list, that names a body outside the model or one body twice, or a piece whose
  /// blocks do not fit its body and rows, leaves the procedure invalid.
  MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure(unsigned rowOffset, unsigned colOffset,
                                                unsigned kind, double* scalingAddress,
                                                MBS_InternalModel* model);

  virtual std::string getClassName() const {
    return "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure";
  }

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
};
