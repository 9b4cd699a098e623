#pragma once

// The studio's flexible body as the model database holds it: paths of its modal file and face
// list, model and display pose, display settings and interface nodes.
#include <memory>
#include <string>
#include <vector>

#include "StudioRecords.h"

class FeLib_Mesh;
class FeLib_MtxContent;

struct FlexibleBodyModel {
  explicit FlexibleBodyModel(const std::string& bodyName) : name(bodyName) {}

  std::string name;
  std::string mtx;          ///< path of the MTX modal file
  std::string mesh = "no";  ///< path of the face-list file; "no" for none
  double position[3] = {0, 0, 0};
  double xAxis[3] = {1, 0, 0};
  double yAxis[3] = {0, 1, 0};
  double zAxis[3] = {0, 0, 1};
  double displayPosition[3] = {0, 0, 0};
  double displayXAxis[3] = {1, 0, 0};
  double displayYAxis[3] = {0, 1, 0};
  double displayZAxis[3] = {0, 0, 1};
  StudioColour color{200, 200, 200, 200, true};
  int transparency = 50;  ///< percent
  bool showAsWireframe = false;
  bool useFastFormulation = false;
  bool useQuadraticTerms = false;
  double maxDeformation = 0.1;  ///< mm
  double deformationScale = 1.0;
  double modalDamping = 0.05;
  /// Modal data of the last successful MTX import; null before it and after a failed one.
  /// Never changed after the import, so a body and its copies share it.
  std::shared_ptr<const FeLib_MtxContent> mtxContent;
  /// Faces of the last face-list import that opened its file; null before it.
  std::shared_ptr<const FeLib_Mesh> faces;
  bool facesRead = false;  ///< the face list at `mesh` was read
  /// unit words of the MTX header: mass, length, time, force
  std::string massUnit, lengthUnit, timeUnit, forceUnit;
  double mass = 0.0;                   ///< from the last successful MTX import
  double centreOfMass[3] = {0, 0, 0};  ///< first mass moment / mass, in the MTX length unit
  bool hasModalData = false;
  std::vector<int> modalNodeLabels;  ///< labels the modal data holds, in file order
  std::vector<int> intNodes;         ///< interface-node labels, in order
  /// The interface-node text as the model file holds it, kept and written back unchanged while
  /// the body has no modal data to check it against.
  std::string storedIntNodes;
  StudioProp* meshActor = nullptr;  ///< plain mesh view; null until built
};
