#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FeLib_LabeledObject.h"

// A labelled FE node. Nodes read from an MTX file have all six dofs active.
class FeLib_FeNode : public FeLib_LabeledObject {
 public:
  FeLib_FeNode() = default;
  /// Label, coordinates, dof flags, active-dof count and both integer lists; both texts empty.
  FeLib_FeNode(const FeLib_FeNode& other);
  FeLib_FeNode& operator=(const FeLib_FeNode&) = delete;

  std::string getClassName() const override { return "FeLib_FeNode"; }

  /// empty in every node the library creates; not copied
  std::string secondText;
  /// coordinates in the length unit of the source file
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  /// translation x, y, z, rotation about x, y, z
  bool dofFlags[6] = {false, false, false, false, false, false};
  uint16_t numActiveDofs = 0;
  std::vector<int32_t> intList1;
  std::vector<int32_t> intList2;
};
