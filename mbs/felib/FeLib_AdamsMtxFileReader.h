#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FeLib_MtxContent.h"
#include "IO_FileIO.h"
#include "MBM_GeneralDenseMatrix.h"

// Reads an MTX modal file into an FeLib_MtxContent.
//
// Line 1 names the units ("ADAMSMAT2" first); line 2 gives a count N, and the ceil(N/4) lines
// after it are skipped. Then blocks follow: a keyword line
//   KEYWORD FULL RORDER|CORDER rows cols n ( format ) | KEYWORD SPARSE rows cols entries ( format )
// and its data lines of fixed-width fields: FULL values row by row (RORDER) or column by column
// (CORDER), at most three per line (INVAR5: one line of X values per row or column), or one
// labelled row per line (8-character label, then up to three values); SPARSE one entry per line
// (8-character row, 8-character column, one value; counted from 1). Rows and columns are whole
// positive numbers, labels whole numbers and every value a finite number. Failures are
// collected in the error text (a refused block with the file, the line and the reason);
// nothing throws.
class FeLib_AdamsMtxFileReader : public IO_FileIO {
 public:
  explicit FeLib_AdamsMtxFileReader(const std::string& path);
  ~FeLib_AdamsMtxFileReader() override;

  std::string getClassName() const override { return "FeLib_AdamsMtxFileReader"; }

  /// Reads the whole file into the content, which must be freshly default-constructed. True
  /// when the whole file was read.
  bool readMtxContent(FeLib_MtxContent* content);
  /// Reads the blocks from the current line to the end of the file into the target. False at
  /// the first block that cannot be read; blocks stored before it stay in the target.
  bool readBlocks();

  /// nodes of the last SELNOD block
  uint32_t nodeCount = 0;
  uint32_t keywordCount = 14;
  std::vector<std::string> keywords;
  /// per keyword: labels of the rows of its last labelled block, or null
  std::vector<std::unique_ptr<std::vector<int32_t>>> labelLists;
  /// the last SELMOD, T_MODE and R_MODE matrices
  std::unique_ptr<MBM_GeneralDenseMatrix> modeTable;
  std::unique_ptr<MBM_GeneralDenseMatrix> translationalModes;
  std::unique_ptr<MBM_GeneralDenseMatrix> rotationalModes;
  /// content being filled; not owned
  FeLib_MtxContent* target = nullptr;

 private:
  struct BlockHeader;
  bool parseHeader(const std::vector<std::string>& tokens, BlockHeader* header);
  bool readBlockData(const BlockHeader& header, MBM_GeneralDenseMatrix* matrix,
                     std::vector<int32_t>* labels);
  bool checkFrequencies(const MBM_GeneralDenseMatrix& table, const std::vector<int32_t>* labels);
  void storeBlock(unsigned block, std::unique_ptr<MBM_GeneralDenseMatrix> matrix);
  void checkModes();
  uint64_t remainingBytes();
  uint64_t maxEntriesOfFile();
  // why the block being read was refused, when a reason is known
  std::string blockProblem;
};
