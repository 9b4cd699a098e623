#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "TV_BeamMtx.h"

// Lap-joint contact data of a generated beam: slave nodes paired with master nodes of the same
// beam, one local frame (t1, t2, n) for every pair. Written as the eight files of a contact
// data folder, for the mass-normalised modes of the beam:
//   PhiPS     (3n x m) local relative displacement master - slave, so the gap is
//             g0 + n . (u_master - u_slave)
//   Q, A      3n x 3n identities: the local stresses are the nodal forces
//   PhiSlave  (3n x m) local slave displacements, PhiMaster (3n x m) local master displacements,
//   N         3n x 3n identity (slave component k acts on master component k)
// so the projection is (Phi_S - Phi_M)^T = -PhiPS^T and the joint's forces derive from a
// potential.
namespace tvtest {

struct LapJointPair {
  unsigned slaveNode;
  unsigned masterNode;
  double gap0;
  int label;
};

using Axis = std::array<double, 3>;

inline void writeTextFile(const std::string& path, const std::string& text) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

/// folder/ContactData/<name>.*; returns folder + "/" + name, the value of the key
/// "FilesCreatedViaContactDefiner".
inline std::string writeLapJointData(const BeamModel& beam, const std::vector<LapJointPair>& pairs,
                                     const Axis& t1, const Axis& t2, const Axis& n,
                                     const std::string& folder, const std::string& name) {
  const unsigned points = static_cast<unsigned>(pairs.size());
  const unsigned modes = beam.phi.cols, rows = 3 * points;
  const Axis axes[3] = {t1, t2, n};
  // local component c of the translation of node at mode j
  auto local = [&](unsigned node, unsigned c, unsigned j) {
    double v = 0.0;
    for (unsigned a = 0; a < 3; ++a) v += axes[c][a] * beam.phi(6 * node + a, j);
    return v;
  };
  // per point and local component: w_s * slave + w_m * master displacement
  auto dense = [&](double slaveWeight, double masterWeight) {
    std::string text = std::to_string(rows) + " " + std::to_string(modes) + "\n";
    for (unsigned i = 0; i < points; ++i)
      for (unsigned c = 0; c < 3; ++c) {
        for (unsigned j = 0; j < modes; ++j)
          text += mtxNumber(slaveWeight * local(pairs[i].slaveNode, c, j) +
                            masterWeight * local(pairs[i].masterNode, c, j)) +
                  " ";
        text += "\n";
      }
    return text;
  };
  std::string identity =
      std::to_string(rows) + " " + std::to_string(rows) + " " + std::to_string(rows) + "\n";
  for (unsigned k = 1; k <= rows; ++k)
    identity += std::to_string(k) + " " + std::to_string(k) + " 1\n";
  std::string gaps = std::to_string(points) + "\n", labels = gaps;
  for (const LapJointPair& p : pairs) {
    gaps += mtxNumber(p.gap0) + "\n";
    labels += std::to_string(p.label) + "\n";
  }
  const std::string dir = folder + "/ContactData";
  mkdir(dir.c_str(), 0755);
  const std::string base = dir + "/" + name;
  writeTextFile(base + ".gap0", gaps);
  writeTextFile(base + ".SlaveLabels", labels);
  writeTextFile(base + ".PhiPS", dense(-1.0, 1.0));
  writeTextFile(base + ".PhiSlave", dense(1.0, 0.0));
  writeTextFile(base + ".PhiMaster", dense(0.0, 1.0));
  writeTextFile(base + ".A", identity);
  writeTextFile(base + ".Q", identity);
  writeTextFile(base + ".N", identity);
  return folder + "/" + name;
}

}  // namespace tvtest
