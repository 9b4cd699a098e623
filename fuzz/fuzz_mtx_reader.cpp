// MTX modal file reader, and the conversion of the content read into flexible-body matrices.
#include <cstdint>

#include "FZ_InputFile.h"
#include "FeLib_AdamsMtxFileReader.h"
#include "FeLib_MtxContent.h"
#include "FeLib_MtxConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FeLib_AdamsMtxFileReader reader(fuzzInputFile(data, size, "body.mtx"));
  FeLib_MtxContent content;
  if (!reader.readMtxContent(&content)) return 0;
  FeLib_MtxConverter converter(&content, {0.01, 0.02});
  if (converter.convert(true, true)) converter.checkConversion();
  return 0;
}
