// MTX modal file reader.
#include <cstdint>

#include "FZ_InputFile.h"
#include "FeLib_AdamsMtxFileReader.h"
#include "FeLib_MtxContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FeLib_AdamsMtxFileReader reader(fuzzInputFile(data, size, "body.mtx"));
  FeLib_MtxContent content;
  reader.readMtxContent(&content);
  return 0;
}
