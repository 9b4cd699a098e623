#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBS_Math.h"
#include "MBS_PieceMapperUtil.h"

class MBM_SparseMat_CSR3;
class MBS_Body;
class MBS_BodyBodyMatrixInstance;
class MBS_GeneralBodyBodyMatrix;
class MBS_GeneralBodyBodyMatrixMapperCSR3;
class MBS_InternalModel;

/// Serves one physical x physical cell of a global model matrix (kinds 101-111): one
/// accumulation block per body pair that a piece of the cell's kinds reaches, shaped as the
/// union of the sub-block occupancy of its pieces. An update sums the scaled pieces into the
/// blocks and maps them into the sparse matrix. Pieces belong to their elements; blocks,
/// mappers and work matrices belong to the procedure.
class MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure {
 public:
  /// Gathers the pieces of the kinds (one scaling address per kind, entry order) and builds
  /// the accumulation blocks. A piece list shorter than its kinds or pair lists need, or a
  /// body index outside the model, leaves the procedure invalid.
  MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure(MBS_InternalModel* model, unsigned rowOffset,
                                              unsigned colOffset,
                                              const std::vector<unsigned>& kinds,
                                              const std::vector<double*>& scalingAddresses,
                                              bool modifiedHHT);
  MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure(const MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure&) =
      delete;
  MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure& operator=(
      const MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure&) = delete;

  virtual ~MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure();
  virtual std::string getClassName() const { return "MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure"; }

  /// One-based (row, column) pairs of every stored sub-block entry: pairs row-major, then
  /// sub-blocks row-major; a diagonal sub-block by its diagonal, any other row by row.
  void appendPattern(MBS_PatternRows& pattern) const;
  /// The number of pairs appendPattern lists.
  std::size_t patternSize() const;
  /// A mapper for every accumulation block, and the sum plan of the update that the
  /// modified-HHT flag selects. False when a block position is missing in matrix.
  bool initMappers(MBM_SparseMat_CSR3* matrix);

  /// Every entry of every accumulation block set to 0.0.
  void zeroAccumulationBlocks();
  /// B(row, col) += s * piece for every (C_q^T lambda)_q piece of the external constraints.
  void addConstraintPieces();
  /// Modified-HHT sum of piece X into block B: the rotational columns (tr, rr, fr) get
  /// -(X P), P = corrections[columnBody]; the other sub-blocks get s X.
  void addPieceForModifiedHHT(double scaling, unsigned columnBody, MBS_GeneralBodyBodyMatrix* X,
                              MBS_BodyBodyMatrixInstance* B, MBM_GeneralDenseMatrix** corrections);
  /// The cell's values: the scaled sums of the body, force and constraint pieces, as if the
  /// blocks were zeroed, summed and mapped with factor 1.0. forModifiedHHT selects the
  /// modified-HHT sums (kind 111 left out). The sums go straight into the sparse values by the
  /// precomputed positions of the plan; without a plan, or when a piece replaced a block since
  /// the plan was made, through the accumulation blocks.
  void update(bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections);
  /// The same update beside the model's Jacobian walk in parts (MBS_InternalModel::
  /// beginJacobianParts): beginParts starts it, false (nothing done) when the cell has no plan
  /// for forModifiedHHT; sumFormedParts sums the targets whose pieces the walk's first `formed`
  /// parts formed; endParts sums the rest, all parts formed.
  bool beginParts(bool forModifiedHHT);
  void sumFormedParts(std::size_t formed, MBM_GeneralDenseMatrix** corrections);
  void endParts(bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections);

  /// The piece of kind (101-107, 111) that body contributes, or null when the body takes no
  /// part in the kind. *outOfRange is set when the kind needs a position past the piece list.
  static MBS_GeneralBodyBodyMatrix* bodyPieceOfKind(MBS_Body* body, unsigned kind,
                                                    bool* outOfRange);

  MBS_InternalModel* model;
  /// one block per body pair that a piece reaches, pairs row-major (row body, then column body);
  /// all null until an update goes through the blocks (a cell with a plan sums without them)
  std::vector<MBS_BodyBodyMatrixInstance*> accumulationBlocks;
  /// row and column body of each block
  std::vector<unsigned> blockRowBodies;
  std::vector<unsigned> blockColBodies;
  /// blocks of row body b: firstBlockOfRow[b] .. firstBlockOfRow[b + 1] - 1 (n + 1 values)
  std::vector<unsigned> firstBlockOfRow;
  unsigned numOfBodies;
  /// parallel to accumulationBlocks once an update went through the blocks (initMappers finds
  /// the places without them); empty before
  std::vector<MBS_GeneralBodyBodyMatrixMapperCSR3*> mappers;
  MBS_Math math;
  MBM_MatMultWorkspace workspace;
  /// first global row and column of the cell (zero-based)
  unsigned rowOffset;
  unsigned colOffset;
  /// the cell's kinds and the addresses of their scaling values, entry order
  std::vector<unsigned> kinds;
  std::vector<double*> scalingAddresses;
  unsigned numOfKinds;
  bool hasBodyKinds;        ///< any of 101-107, 111
  bool hasForceKinds;       ///< 108 or 109
  bool hasConstraintKinds;  ///< 110
  bool modifiedHHT;
  /// modified-HHT products: X_tr P (3 x 4) and X_rr P (4 x 4)
  MBM_GeneralDenseMatrix workTransRot;
  MBM_GeneralDenseMatrix workRotRot;
  /// modified HHT only: storage of X_fr P for the largest modal count of the model, viewed as
  /// (row body's modal count) x 4 for each product
  std::vector<double> workFlexRotValues;
  MBM_DenseMatrix_ExternalDatas workFlexRot;
  /// first physical coordinate of each body inside the cell (zero-based, before the offsets)
  std::vector<unsigned> bodyOffsets;
  /// false when the model's element lists do not fit the cell's kinds
  bool valid;

 private:
  // what forms a piece in the model's Jacobian walk: body, force or external constraint
  // `index`, or nothing known
  struct Former {
    enum Kind : unsigned { body, force, constraint, unknown };
    Kind kind : 2;
    unsigned index : 30;
    // an index past the field is taken as unknown
    static Former of(Kind kind, unsigned index) {
      return index < 1u << 30 ? Former{kind, index} : Former{unknown, 0};
    }
  };
  // One sub-block of a piece added into a target: s X, or -(X P) for a product.
  struct PlannedTerm {
    MBM_DenseStandAloneMatrix* const* slot;
    const MBM_DenseStandAloneMatrix* source;
    // the block's values when planned: read ahead only
    const double* sourceValues;
    unsigned columnBody;
    // s is *scalingAddresses[scaling]
    unsigned scaling : 24;
    // sub-block row of the piece (t, r, f)
    unsigned row : 2;
    unsigned product : 1;
    // source read transposed (a target of fixed shape only)
    unsigned transposed : 1;
    // a velocity term: left out unless the column body regards velocity inertia forces
    unsigned velocity : 1;
  };
  static_assert(sizeof(PlannedTerm) <= 32, "a term in half a cache line");
  // the most kinds a planned cell has, as the scaling field holds them
  static constexpr unsigned maxPlannedKinds = 1u << 24;
  // One sub-block of an accumulation block with the terms [firstTerm, endTerm) it receives,
  // in the order of the blockwise update. Its values are reached by row places (byRows: entry
  // (r, c) at rowPlaces[firstRowPlace + r] + c) or by the entry list: the value at
  // sourceIndex[e] of a term is added to values[destination[e]], e in [firstEntry, endEntry).
  // Every term has its shape, rows x cols, packed.
  struct PlannedTarget {
    unsigned firstTerm;
    unsigned endTerm;
    unsigned rows;
    unsigned cols;
    unsigned firstRowPlace;
    unsigned firstEntry;
    unsigned endEntry;
    bool byRows;
    // every term transposed
    bool transposed;
  };
  struct TargetPlan {
    std::vector<PlannedTarget> targets;
    std::vector<PlannedTerm> terms;
    std::vector<unsigned> sourceIndex;
    std::vector<unsigned> destination;
    std::vector<unsigned> rowPlaces;
    // per term what forms the block it reads
    std::vector<Former> formers;
  };
  // the plan of the update the modified-HHT flag selects; made by initMappers once every
  // place was found
  TargetPlan plan;
  bool hasPlans = false;
  // the sparse values the plan adds into (every mapped value that no target of fixed shape
  // stores), as runs [first, end) of consecutive values
  std::vector<std::pair<unsigned, unsigned>> mappedRuns;
  // the value array of the sparse matrix; its pattern and arrays stay for the matrix's life
  double* values = nullptr;
  // per accumulation block its general sub-blocks (bit 3i + k) and its diagonal ones (the
  // same bits shifted by 9), from the occupancy of its pieces
  std::vector<unsigned> blockLayouts;
  bool blocksMade = false;
  // per body its translational, rotational and flexible coordinate counts, 3 values a body
  std::vector<unsigned> groupDofs;
  // rows and columns of sub-block (i, k) of block b and whether it is diagonal; false when
  // the block has none there
  bool subBlockOf(std::size_t b, unsigned i, unsigned k, unsigned* rows, unsigned* cols,
                  bool* diagonal) const;
  // a block of the layout for the pair, null when a sub-block cannot be had
  MBS_BodyBodyMatrixInstance* newAccumulationBlock(unsigned rowBody, unsigned colBody,
                                                   unsigned layout) const;
  // the blocks made, zero-filled, unless they are; false when one cannot be had (the
  // procedure is then invalid)
  bool restoreAccumulationBlocks();
  // the matrix of initMappers, which the mappers of the blocks map into
  MBM_SparseMat_CSR3* mappedMatrix = nullptr;
  // while planning: per row of each sub-block where its mapper writes, null where it finds no
  // place; sub-block s (9 per block row-major) at subBlockPlaces[subBlockFirstPlace[s] + row]:
  // a diagonal sub-block writes entry (row, row) there, any other entry (row, col) at that
  // place + col
  std::vector<double*> subBlockPlaces;
  std::vector<std::size_t> subBlockFirstPlace;
  // where the mapper of sub-block s (diagonal or not) writes entry (row, col), or null
  double* placeOf(std::size_t s, bool diagonal, unsigned row, unsigned col) const {
    double* first = subBlockPlaces[subBlockFirstPlace[s] + row];
    if (first == nullptr) return nullptr;
    if (diagonal) return row == col ? first : nullptr;
    return first + col;
  }
  // Once every place was found: every entry of sub-block (i, k) of block b has a place and
  // the places of a row are consecutive values, as they are for all but the diagonal
  // sub-blocks of more than one row.
  bool landsInRows(std::size_t b, unsigned i, unsigned k) const;

  void buildPlans();
  // The terms of an update in the order of the blockwise update, each with the sub-block of
  // the accumulation blocks it goes to (9 per block, row-major). While the pieces are walked:
  // the sub-block within its body pair (3 row + col), the pairs of the pieces, and the terms
  // that may read the block they transpose instead (placeTerms decides, once the blocks are
  // laid out).
  struct PieceOfPair {
    unsigned endTerm;
    unsigned row;
    unsigned col;
  };
  struct TransposedSource {
    unsigned term;
    const MBS_GeneralBodyBodyMatrix* original;
    const MBM_DenseStandAloneMatrix* source;
    // formed with the piece (both pieces of one constraint)
    bool sameFormer;
  };
  struct SumTerms {
    std::vector<PlannedTerm> terms;
    std::vector<Former> formers;
    std::vector<unsigned> subBlocks;
    std::vector<PieceOfPair> pieces;
    std::vector<TransposedSource> transposedSources;
  };
  // the terms of the update the cell's flag selects, as the gathering walks the pieces
  void planSums(SumTerms& sums);
  // the terms of piece (row body, column body) appended
  void planPiece(SumTerms& sums, MBS_GeneralBodyBodyMatrix* piece, unsigned rowBody,
                 unsigned colBody, unsigned scaling, bool velocity, bool modifiedHHT,
                 unsigned columnBody, Former former);
  // whether a velocity term of the column body is summed
  bool velocityTermSummed(const PlannedTerm& term) const;
  // the sub-blocks of the walked terms in the accumulation blocks, and the transposed sources
  // of those whose sub-block lands in rows; false when a pair has no block
  bool placeTerms(SumTerms& sums) const;
  // the terms planned by the constructor while it gathers the pieces; consumed by initMappers
  SumTerms pendingSums;
  bool sumsPending = false;
  // the blockwise update: zero, sum, map
  void updateThroughBlocks(bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections);
  // the terms grouped by sub-block, the sub-blocks in block order, by a counting pass: each
  // value still receives its terms in the same order, while an update walks the sparse values
  // and the pieces of one body pair at a time
  TargetPlan groupByTarget(const SumTerms& sums) const;
  // rows * 8 + cols of a target summed by sumTargetFixed, with 64 added for one summed by
  // sumTransposedTarget; 0 for one summed by sumTarget
  static unsigned fixedShapeOf(const PlannedTarget& target);
  // a target of R x C entries all of whose terms are transposed: the terms summed in their
  // own layout, the sums stored transposed
  template <unsigned R, unsigned C>
  bool sumTransposedTarget(const TargetPlan& sums, const PlannedTarget& target);
  // false, leaving the values incomplete, when a piece no longer has a planned block
  bool updateByPlan(const TargetPlan& sums, MBM_GeneralDenseMatrix** corrections);
  // its parts: the values no target stores zeroed, then targets [first, end)
  void startPlan(const TargetPlan& sums);
  bool sumTargets(const TargetPlan& sums, std::size_t first, std::size_t end,
                  MBM_GeneralDenseMatrix** corrections);
  // per target of the plan the number of parts of the model's Jacobian walk that form the
  // pieces of its terms, for the walk's layout targetPartsLayout
  std::vector<std::size_t> targetParts;
  // the part of the walk that forms the blocks of a former
  std::size_t partOf(const Former& former) const;
  unsigned targetPartsLayout = 0;
  bool targetPartsMade = false;
  // the update in parts: the next target to sum; false once a target was found unplanned
  std::size_t nextTarget = 0;
  bool partsPlanned = false;
  // the terms of a packed target of R x C entries whose rows land in runs, summed in a local
  // array, then stored; its term loop is sumTarget's, kept apart so that both stay inline
  template <unsigned R, unsigned C>
  bool sumTargetFixed(const TargetPlan& sums, const PlannedTarget& target,
                      MBM_GeneralDenseMatrix** corrections);
  // any target, term after term into the values
  bool sumTarget(const TargetPlan& sums, const PlannedTarget& target,
                 MBM_GeneralDenseMatrix** corrections);
  // the correction P of a product term, null when it has none of 4 x 4
  const MBM_GeneralDenseMatrix* correctionOf(const PlannedTerm& term,
                                             MBM_GeneralDenseMatrix** corrections) const;
  // W = -(X P) for the rotational column of sub-block row (t, r, f) into the work matrix of
  // its shape; null when X fits none
  const MBM_DenseMatrix* negatedCorrectedProduct(unsigned row, const MBM_DenseStandAloneMatrix& X,
                                                 const MBM_GeneralDenseMatrix& P);
  // starts the loads of a term's block and its values
  static void readAhead(const PlannedTerm& term);
  // subBlockPlaces of every sub-block into matrix; false when a mapper would miss a place
  bool findSubBlockPlaces(const MBM_SparseMat_CSR3& matrix);

  // The sub-block occupancy of a (row body, column body) pair: bit 3i + k set where sub-block
  // (i, k) is general, the same bit shifted by 9 where it is diagonal and not general. Merged
  // as a maximum per sub-block (none < diagonal < general), so that the order in which the
  // pieces are gathered does not matter.
  struct PairOccupancy {
    unsigned row;
    unsigned col;
    unsigned occupancy;
  };
  // the pairs in the order gathered, a pair possibly more than once; then sorted by pair with
  // the occupancies of a pair merged (mergePatterns); needed only while constructing
  typedef std::vector<PairOccupancy> PatternMap;

  // a general block, or one whose class is not of the plain or diagonal ones, fills the whole
  // sub-block; any other block its diagonal
  static void mergeOccupancy(const MBS_GeneralBodyBodyMatrix* piece, unsigned& occupancy);
  // sorted by pair, one entry per pair: bucketed by row body, then by column body in a row
  void mergePatterns(PatternMap& patterns) const;
  // the occupancies of the pairs (unless patterns is null) and the terms of the pieces (unless
  // sums is null)
  void gatherBodyPieces(PatternMap* patterns, SumTerms* sums);
  void gatherForcePieces(PatternMap* patterns, SumTerms* sums);
  void gatherConstraintPieces(PatternMap* patterns, SumTerms* sums);
  void createAccumulationBlocks(const PatternMap& patterns);
  // the block of pair (row, col) or null; its position, or the number of blocks when none
  MBS_BodyBodyMatrixInstance* blockOf(unsigned row, unsigned col) const;
  std::size_t blockIndexOf(unsigned row, unsigned col) const;
  void addBodyPieces(bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections);
  void addForcePieces(bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections);
  // makes the mappers on the first call
  void mapAccumulationBlocks();
};
