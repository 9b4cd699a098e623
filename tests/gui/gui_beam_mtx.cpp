// Writes the free test beam as an MTX file for the GUI tests:
//   gui_beam_mtx <path> [<centre-of-mass offset along x>]
// A non-zero offset moves the centre of mass that the file states off the body frame.
#include <cstdio>
#include <cstdlib>

#include "TV_BeamMtx.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_beam_mtx <path> [<offset>]\n");
    return 1;
  }
  tvtest::BeamSpec spec;
  spec.elements = 8;
  spec.modes = 4;
  tvtest::BeamModel beam = tvtest::buildBeamModel(spec);
  if (argc > 2) beam.invariants[1](0, 0) = beam.invariants[0](0, 0) * std::atof(argv[2]);
  tvtest::writeBeamMtx(beam, argv[1], tvtest::MtxStorage::FullRows, false);
  for (double f : beam.frequencies) std::printf("%f\n", f);
  return 0;
}
