// Wavefront surface reader of the contact library, and the pre-processing of the surface read.
#include <cstdint>
#include <memory>

#include "FZ_InputFile.h"
#include "PCM_Core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzInputFile(data, size, "surface.obj");
  pcm_setroot(std::make_unique<troot>());
  const int id = pcm_creacosu(pcm_getroot(), 0, 0, 1.0, path.c_str());
  if (id > 0) pcm_cosupre(pcm_getroot()->surfs[id - 1].get(), 1, 1, 1, 0.01);
  pcm_setroot(nullptr);
  return 0;
}
