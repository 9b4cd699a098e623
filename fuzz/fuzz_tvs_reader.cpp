// Solver-input reader, then every typed key reader on every key of every block read.
#include <cstdint>
#include <string>
#include <vector>

#include "FZ_InputFile.h"
#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IO_TvsFileReader reader(fuzzInputFile(data, size, "model.tvs"));
  IO_DataModel* model = reader.getDataModel();
  for (int32_t b = 0; b < model->getNumOfBlocks(); ++b) {
    IO_DataModelBlock block = *model->getBlock(static_cast<uint32_t>(b));
    // The loop runs over a copy of the key list, so its iterators hold even if a reader were to
    // change the block's keys.
    for (const std::string& key : std::vector<std::string>(block.keys)) {
      bool flag = false;
      int32_t integer = 0;
      uint32_t unsignedPair[2] = {0, 0};
      // Sixteen doubles cover the largest read below, the count of 16; the 3x3 matrix needs nine.
      // A larger count in that loop needs a larger buffer here.
      double numbers[16] = {};
      std::string text;
      std::vector<std::string> texts;
      block.getValue(key, &flag);
      block.getValue(key, &integer);
      block.getValue(key, unsignedPair, IO_UNSIGNED_INT);
      block.getValue(key, unsignedPair, IO_UNSIGNED_INT_ARRAY_2);
      block.getValueByType(key, unsignedPair, IO_UNSIGNED_INT_ARRAY_2);
      for (IO_ValueType type : {IO_DOUBLE, IO_DOUBLE_VECTOR_2, IO_DOUBLE_VECTOR_3,
                                IO_DOUBLE_VECTOR_4, IO_DOUBLE_MATRIX_3X3, IO_INT})
        block.getValue(key, numbers, type);
      for (uint32_t count : {0u, 1u, 7u, 16u}) block.getValue(key, numbers, count);
      block.getDoubleValue(key, numbers);
      block.getValue(key, &text);
      block.getValue(key, &text, IO_FILE_PATH);
      block.getValue(key, &texts);
    }
    bool missing = false;
    // This name does not come from the block's key list, so the lookup meets an absent key unless
    // the input happens to define it.
    block.getValue("no such key", &missing);
    (void)block.getErrorString();
  }
  return 0;
}
