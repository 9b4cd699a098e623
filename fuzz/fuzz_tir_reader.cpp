// Tyre property file reader, and the parameter store of a tyre loaded from the file.
#include <cstdint>
#include <string>

#include "FZ_InputFile.h"
#include "IO_DataModelBlock.h"
#include "IO_TirFileReader.h"
#include "TIR_TireParameters_MF61.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzInputFile(data, size, "tyre.tir");
  IO_TirFileReader reader(path);
  IO_DataModelBlock block("Force", "1", "tyre", "");
  block.addKeyValue("Path2TirePar", path);
  block.addKeyValue("UnitSystem", "meter");
  TIR_TireParameters_MF61 parameters(&block);
  parameters.warnAboutMissingKeys();
  return 0;
}
