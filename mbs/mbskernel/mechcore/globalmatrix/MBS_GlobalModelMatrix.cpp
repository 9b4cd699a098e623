/*
 * Builds one compressed-row matrix from a list of piece entries and refills its values on request.
 * Construction is a fixed chain: the lists are checked and copied, block offsets are summed,
 * occupied cells get a map procedure, the procedures list their positions to form the pattern, and
 * their mappers are then set up on it. A step that fails ends the chain and leaves the object
 * invalid. Updates first let the physical cells sum their pieces and then write the constraint
 * cells, two at a time where both read the same sources. The procedures hold addresses into the
 * scaling vector, so new factors need no rebuild.
 */
#include "MBS_GlobalModelMatrix.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "MBM_SparseMat_CSR3.h"
#include "MBS_Body.h"
#include "MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure.h"
#include "MBS_ExtConstraint.h"
#include "MBS_InternalModel.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure.h"
#include "MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure.h"
#include "MBS_PieceMapperUtil.h"

namespace {

// 1 physical x physical, 2 physical x constraint, 3 constraint x physical, 0 unknown kind
unsigned blockClassOfKind(unsigned kind) {
  if (kind >= MBS_Kind_MassMatrix && kind <= MBS_Kind_ABar4KinSolver) return 1;
  if (kind == MBS_Kind_CqT || kind == MBS_Kind_CqTdT) return 2;
  if (kind == MBS_Kind_Cq || kind == MBS_Kind_CqdT) return 3;
  return 0;
}

// physical coordinates and constraint rows (inner, then external) of the model's lists
void countDofs(const MBS_InternalModel* model, unsigned* nPhys, unsigned* nConstr) {
  // The totals are kept in 64 bits while they are added up. One above INT_MAX is reported as 0, an
  // extent that isInputValid refuses for any entry that needs it.
  uint64_t physical = 0, constraint = 0;
  for (const MBS_Body* body : model->bodies) {
    physical += body->numTransDof + body->numRotDof + body->numFlexDof;
    constraint += body->numInnerConstraintDof;
  }
  for (const MBS_ExtConstraint* c : model->externalConstraints)
    if (c != nullptr) constraint += c->numOfConstraintEquations;
  *nPhys = physical > INT_MAX ? 0u : static_cast<unsigned>(physical);
  *nConstr = constraint > INT_MAX ? 0u : static_cast<unsigned>(constraint);
}

}  // namespace

MBS_GlobalModelMatrix::MBS_GlobalModelMatrix(MBS_InternalModel* model, unsigned blockRows,
                                             unsigned blockCols, std::vector<unsigned>* kinds,
                                             std::vector<unsigned>* rowBlocks,
                                             std::vector<unsigned>* colBlocks,
                                             std::vector<double>* scalings, bool modifiedHHT)
    : sparseMatrix(nullptr),
      numOfBlockRows(blockRows),
      numOfBlockCols(blockCols),
      numOfEntries(0),
      numOfCellsClass1(0),
      numOfCellsClass2(0),
      numOfCellsClass3(0),
      modifiedHHT(modifiedHHT),
      model(model),
      valid(false) {
  if (model == nullptr || kinds == nullptr || rowBlocks == nullptr || colBlocks == nullptr ||
      scalings == nullptr)
    return;
  if (!checkInputDataAndStoreInMembers(*kinds, *rowBlocks, *colBlocks, *scalings)) return;
  defineGlobalRowAndColOffset();
  // The order of this chain matters: the procedures list the pattern, so they must exist before
  // the matrix, and the mappers are set up on the finished matrix. A false result skips the steps
  // after it.
  valid = constructAllMapProcedures() && createSparseMatrix() && initAllMappers();
  if (valid) return;

  // a model whose lists do not fit: nothing of the partial build is kept
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1) delete p;
  for (MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p : proceduresClass2) delete p;
  for (MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass3) delete p;
  // Emptying the lists and nulling sparseMatrix keeps the destructor from deleting the same
  // objects a second time.
  proceduresClass1.clear();
  proceduresClass2.clear();
  proceduresClass3.clear();
  delete sparseMatrix;
  sparseMatrix = nullptr;
  numOfEntries = 0;
}

MBS_GlobalModelMatrix::~MBS_GlobalModelMatrix() {
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1) delete p;
  for (MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p : proceduresClass2) delete p;
  for (MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass3) delete p;
  delete sparseMatrix;
}

// Makes one pass in which an entry either sets or must confirm the height of its block row, the
// width of its block column and the class of its cell; 0 means not set yet. With nPhys = 7,
// nConstr = 1 and a 2 x 2 grid holding kind 101 at (0,0), 201 at (0,1) and 301 at (1,0), heights
// and widths both become {7, 1}. Cell (1,1) may stay empty, since its row and column have other
// entries.
bool MBS_GlobalModelMatrix::isInputValid(const std::vector<unsigned>& kinds,
                                         const std::vector<unsigned>& rowBlocks,
                                         const std::vector<unsigned>& colBlocks,
                                         const std::vector<double>& scalings, unsigned nPhys,
                                         unsigned nConstr) const {
  const std::size_t n = kinds.size();
  if (n == 0 || rowBlocks.size() != n || colBlocks.size() != n || scalings.size() != n)
    return false;
  // every block row and column needs an entry, which also bounds the grid by the lists
  if (numOfBlockRows == 0 || numOfBlockCols == 0 || numOfBlockRows > n || numOfBlockCols > n)
    return false;
  // The limit is tested on the 64-bit product, so the 32-bit product for cells below cannot
  // overflow.
  if (static_cast<uint64_t>(numOfBlockRows) * numOfBlockCols > maxNumOfCells) return false;

  const unsigned cells = numOfBlockRows * numOfBlockCols;
  std::vector<unsigned> heights(numOfBlockRows, 0), widths(numOfBlockCols, 0);
  std::vector<unsigned> classes(cells, 0), counts(cells, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned br = rowBlocks[i], bc = colBlocks[i];
    const unsigned blockClass = blockClassOfKind(kinds[i]);
    if (br >= numOfBlockRows || bc >= numOfBlockCols || blockClass == 0) return false;
    const unsigned height = blockClass == 3 ? nConstr : nPhys;
    const unsigned width = blockClass == 2 ? nConstr : nPhys;
    // A constraint entry in a model without constraint rows ends here. The test also keeps 0 free
    // as the mark for an extent not yet set.
    if (height == 0 || width == 0) return false;
    if (heights[br] != 0 && heights[br] != height) return false;
    if (widths[bc] != 0 && widths[bc] != width) return false;
    heights[br] = height;
    widths[bc] = width;
    const unsigned c = br * numOfBlockCols + bc;
    if (classes[c] != 0 && classes[c] != blockClass) return false;
    classes[c] = blockClass;
    // a constraint cell maps one piece list on its own
    if (++counts[c] > 1 && blockClass != 1) return false;
  }
  // An extent still at 0 belongs to a block row or column that no entry names. The totals are
  // summed in 64 bits because many blocks of a permitted size can together exceed INT_MAX.
  uint64_t totalRows = 0, totalCols = 0;
  for (unsigned h : heights) {
    if (h == 0) return false;
    totalRows += h;
  }
  for (unsigned w : widths) {
    if (w == 0) return false;
    totalCols += w;
  }
  return totalRows <= INT_MAX && totalCols <= INT_MAX;
}

// Nothing is stored until the checks have passed, so refused input leaves the member lists empty.
bool MBS_GlobalModelMatrix::checkInputDataAndStoreInMembers(std::vector<unsigned> kinds,
                                                            std::vector<unsigned> rowBlocks,
                                                            std::vector<unsigned> colBlocks,
                                                            std::vector<double> scalings) {
  unsigned nPhys = 0, nConstr = 0;
  countDofs(model, &nPhys, &nConstr);
  if (!isInputValid(kinds, rowBlocks, colBlocks, scalings, nPhys, nConstr)) return false;

  const unsigned cells = numOfBlockRows * numOfBlockCols;
  cellClasses.assign(cells, 0);
  // Each list starts as {0}, its count. Entries 0 and 3 falling into one cell leave {2, 0, 3}, so
  // the indices begin at position 1.
  cellEntries.assign(cells, std::vector<unsigned>(1, 0));
  numOfEntries = static_cast<unsigned>(kinds.size());
  for (unsigned i = 0; i < numOfEntries; ++i) {
    this->kinds.push_back(kinds[i]);
    this->rowBlocks.push_back(rowBlocks[i]);
    this->colBlocks.push_back(colBlocks[i]);
    this->scalings.push_back(scalings[i]);
    const unsigned c = rowBlocks[i] * numOfBlockCols + colBlocks[i];
    cellEntries[c][0] += 1;
    cellEntries[c].push_back(i);
    const unsigned blockClass = blockClassOfKind(kinds[i]);
    pieceRows.push_back(blockClass == 3 ? nConstr : nPhys);
    pieceCols.push_back(blockClass == 2 ? nConstr : nPhys);
    blockClasses.push_back(blockClass);
    // the first entry of a cell decides its class
    if (cellClasses[c] == 0) {
      cellClasses[c] = blockClass;
      if (blockClass == 1) ++numOfCellsClass1;
      if (blockClass == 2) ++numOfCellsClass2;
      if (blockClass == 3) ++numOfCellsClass3;
    }
  }
  return true;
}

// Forms running sums of the block extents. Taking the first entry is enough because isInputValid
// has made sure that every block has one and that all entries of a block agree. Block rows of 7
// and 1 give {0, 7, 8}: the second block starts at zero-based row 7, and 8 is the total.
void MBS_GlobalModelMatrix::defineGlobalRowAndColOffset() {
  // the first entry of a block row (column) gives its height (width)
  rowOffsets.assign(1, 0);
  for (unsigned i = 0; i < numOfBlockRows; ++i) {
    unsigned height = 0;
    for (unsigned e = 0; e < numOfEntries; ++e) {
      if (rowBlocks[e] != i) continue;
      height = pieceRows[e];
      break;
    }
    rowOffsets.push_back(rowOffsets.back() + height);
  }
  colOffsets.assign(1, 0);
  for (unsigned j = 0; j < numOfBlockCols; ++j) {
    unsigned width = 0;
    for (unsigned e = 0; e < numOfEntries; ++e) {
      if (colBlocks[e] != j) continue;
      width = pieceCols[e];
      break;
    }
    colOffsets.push_back(colOffsets.back() + width);
  }
}

// Walks the cells in row-major order and fills the next slot in the list of the cell's class; the
// lists were sized from the same cell classes, so the counters stay inside them. An invalid
// procedure does not stop the walk. It is stored too, and the constructor then deletes it with the
// rest.
bool MBS_GlobalModelMatrix::constructAllMapProcedures() {
  proceduresClass1.assign(numOfCellsClass1, nullptr);
  proceduresClass2.assign(numOfCellsClass2, nullptr);
  proceduresClass3.assign(numOfCellsClass3, nullptr);
  unsigned next1 = 0, next2 = 0, next3 = 0;
  bool fits = true;
  for (unsigned c = 0; c < cellClasses.size(); ++c) {
    const unsigned br = c / numOfBlockCols, bc = c % numOfBlockCols;
    const std::vector<unsigned>& entries = cellEntries[c];
    if (cellClasses[c] == 1) {
      std::vector<unsigned> cellKinds;
      std::vector<double*> addresses;
      for (unsigned k = 1; k < entries.size(); ++k) {
        cellKinds.push_back(kinds[entries[k]]);
        // The procedure gets the address of the member's element, which is how a later
        // setScalingValue_i reaches it.
        addresses.push_back(&scalings[entries[k]]);
      }
      MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p =
          new MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure(model, rowOffsets[br], colOffsets[bc],
                                                          cellKinds, addresses, modifiedHHT);
      if (!p->valid) fits = false;
      proceduresClass1[next1++] = p;
    } else if (cellClasses[c] == 2) {
      if (entries[0] == 1) {
        const unsigned e = entries[1];
        proceduresClass2[next2] = new MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure(
            rowOffsets[br], colOffsets[bc], kinds[e], &scalings[e], model);
        if (!proceduresClass2[next2]->valid) fits = false;
      }
      ++next2;
    } else if (cellClasses[c] == 3) {
      if (entries[0] == 1) {
        const unsigned e = entries[1];
        // the pieces of a constraint cell of the same rate, gathered once
        const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* sameRate = nullptr;
        // Takes the first valid procedure of the matching rate: 201 for a 301 cell, 202 for a 302
        // cell. The search sees just the cells already visited, so a C_q cell that precedes its
        // transpose in row-major order is built with null.
        for (const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p : proceduresClass2)
          if (sameRate == nullptr && p != nullptr && p->valid &&
              p->kind == (kinds[e] == MBS_Kind_CqdT ? MBS_Kind_CqTdT : MBS_Kind_CqT))
            sameRate = p;
        proceduresClass3[next3] = new MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure(
            rowOffsets[br], colOffsets[bc], kinds[e], &scalings[e], model, sameRate);
        if (!proceduresClass3[next3]->valid) fits = false;
      }
      ++next3;
    }
  }
  return fits;
}

bool MBS_GlobalModelMatrix::createSparseMatrix() {
  // the one-based (row, column) pairs of the procedures (class 1, then 2, then 3) straight
  // into compressed rows, in two passes: counted by row, then each column at its row's next
  // place; each row's columns sorted after
  const unsigned numRows = rowOffsets.back(), numCols = colOffsets.back();
  // Stored in the member at once, so that the constructor's clean-up also deletes it when a later
  // check here returns false.
  sparseMatrix = new MBM_SparseMat_CSR3(numRows, numCols, {}, {}, {});
  if (sparseMatrix->errorCode != 0) return false;
  MBS_PatternRows pattern;
  pattern.numRows = numRows;
  pattern.numCols = numCols;
  auto listPattern = [this, &pattern]() {
    for (const MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1)
      p->appendPattern(pattern);
    for (const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p : proceduresClass2)
      if (p != nullptr) p->appendPattern(pattern);
    for (const MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass3)
      if (p != nullptr) p->appendPattern(pattern);
  };
  std::vector<int> counts(static_cast<std::size_t>(numRows) + 1, 0);
  pattern.counts = counts.data();
  listPattern();
  std::size_t count = 0;
  for (unsigned i = 1; i <= numRows; ++i) count += static_cast<std::size_t>(counts[i]);
  if (pattern.outside || count > INT_MAX) return false;
  if (!sparseMatrix->reorganizeMatrixFields(static_cast<unsigned>(count))) return false;
  int* rowStart = sparseMatrix->rowStart;
  int* columnIndex = sparseMatrix->columnIndex;
  rowStart[0] = 1;
  // counts[i + 1] belongs to row i. Two rows with 2 and 1 entries have counts {0, 2, 1}, which
  // gives rowStart {1, 3, 4}.
  for (unsigned i = 0; i < numRows; ++i) rowStart[i + 1] = rowStart[i] + counts[i + 1];
  {
    // one-based position of the next entry of each row
    std::copy(rowStart, rowStart + numRows, counts.begin());
    // The count array is reused for write positions. In the example it now begins {1, 3}, the
    // places for the first column of rows 0 and 1.
    pattern.next = counts.data();
    pattern.columnIndex = columnIndex;
    listPattern();
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do. pattern still
  // points into the old array, so listPattern must not be called after this line.
  std::vector<int>().swap(counts);
  std::fill(sparseMatrix->values, sparseMatrix->values + count, 1.0);
  for (unsigned i = 0; i < numRows; ++i) {
    int* first = columnIndex + (rowStart[i] - 1);
    int* last = columnIndex + (rowStart[i + 1] - 1);
    // Rows already in ascending order skip the sort. The search for duplicates below compares
    // neighbours, so it finds them all only in a sorted row.
    if (!std::is_sorted(first, last)) std::sort(first, last);
    // a position listed twice would keep one of its two contributions only
    if (std::adjacent_find(first, last) != last) return false;
  }
  return true;
}

bool MBS_GlobalModelMatrix::initAllMappers() {
  bool complete = true;
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1)
    if (!p->initMappers(sparseMatrix)) complete = false;
  for (MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p : proceduresClass2)
    if (p != nullptr && !p->initMappers(sparseMatrix)) complete = false;
  for (MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass3)
    if (p != nullptr && !p->initMappers(sparseMatrix)) complete = false;
  // Pairing ends by releasing transfer data, so it waits until every mapper has been set up and
  // runs once.
  if (complete) pairConstraintCells();
  return complete;
}

// Gives each class 2 cell the first free class 3 cell of the transposed kind with the same
// sources. A class 3 cell is taken at most once: if one 201 cell meets two matching 301 cells, the
// first is paired and the second is mapped alone. The comparisons must all come before the
// releases at the end, which cut down the transfers being compared.
void MBS_GlobalModelMatrix::pairConstraintCells() {
  pairedConstraintCells.clear();
  pairedClass2.assign(proceduresClass2.size(), false);
  pairedClass3.assign(proceduresClass3.size(), false);
  for (unsigned i = 0; i < proceduresClass2.size(); ++i) {
    const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p = proceduresClass2[i];
    if (p == nullptr) continue;
    // C_q^T (201) with C_q (301), its rate (202) with C_q-dot (302)
    const unsigned transposedKind = p->kind == MBS_Kind_CqT ? MBS_Kind_Cq : MBS_Kind_CqdT;
    for (unsigned j = 0; j < proceduresClass3.size(); ++j) {
      const MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure* q = proceduresClass3[j];
      if (q == nullptr || pairedClass3[j] || q->kind != transposedKind ||
          !MBS_haveSameSources(p->mapTransfers(), q->mapTransfers()))
        continue;
      pairedConstraintCells.emplace_back(i, j);
      pairedClass2[i] = true;
      pairedClass3[j] = true;
      break;
    }
  }
  // each cell keeps only what its maps read
  for (unsigned i = 0; i < proceduresClass2.size(); ++i)
    if (proceduresClass2[i] != nullptr)
      proceduresClass2[i]->releaseTransfers(pairedClass2[i] ? MBS_MapTransfers::firstOfPair
                                                            : MBS_MapTransfers::alone);
  for (unsigned j = 0; j < proceduresClass3.size(); ++j)
    if (proceduresClass3[j] != nullptr)
      proceduresClass3[j]->releaseTransfers(pairedClass3[j] ? MBS_MapTransfers::secondOfPair
                                                            : MBS_MapTransfers::alone);
}

// Writes the pairs first and then, guided by the paired flags, the cells left over, so that no
// cell is mapped twice. The scaling factors of a pair are read through their addresses at this
// moment.
void MBS_GlobalModelMatrix::mapConstraintCells() {
  // the cells own disjoint values: the order of the maps does not change them
  for (const std::pair<unsigned, unsigned>& cells : pairedConstraintCells) {
    const MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure* p = proceduresClass2[cells.first];
    const MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure* q = proceduresClass3[cells.second];
    MBS_mapTransferPair(p->mapTransfers(), *p->scalingAddress, q->mapTransfers(),
                        *q->scalingAddress);
  }
  for (unsigned i = 0; i < proceduresClass2.size(); ++i)
    if (proceduresClass2[i] != nullptr && !pairedClass2[i])
      proceduresClass2[i]->mapIntoSparseMatrix();
  for (unsigned j = 0; j < proceduresClass3.size(); ++j)
    if (proceduresClass3[j] != nullptr && !pairedClass3[j])
      proceduresClass3[j]->mapIntoSparseMatrix();
}

// All class 1 procedures of a matrix are built with the same modifiedHHT flag. On a matrix built
// with it, this method therefore rewrites just the constraint cells, and updateForModifiedHHT does
// the same on one built without it.
void MBS_GlobalModelMatrix::update() {
  if (!valid) return;
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1)
    if (!p->modifiedHHT) p->update(false, nullptr);
  mapConstraintCells();
}

void MBS_GlobalModelMatrix::updateForModifiedHHT(MBM_GeneralDenseMatrix** corrections) {
  if (!valid) return;
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1)
    if (p->modifiedHHT) p->update(true, corrections);
  mapConstraintCells();
}

void MBS_GlobalModelMatrix::updateWithJacobian(
    MBS_Model* owner, double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, bool forModifiedHHT,
    MBM_GeneralDenseMatrix** corrections) {
  // The model is asked for parts only if this matrix is valid and belongs to it. With 0 parts
  // everything is evaluated first and summed afterwards; for an invalid matrix the owner still
  // evaluates, and the update call returns at once.
  const std::size_t parts =
      valid && owner == model ? model->beginJacobianParts(t, q, qd, qdd, lambda) : 0;
  if (parts == 0) {
    owner->updateMatricesForJacobian(t, q, qd, qdd, lambda);
    if (forModifiedHHT)
      updateForModifiedHHT(corrections);
    else
      update();
    return;
  }
  // the cells with a plan sum the targets of each part after it; the others at the end
  std::vector<MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure*> inParts, atEnd;
  // Cells built for the other mode are left out, as in the plain updates. beginParts is asked
  // before any part is formed, because its answer decides whether a cell is summed inside the loop
  // or after it.
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : proceduresClass1) {
    if (p->modifiedHHT != forModifiedHHT) continue;
    if (p->beginParts(forModifiedHHT))
      inParts.push_back(p);
    else
      atEnd.push_back(p);
  }
  MBM_GeneralDenseMatrix** used = forModifiedHHT ? corrections : nullptr;
  // The cells receive the number of parts formed so far, not the index of the latest: after part 0
  // they get 1.
  for (std::size_t k = 0; k < parts; ++k) {
    model->formJacobianPart(k);
    for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : inParts) p->sumFormedParts(k + 1, used);
  }
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : inParts) p->endParts(forModifiedHHT, used);
  // These cells sum their pieces in one go, so they have to wait until the last part is formed.
  // The same holds for the constraint cells.
  for (MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure* p : atEnd) p->update(forModifiedHHT, used);
  mapConstraintCells();
}

bool MBS_GlobalModelMatrix::setScalingValue_i(unsigned index, double value) {
  if (!valid || index >= numOfEntries) return false;
  scalings[index] = value;
  return true;
}

bool MBS_GlobalModelMatrix::setScalingValues(std::vector<double>* values) {
  if (!valid || values == nullptr || values->size() != numOfEntries) return false;
  // in place: the procedures keep the addresses of these values
  std::copy(values->begin(), values->end(), scalings.begin());
  return true;
}
