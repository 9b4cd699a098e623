#pragma once

#include <string>

#include "FeLib_FeNodeList.h"

// Node list that owns every node it points to.
class FeLib_FeNodeContainer : public FeLib_FeNodeList {
 public:
  /// Empty, with room for 1000 nodes.
  FeLib_FeNodeContainer();
  /// Deep copy: new nodes with the source's labels, coordinates, dof flags and integer lists.
  FeLib_FeNodeContainer(const FeLib_FeNodeContainer& other);
  FeLib_FeNodeContainer& operator=(const FeLib_FeNodeContainer&) = delete;
  /// Deletes the nodes in list order.
  ~FeLib_FeNodeContainer() override;

  std::string getClassName() const override { return "FeLib_FeNodeContainer"; }
};
