#pragma once

// The flexible body's imports over the FE data library: modes from an MTX file, faces from a
// face-list report. The display is left to BuildDisplay, which the studio's view fills in.
#include <string>
#include <vector>

#include "StudioView.h"

class FlexibleBodyFileImport : public FlexibleBodyImport {
 public:
  /// Reads the MTX file into the body: modal data, units, mass, centre of mass, all nodes as
  /// interface nodes. The same path is read again unless it was imported successfully.
  bool ImportModes(FlexibleBodyModel& body, const std::string& path,
                   StudioMessages& messages) override;
  /// Reads the faces after the line holding "number of faces " and the heading line after it,
  /// four integers per face (label, three node labels) to the end of the file. A path that
  /// names no ".rpt" file reads nothing (false, no message) but is kept as the body's path.
  bool ImportMeshFaces(FlexibleBodyModel& body, const std::string& path,
                       StudioMessages& messages) override;
  /// Rebuilds the body's display after an import; nothing here.
  virtual void BuildDisplay(FlexibleBodyModel& /*body*/) {}
};

/// Number of mode shapes of the body's modal data; 0 without modal data.
int FlexibleBodyModeCount(const FlexibleBodyModel& body);

/// u = Phi*q over the nodes of the body's modal data: three translations per node, in file
/// order; q holds one coordinate per mode shape. False, u empty and the node's label in
/// missingNode, when a node has no translational rows in the shapes or q is too short.
bool FlexibleBodyDisplacement(const FlexibleBodyModel& body, const double* q, std::size_t count,
                              std::vector<double>& u, int& missingNode);
