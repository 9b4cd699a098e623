// Model database file (.tvd) reader of the studio, on recording stand-ins for its view, tree,
// messages and flexible-body import; a model that loads is written out as solver input and as
// a model database file again.
#include <cstdint>
#include <string>

#include "DATABASE.h"
#include "FZ_InputFile.h"
#include "StudioTestDoubles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzInputFile(data, size, "model.tvd");
  studiotest::Studio studio;
  if (studio.db.LoadModelDatabase(path)) {
    studio.db.WriteSolverInput();
    studio.db.SaveModelDatabase(path + ".saved.tvd");
  }
  return 0;
}
