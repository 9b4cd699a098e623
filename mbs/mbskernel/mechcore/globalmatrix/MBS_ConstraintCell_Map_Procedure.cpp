/*
 * Places constraint Jacobian pieces in one cell of a sparse matrix, in three stages. The pattern
 * methods list or count the positions, initMappers then looks them up in the finished matrix and
 * records the writes, and mapIntoSparseMatrix replays those writes with the current scaling value.
 * All stages walk the same piece lists and add the same body and constraint offsets, so those must
 * not change in between.
 */
#include "MBS_ConstraintCell_Map_Procedure.h"

#include "MBM_SparseMat_CSR3.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"

// A null model gives zero counts and an invalid cell instead of a dereference. numOfColsInner is
// copied from the member numOfRowsInner, which must therefore stay declared before it.
MBS_ConstraintCell_Map_Procedure::MBS_ConstraintCell_Map_Procedure(unsigned rowOffset,
                                                                   unsigned colOffset,
                                                                   unsigned kind,
                                                                   double* scalingAddress,
                                                                   MBS_InternalModel* model,
                                                                   bool asCq)
    : rowOffset(rowOffset),
      colOffset(colOffset),
      kind(kind),
      scalingAddress(scalingAddress),
      model(model),
      numOfRowsInner(model ? model->getNumOfBodies() : 0),
      numOfColsInner(numOfRowsInner),
      numOfExternalConstraints(model ? model->getNumOfExternalConstraints() : 0),
      valid(model != nullptr && scalingAddress != nullptr),
      asCq(asCq) {}

MBS_ConstraintCell_Map_Procedure::~MBS_ConstraintCell_Map_Procedure() {}

bool MBS_ConstraintCell_Map_Procedure::blocksGathered() const {
  // After the release the block lists are empty and the sizes differ, so callers derive the blocks
  // from the pieces again. With no pieces at all it stays true, which is harmless as there is
  // nothing to walk.
  return innerBlocks.size() == innerPieces.size() && externalBlocks.size() == externalPieces.size();
}

void MBS_ConstraintCell_Map_Procedure::appendPattern(MBS_PatternRows& pattern) const {
  if (!valid) return;
  // the blocks as gathered, or as they are once the gathered ones were released
  const bool gathered = blocksGathered();
  for (std::size_t j = 0; j < innerPieces.size(); ++j) {
    if (innerPieces[j] == nullptr) continue;
    MBS_appendCqTPattern(gathered ? innerBlocks[j] : MBS_blocksOfCqT(*innerPieces[j]), pattern,
                         physicalOffset() + bodyOffsets[j], constraintOffset() + innerOffsets[j],
                         asCq);
  }
  // External lists hold present pieces only, hence no null check. A piece of constraint 2 on body
  // 5 uses bodyOffsets[5] and externalOffsets[2].
  for (std::size_t p = 0; p < externalPieces.size(); ++p)
    MBS_appendCqTPattern(gathered ? externalBlocks[p] : MBS_blocksOfCqT(*externalPieces[p]),
                         pattern, physicalOffset() + bodyOffsets[externalPieceBodies[p]],
                         constraintOffset() + externalOffsets[externalPieceConstraints[p]], asCq);
}

// Skips the same null inner pieces as appendPattern, so that both agree on the count.
std::size_t MBS_ConstraintCell_Map_Procedure::patternSize() const {
  if (!valid) return 0;
  const bool gathered = blocksGathered();
  std::size_t count = 0;
  for (std::size_t j = 0; j < innerPieces.size(); ++j)
    if (innerPieces[j] != nullptr)
      count += MBS_entriesOfCqT(gathered ? innerBlocks[j] : MBS_blocksOfCqT(*innerPieces[j]));
  for (std::size_t p = 0; p < externalPieces.size(); ++p)
    count += MBS_entriesOfCqT(gathered ? externalBlocks[p] : MBS_blocksOfCqT(*externalPieces[p]));
  return count;
}

bool MBS_ConstraintCell_Map_Procedure::initMappers(MBM_SparseMat_CSR3* matrix) {
  if (!valid) return false;
  bool complete = true;
  // Starting from empty lists keeps a repeated call from recording each write twice.
  transfers = MBS_MapTransfers();
  const bool gathered = blocksGathered();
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
    // A missing position marks the result as incomplete, but the walk goes on with the remaining
    // pieces.
    if (!transfers.appendCqT(gathered ? innerBlocks[j] : MBS_blocksOfCqT(*innerPieces[j]), *matrix,
                             physicalOffset() + bodyOffsets[j],
                             constraintOffset() + innerOffsets[j], asCq))
      complete = false;
  }
  for (std::size_t p = 0; matrix != nullptr && p < externalPieces.size(); ++p)
    if (!transfers.appendCqT(gathered ? externalBlocks[p] : MBS_blocksOfCqT(*externalPieces[p]),
                             *matrix, physicalOffset() + bodyOffsets[externalPieceBodies[p]],
                             constraintOffset() + externalOffsets[externalPieceConstraints[p]],
                             asCq))
      complete = false;
  // Swapping with a temporary gives the memory back, which clear() would not guarantee. This must
  // follow both loops, as they still read the gathered blocks.
  std::vector<MBS_CqTBlocks>().swap(innerBlocks);
  std::vector<MBS_CqTBlocks>().swap(externalBlocks);
  transfers.shrink();
  return complete;
}

void MBS_ConstraintCell_Map_Procedure::mapIntoSparseMatrix() {
  if (!valid) return;
  // The scale is read through its address on each call, so a changed value needs no new mappers.
  transfers.map(*scalingAddress);
}
