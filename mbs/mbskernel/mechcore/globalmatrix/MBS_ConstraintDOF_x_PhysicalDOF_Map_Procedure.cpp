/*
 * Prepares the piece lists and offsets from which a constraint x physical cell is placed, taking
 * the pieces in their C_q^T form. The shorter constructor delegates to the longer one without a
 * donor procedure. The longer one settles the kind first, then either copies the lists of a
 * matching physical x constraint procedure or has that class's static functions build them.
 */
#include "MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure.h"

#include "MBS_InternalModel.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure.h"

MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
    unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
    MBS_InternalModel* model)
    : MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(rowOffset, colOffset, kind, scalingAddress,
                                                    model, nullptr) {}

MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
    unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
    MBS_InternalModel* model, const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* sameRate)
    : MBS_ConstraintCell_Map_Procedure(rowOffset, colOffset, kind, scalingAddress, model, true) {
  // Combined with what the base constructor left in valid, so a refusal there stands even when the
  // kind fits.
  valid = valid && (kind == MBS_Kind_Cq || kind == MBS_Kind_CqdT);
  if (!valid) return;
  // The donor must hold pieces of the same rate: MBS_Kind_CqdT needs MBS_Kind_CqTdT, and
  // MBS_Kind_Cq, the only other kind that gets here, needs MBS_Kind_CqT.
  const unsigned sameKind = kind == MBS_Kind_CqdT ? MBS_Kind_CqTdT : MBS_Kind_CqT;
  if (sameRate == nullptr || !sameRate->valid || sameRate->model != model ||
      sameRate->kind != sameKind) {
    valid = MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::gatherPieces(
        model, kind == MBS_Kind_CqdT, innerPieces, externalPieces, externalPieceBodies,
        externalPieceConstraints, &innerBlocks, &externalBlocks);
    MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::computeOffsets(model, bodyOffsets, innerOffsets,
                                                                  externalOffsets);
    return;
  }
  // the lists that gathering would give: a valid procedure of the same rate gathered them
  innerPieces = sameRate->innerPieces;
  externalPieces = sameRate->externalPieces;
  externalPieceBodies = sameRate->externalPieceBodies;
  externalPieceConstraints = sameRate->externalPieceConstraints;
  // The offsets belong to the order of the copied lists, so both must come from the same donor.
  bodyOffsets = sameRate->bodyOffsets;
  innerOffsets = sameRate->innerOffsets;
  externalOffsets = sameRate->externalOffsets;
  innerBlocks = sameRate->innerBlocks;
  externalBlocks = sameRate->externalBlocks;
}
