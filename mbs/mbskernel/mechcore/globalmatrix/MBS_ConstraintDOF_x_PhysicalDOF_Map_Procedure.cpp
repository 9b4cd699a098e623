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
    : MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(rowOffset, colOffset, kind, scalingAddress,
                                                    model, nullptr) {}

MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
    unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
    MBS_InternalModel* model, const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* sameRate)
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
  bodyOffsets = sameRate->bodyOffsets;
  innerOffsets = sameRate->innerOffsets;
  externalOffsets = sameRate->externalOffsets;
  innerBlocks = sameRate->innerBlocks;
  externalBlocks = sameRate->externalBlocks;
}

MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::~MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure() {}

void MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::appendPattern(std::vector<int>& rows,
                                                                  std::vector<int>& cols) const {
  if (!valid) return;
  // the blocks as gathered, or as they are once the gathered ones were released; C_q lists
  // the pairs of C_q^T, each read the other way round
  const bool gathered =
      innerBlocks.size() == innerPieces.size() && externalBlocks.size() == externalPieces.size();
  for (std::size_t j = 0; j < innerPieces.size(); ++j) {
    if (innerPieces[j] == nullptr) continue;
    MBS_appendCqTPattern(gathered ? innerBlocks[j] : MBS_blocksOfCqT(*innerPieces[j]), cols, rows,
                         colOffset + bodyOffsets[j], rowOffset + innerOffsets[j]);
  }
  for (std::size_t p = 0; p < externalPieces.size(); ++p)
    MBS_appendCqTPattern(gathered ? externalBlocks[p] : MBS_blocksOfCqT(*externalPieces[p]), cols,
                         rows, colOffset + bodyOffsets[externalPieceBodies[p]],
                         rowOffset + externalOffsets[externalPieceConstraints[p]]);
}

std::size_t MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::patternSize() const {
  if (!valid) return 0;
  const bool gathered =
      innerBlocks.size() == innerPieces.size() && externalBlocks.size() == externalPieces.size();
  std::size_t count = 0;
  for (std::size_t j = 0; j < innerPieces.size(); ++j)
    if (innerPieces[j] != nullptr)
      count += MBS_entriesOfCqT(gathered ? innerBlocks[j] : MBS_blocksOfCqT(*innerPieces[j]));
  for (std::size_t p = 0; p < externalPieces.size(); ++p)
    count += MBS_entriesOfCqT(gathered ? externalBlocks[p] : MBS_blocksOfCqT(*externalPieces[p]));
  return count;
}

bool MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::initMappers(MBM_SparseMat_CSR3* matrix) {
  if (!valid) return false;
  bool complete = true;
  transfers = MBS_MapTransfers();
  const bool gathered =
      innerBlocks.size() == innerPieces.size() && externalBlocks.size() == externalPieces.size();
  if (gathered) {
    // the lists sized once
    std::size_t entries = 0;
    for (const MBS_CqTBlocks& blocks : innerBlocks) entries += MBS_entriesOfCqT(blocks);
    for (const MBS_CqTBlocks& blocks : externalBlocks) entries += MBS_entriesOfCqT(blocks);
    transfers.sources.reserve(entries);
    transfers.targets.reserve(entries);
  }
  for (std::size_t j = 0; matrix != nullptr && j < innerPieces.size(); ++j) {
    if (innerPieces[j] == nullptr) continue;
    if (!transfers.appendCqT(gathered ? innerBlocks[j] : MBS_blocksOfCqT(*innerPieces[j]), *matrix,
                             colOffset + bodyOffsets[j], rowOffset + innerOffsets[j], true))
      complete = false;
  }
  for (std::size_t p = 0; matrix != nullptr && p < externalPieces.size(); ++p)
    if (!transfers.appendCqT(gathered ? externalBlocks[p] : MBS_blocksOfCqT(*externalPieces[p]),
                             *matrix, colOffset + bodyOffsets[externalPieceBodies[p]],
                             rowOffset + externalOffsets[externalPieceConstraints[p]], true))
      complete = false;
  std::vector<MBS_CqTBlocks>().swap(innerBlocks);
  std::vector<MBS_CqTBlocks>().swap(externalBlocks);
  transfers.shrink();
  return complete;
}

void MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure::mapIntoSparseMatrix() {
  if (!valid) return;
  transfers.map(*scalingAddress);
}
