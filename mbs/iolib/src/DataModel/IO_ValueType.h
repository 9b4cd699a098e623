#pragma once

/// Type codes of the typed key readers of IO_DataModelBlock; every reader message names its
/// code. Codes 3, 4 and 7 have no reader and appear in messages only.
enum IO_ValueType {
  IO_BOOL = 1,                  ///< yes/no flag
  IO_INT = 2,                   ///< 32-bit signed integer
  IO_INT_ARRAY_2 = 3,           ///< pair of integers (no reader)
  IO_INT_ARRAY_3 = 4,           ///< triple of integers (no reader)
  IO_UNSIGNED_INT = 5,          ///< non-negative integer
  IO_UNSIGNED_INT_ARRAY_2 = 6,  ///< pair of non-negative integers
  IO_UNSIGNED_INT_ARRAY_3 = 7,  ///< triple of non-negative integers (no reader)
  IO_DOUBLE = 8,                ///< one number
  IO_STRING = 9,                ///< text as written
  IO_STRING_PAIR = 10,          ///< pair of texts
  IO_DOUBLE_VECTOR_2 = 11,      ///< two numbers
  IO_DOUBLE_VECTOR_3 = 12,      ///< three numbers
  IO_DOUBLE_VECTOR_4 = 13,      ///< four numbers
  IO_DOUBLE_MATRIX_3X3 = 14,    ///< nine numbers of a 3 x 3 matrix, in text order
  IO_FILE_PATH = 15,            ///< file path resolved against the block's directory
  IO_DOUBLE_ARRAY = 16          ///< caller-sized list of numbers
};
