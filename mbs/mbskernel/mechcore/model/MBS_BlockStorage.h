#pragma once

#include <string>

/// The storage classes that the pieces pass to createBlock, made once: a literal of their
/// length would make a temporary string, an allocation, per block.
struct MBS_BlockStorage {
  static inline const std::string symmetric{"MBM_SymmetricDenseMatrix"};
  static inline const std::string diagonal{"MBM_DiagonalDenseMatrix"};
};
