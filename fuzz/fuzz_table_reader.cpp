// Table reader: the first byte chooses the header line count and the two columns.
#include <cstdint>
#include <vector>

#include "FZ_InputFile.h"
#include "IO_TableDataReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t headerLines = data[0] & 3u, colX = (data[0] >> 2) & 3u, colY = (data[0] >> 4) & 3u;
  IO_TableDataReader reader(fuzzInputFile(data + 1, size - 1, "table.txt"), headerLines);
  std::vector<double> x, y;
  reader.readColumns(colX, colY, &x, &y);
  return 0;
}
