// Model-related sparse matrices: validated requests, sizes and values.
#include <algorithm>
#include <vector>

#include "MBM_SparseMat_CSR3.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_Model.h"
#include "ModelRegistry.h"
#include "SIM_SimulationObject.h"
#include "modelapi.h"

namespace {

// 1: physical x physical, 2: physical x constraint, 3: constraint x physical, 0: unknown kind
int blockClassOf(int kind) {
  // requestError uses 0 both for an unknown kind and for an unused cell, so a new kind needs a
  // nonzero class here before a request with it can pass.
  if (kind >= 101 && kind <= 111) return 1;
  if (kind == 201 || kind == 202) return 2;
  if (kind == 301 || kind == 302) return 3;
  return 0;
}

// The reason a request is refused; empty when it is acceptable. Every block row and column
// must be used, each cell by entries of one class, each block row (column) by cells of the
// same extent.
std::string requestError(unsigned numRows, unsigned numCols, unsigned numEntries, const int* kinds,
                         const int* rows, const int* cols) {
  // The reasons are sentence fragments without a final stop, because createModelRelatedMatrix puts
  // them between its own prefix and an exclamation mark.
  if (numRows == 0 || numCols == 0) return "the block grid is empty";
  if (numEntries == 0) return "it has no entries";
  // every block row and column needs an entry
  if (numRows > numEntries || numCols > numEntries) return "a block row or column has no entry";
  // 0: not yet used; 1 physical, 2 constraint
  std::vector<int> rowExtent(numRows, 0), colExtent(numCols, 0);
  // One class per cell, stored row by row. The grid's sides are already known not to exceed the
  // number of entries, so an oversized grid is refused before memory is taken for it.
  std::vector<int> cellClass(static_cast<std::size_t>(numRows) * numCols, 0);
  for (unsigned i = 0; i < numEntries; ++i) {
    const int blockClass = blockClassOf(kinds[i]);
    if (blockClass == 0)
      return "entry " + std::to_string(i) + " has the unknown kind " + std::to_string(kinds[i]);
    // This test must come before the lookups below, which use both numbers as vector indices.
    if (rows[i] < 0 || static_cast<unsigned>(rows[i]) >= numRows || cols[i] < 0 ||
        static_cast<unsigned>(cols[i]) >= numCols)
      return "entry " + std::to_string(i) + " lies outside the block grid";
    // In a grid of 2 x 3 blocks, cell (1, 2) is element 1 * 3 + 2 = 5.
    int& cell = cellClass[static_cast<std::size_t>(rows[i]) * numCols + cols[i]];
    // Several entries may share a cell if their class agrees: kinds 101 and 105 can both go to (0,
    // 0), but 201 after 101 is refused there.
    if (cell != 0 && cell != blockClass)
      return "entry " + std::to_string(i) + " mixes block classes in one cell";
    cell = blockClass;
    // Only class 3 has constraint rows and only class 2 constraint columns; kind 201 therefore
    // gives row extent 1 and column extent 2.
    const int rowKind = blockClass == 3 ? 2 : 1;
    const int colKind = blockClass == 2 ? 2 : 1;
    int& rowSeen = rowExtent[static_cast<std::size_t>(rows[i])];
    int& colSeen = colExtent[static_cast<std::size_t>(cols[i])];
    // Take 101 at (0, 0), 201 at (0, 1) and 301 at (1, 0): row 1 and column 1 now have constraint
    // extent. A further 101 at (1, 1) is refused, while leaving that cell empty is accepted.
    if ((rowSeen != 0 && rowSeen != rowKind) || (colSeen != 0 && colSeen != colKind))
      return "entry " + std::to_string(i) + " does not fit the extent of its block row or column";
    rowSeen = rowKind;
    colSeen = colKind;
  }
  // The count test at the top is necessary but not sufficient: three entries all in row 0 of a
  // two-row grid pass it and are caught here.
  if (std::find(rowExtent.begin(), rowExtent.end(), 0) != rowExtent.end() ||
      std::find(colExtent.begin(), colExtent.end(), 0) != colExtent.end())
    return "a block row or column has no entry";
  return std::string();
}

}  // namespace

extern "C" {

MODELAPI_API void createModelRelatedMatrix(unsigned* nBlockRows, unsigned* nBlockCols,
                                           unsigned* nEntries, int* kinds, int* blockRows,
                                           int* blockCols, double* scalings, int* matrixIndex) {
  if (matrixIndex == nullptr) return;
  *matrixIndex = -1;
  // Missing arguments or a missing model leave the index at -1 without a text; only a refused
  // request adds a warning.
  if (nBlockRows == nullptr || nBlockCols == nullptr || nEntries == nullptr || kinds == nullptr ||
      blockRows == nullptr || blockCols == nullptr || scalings == nullptr)
    return;
  ModelRegistry& registry = modelRegistry();
  ModelRegistry::Model* entry = registry.activeModel();
  MBS_Model* model = entry != nullptr ? entry->simulationObject->getModel() : nullptr;
  if (model == nullptr) return;
  std::string error =
      requestError(*nBlockRows, *nBlockCols, *nEntries, kinds, blockRows, blockCols);
  MBS_GlobalModelMatrix* matrix = nullptr;
  if (error.empty()) {
    // The conversion to unsigned keeps every value, since requestError has already refused
    // negative block indices and unknown kinds.
    std::vector<unsigned> kindList(kinds, kinds + *nEntries);
    std::vector<unsigned> rowList(blockRows, blockRows + *nEntries);
    std::vector<unsigned> colList(blockCols, blockCols + *nEntries);
    std::vector<double> scalingList(scalings, scalings + *nEntries);
    matrix = model->createModelRelatedMatrix(*nBlockRows, *nBlockCols, &kindList, &rowList,
                                             &colList, &scalingList, false);
    if (matrix == nullptr) error = "the model cannot assemble it";
  }
  if (matrix == nullptr) {
    entry->simulationObject->appendWarningString(
        "WARNING: The model-related matrix is refused: " + error + "!\n");
    return;
  }
  // The registry takes ownership here. The recorded slot ties the matrix to its model, and the
  // index is a valid slot because activeModel has just returned a model for it.
  registry.modelMatrices.push_back(
      ModelRegistry::Matrix{std::unique_ptr<MBS_GlobalModelMatrix>(matrix),
                            static_cast<std::size_t>(registry.activeModelIndex)});
  *matrixIndex = static_cast<int>(registry.modelMatrices.size() - 1);
}

MODELAPI_API void getDimOfModelRelatedMatrix(int* matrixIndex, int* rows, int* cols, int* nnz) {
  // Each output given is zeroed first, so every early return leaves zeros behind. The sizes
  // themselves are written only when all three pointers are present.
  int* outputs[] = {rows, cols, nnz};
  for (int* output : outputs)
    if (output != nullptr) *output = 0;
  MBS_GlobalModelMatrix* matrix = modelRegistry().matrixAt(matrixIndex);
  const MBM_SparseMat_CSR3* sparse =
      matrix != nullptr ? matrix->getPointerToSparseJacobian() : nullptr;
  if (sparse == nullptr || rows == nullptr || cols == nullptr || nnz == nullptr) return;
  *rows = static_cast<int>(sparse->numRows);
  *cols = static_cast<int>(sparse->numCols);
  *nnz = static_cast<int>(sparse->nnz);
}

MODELAPI_API void getModelRelatedMatrix(int* matrixIndex, int* rowPtr, int* colIdx,
                                        double* values) {
  MBS_GlobalModelMatrix* matrix = modelRegistry().matrixAt(matrixIndex);
  // The array lengths are not passed in, so the caller must have sized them from
  // getDimOfModelRelatedMatrix: rows + 1, nnz and nnz.
  if (matrix == nullptr || rowPtr == nullptr || colIdx == nullptr || values == nullptr) return;
  // The values are brought up to the model's last evaluated state before the sparse form is read;
  // without this call they could belong to an earlier one.
  matrix->update();
  const MBM_SparseMat_CSR3* sparse = matrix->getPointerToSparseJacobian();
  if (sparse == nullptr) return;
  // without stored entries every row pointer is 1
  if (sparse->rowStart != nullptr)
    std::copy(sparse->rowStart, sparse->rowStart + sparse->numRows + 1, rowPtr);
  else
    std::fill(rowPtr, rowPtr + sparse->numRows + 1, 1);
  // An empty matrix still gets its row pointers, for two rows 1, 1, 1, while colIdx and values
  // stay untouched.
  if (sparse->nnz == 0) return;
  std::copy(sparse->columnIndex, sparse->columnIndex + sparse->nnz, colIdx);
  std::copy(sparse->values, sparse->values + sparse->nnz, values);
}

}  // extern "C"
