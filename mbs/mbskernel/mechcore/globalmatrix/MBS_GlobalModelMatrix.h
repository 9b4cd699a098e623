#pragma once

#include <utility>
#include <vector>

#include "mechcore_export.h"

class MBM_GeneralDenseMatrix;
class MBM_SparseMat_CSR3;
class MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure;
class MBS_InternalModel;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure;
class MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure;

/// One sparse matrix of the whole model, assembled from the matrix pieces of bodies, forces
/// and constraints. The caller describes a grid of blocks and a list of entries; each entry
/// names a piece kind (MBS_MatrixPieceKind), the cell (block row, block column) that receives
/// it and a scaling value. A block row or column spans the physical coordinates (kinds
/// 101-111 rows and columns, 201-202 rows, 301-302 columns) or the constraint rows (201-202
/// columns, 301-302 rows). Everything structural is fixed by the constructor: the block
/// offsets, one map procedure per occupied cell, the one-based CSR3 pattern (columns sorted
/// within each row, no added diagonal, never a duplicated position) and the mappers. An update
/// only sums pieces and writes values. The model must outlive the matrix.
class MECHCORE_API MBS_GlobalModelMatrix {
 public:
  /// Copies the four lists and builds the matrix. Input that breaks a precondition (lists of
  /// unequal or zero length, a block index outside the grid, a block row or column without
  /// entry, an unknown kind, mixed block classes or more than one entry in a constraint cell,
  /// entries of one block row or column of different extent) or a model whose element lists
  /// do not fit its kinds leaves the object invalid: no entries, no sparse matrix, updates do
  /// nothing. The model's createModelRelatedMatrix returns null instead of such an object.
  MBS_GlobalModelMatrix(MBS_InternalModel* model, unsigned blockRows, unsigned blockCols,
                        std::vector<unsigned>* kinds, std::vector<unsigned>* rowBlocks,
                        std::vector<unsigned>* colBlocks, std::vector<double>* scalings,
                        bool modifiedHHT);
  /// A copy would share the sparse matrix, the procedures and the scaling addresses.
  MBS_GlobalModelMatrix(const MBS_GlobalModelMatrix&) = delete;
  MBS_GlobalModelMatrix& operator=(const MBS_GlobalModelMatrix&) = delete;
  /// Deletes the procedures (class 1, 2, 3) and then the sparse matrix; no element piece.
  virtual ~MBS_GlobalModelMatrix();

  /// True when the constructor built the complete matrix.
  bool isValid() const { return valid; }
  /// The owned sparse matrix (null when invalid); its pattern never changes, only its values.
  /// All values are 1.0 before the first update.
  MBM_SparseMat_CSR3* getPointerToSparseJacobian() { return sparseMatrix; }

  /// Rewrites the values: physical x physical cells built without the modified-HHT flag as
  /// sum_k s_k * piece_k, constraint cells as s * piece.
  void update();
  /// The same for the cells built with the modified-HHT flag; kinds 104, 107 and 109 put
  /// -(X P) into their Euler-parameter columns, P = corrections[column body] (4 x 4, one per
  /// body in model order); kind 111 adds nothing. Constraint cells as in update.
  void updateForModifiedHHT(MBM_GeneralDenseMatrix** corrections);
  /// owner->updateMatricesForJacobian(t, q, qd, qdd, lambda) followed by
  /// updateForModifiedHHT(corrections) when forModifiedHHT is set, update() otherwise, with the
  /// same values; when owner is the matrix's model and its walk splits into parts, each part's
  /// pieces are summed soon after they are formed.
  void updateWithJacobian(MBS_Model* owner, double t, MBS_ModelPhysicalDofVector* q,
                          MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                          MBS_ModelConstraintDofVector* lambda, bool forModifiedHHT,
                          MBM_GeneralDenseMatrix** corrections);
  /// Scaling value of entry index; false and nothing changed when index >= number of entries.
  bool setScalingValue_i(unsigned index, double value);
  /// All scaling values in entry order; false and nothing changed unless the length equals
  /// the number of entries. Takes effect at the next update.
  bool setScalingValues(std::vector<double>* values);

  /// the first data member: one-based CSR3, owned
  MBM_SparseMat_CSR3* sparseMatrix;
  unsigned numOfBlockRows;
  unsigned numOfBlockCols;
  /// the entries, in the caller's order
  std::vector<unsigned> kinds;
  std::vector<unsigned> rowBlocks;
  std::vector<unsigned> colBlocks;
  /// never resized after construction: the procedures keep the addresses of its values
  std::vector<double> scalings;
  /// per entry: rows and columns of its piece in the global matrix (nPhys or nConstr) and its
  /// block class (1, 2 or 3)
  std::vector<unsigned> pieceRows;
  std::vector<unsigned> pieceCols;
  std::vector<unsigned> blockClasses;
  /// numOfBlockRows + 1 row offsets and numOfBlockCols + 1 column offsets; the last ones are
  /// the total row and column counts
  std::vector<unsigned> rowOffsets;
  std::vector<unsigned> colOffsets;
  /// per cell, row-major (block row * numOfBlockCols + block column): its class (0 empty), and
  /// its entry list: element 0 the count, then the entry indices in list order
  std::vector<unsigned> cellClasses;
  std::vector<std::vector<unsigned>> cellEntries;
  unsigned numOfEntries;
  unsigned numOfCellsClass1;
  unsigned numOfCellsClass2;
  unsigned numOfCellsClass3;
  bool modifiedHHT;
  MBS_InternalModel* model;
  /// owned, one per cell of the class in row-major cell order
  std::vector<MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure*> proceduresClass1;
  std::vector<MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure*> proceduresClass2;
  std::vector<MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure*> proceduresClass3;

  /// the largest grid accepted: blockRows * blockCols cells
  static constexpr unsigned maxNumOfCells = 65536;

 private:
  bool checkInputDataAndStoreInMembers(std::vector<unsigned> kinds, std::vector<unsigned> rowBlocks,
                                       std::vector<unsigned> colBlocks,
                                       std::vector<double> scalings);
  void defineGlobalRowAndColOffset();
  bool constructAllMapProcedures();
  bool createSparseMatrix();
  bool initAllMappers();
  // every precondition of the entry lists, before anything is stored
  bool isInputValid(const std::vector<unsigned>& kinds, const std::vector<unsigned>& rowBlocks,
                    const std::vector<unsigned>& colBlocks, const std::vector<double>& scalings,
                    unsigned nPhys, unsigned nConstr) const;

  bool valid;
  // constraint cells of one piece list placed as C_q^T and as C_q, mapped in one walk:
  // (class-2 index, class-3 index); flags of the cells so paired
  std::vector<std::pair<unsigned, unsigned>> pairedConstraintCells;
  std::vector<bool> pairedClass2;
  std::vector<bool> pairedClass3;
  void pairConstraintCells();
  void mapConstraintCells();
};
