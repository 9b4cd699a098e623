// Writes the free test beam as an MTX file for the GUI tests:
//   gui_beam_mtx <path> [<centre-of-mass offset along x> | clamped]
// A non-zero offset moves the centre of mass that the file states off the body frame;
// "clamped" writes a soft beam (a hundredth of steel's stiffness, so that gravity bends it
// visibly) with the modes of its clamping at node 100 (x = -0.5).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TV_BeamMtx.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_beam_mtx <path> [<offset>]\n");
    return 1;
  }
  tvtest::BeamSpec spec;
  spec.elements = 8;
  spec.modes = 4;
  const bool clamped = argc > 2 && std::strcmp(argv[2], "clamped") == 0;
  if (clamped) {
    spec.elements = 12;
    spec.interfaceNode = 0;
    spec.youngsModulus *= 0.01;
    spec.shearModulus *= 0.01;
  }
  tvtest::BeamModel beam = tvtest::buildBeamModel(spec);
  if (argc > 2 && !clamped) beam.invariants[1](0, 0) = beam.invariants[0](0, 0) * std::atof(argv[2]);
  tvtest::writeBeamMtx(beam, argv[1], tvtest::MtxStorage::FullRows, false);
  for (double f : beam.frequencies) std::printf("%f\n", f);
  return 0;
}
