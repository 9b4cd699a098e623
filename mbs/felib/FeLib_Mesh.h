#pragma once

#include <memory>
#include <string>

#include "FeLib_FeElementContainer.h"
#include "FeLib_FeNodeContainer.h"
#include "FeLib_FeNodeLabel2NodeIndexMapper.h"

// Nodes and elements of a surface mesh for display.
class FeLib_Mesh : public FeLib_Item {
 public:
  /// Room for 1000 nodes and 1000 elements, no label mapper.
  FeLib_Mesh();
  /// Deep copy of nodes (with a new label mapper) and elements (label, attribute, node labels).
  FeLib_Mesh(const FeLib_Mesh& source);
  FeLib_Mesh& operator=(const FeLib_Mesh&) = delete;

  std::string getClassName() const override { return "FeLib_Mesh"; }

  std::unique_ptr<FeLib_FeNodeContainer> nodeContainer;
  std::unique_ptr<FeLib_FeNodeLabel2NodeIndexMapper> nodeLabelMapper;
  std::unique_ptr<FeLib_FeElementContainer> elementContainer;
};
