#include "MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure.h"

#include "MBM_SparseMat_CSR3.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure.h"
#include "MBS_PieceMapperUtil.h"

MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
    unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
    MBS_InternalModel* model)
    : rowOffset(rowOffset),
      colOffset(colOffset),
      kind(kind),
      scalingAddress(scalingAddress),
      model(model),
      numOfRowsInner(model ? model->getNumOfBodies() : 0),
      numOfColsInner(numOfRowsInner),
      numOfExternalConstraints(model ? model->getNumOfExternalConstraints() : 0),
      valid(model != nullptr && scalingAddress != nullptr &&
            (kind == MBS_Kind_Cq || kind == MBS_Kind_CqdT)) {
  if (!valid) return;
  // the same pieces as the physical x constraint cells, placed transposed
  valid = MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::gatherPieces(
      model, kind == MBS_Kind_CqdT, innerPieces, externalPieces, externalPieceBodies,
      externalPieceConstraints);
  MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::computeOffsets(model, bodyOffsets, innerOffsets,
                                                                externalOffsets);
}

MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::~MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure() {}

void MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::appendPattern(std::vector<int>& rows,
                                                                  std::vector<int>& cols) const {
  if (!valid) return;
  std::vector<unsigned> r, c;
  for (std::size_t j = 0; j < innerPieces.size(); ++j)
    MBS_General_CqT::appendNonTransposedPattern(innerPieces[j], r, c, rowOffset + innerOffsets[j],
                                                colOffset + bodyOffsets[j]);
  for (std::size_t p = 0; p < externalPieces.size(); ++p)
    MBS_General_CqT::appendNonTransposedPattern(
        externalPieces[p], r, c, rowOffset + externalOffsets[externalPieceConstraints[p]],
        colOffset + bodyOffsets[externalPieceBodies[p]]);
  rows.insert(rows.end(), r.begin(), r.end());
  cols.insert(cols.end(), c.begin(), c.end());
}

bool MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::initMappers(MBM_SparseMat_CSR3* matrix) {
  if (!valid) return false;
  bool complete = true;
  transfers = MBS_MapTransfers();
  for (std::size_t j = 0; j < innerPieces.size(); ++j)
    if (!transfers.appendCqT(innerPieces[j], matrix, colOffset + bodyOffsets[j],
                             rowOffset + innerOffsets[j], true))
      complete = false;
  for (std::size_t p = 0; p < externalPieces.size(); ++p)
    if (!transfers.appendCqT(externalPieces[p], matrix,
                             colOffset + bodyOffsets[externalPieceBodies[p]],
                             rowOffset + externalOffsets[externalPieceConstraints[p]], true))
      complete = false;
  transfers.shrink();
  return complete;
}

void MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::mapIntoSparseMatrix() {
  if (!valid) return;
  transfers.map(*scalingAddress);
}
