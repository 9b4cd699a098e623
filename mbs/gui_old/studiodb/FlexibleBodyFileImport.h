#pragma once

// The flexible body's imports over the FE data library: modes from an MTX file, faces from a
// face-list report. The display is left to BuildDisplay, which the studio's view fills in.
#include <string>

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
