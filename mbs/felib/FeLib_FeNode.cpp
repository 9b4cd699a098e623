/*
 * Copies the node's own fields one by one, so a new field must be added here too.
 */
#include "FeLib_FeNode.h"

FeLib_FeNode::FeLib_FeNode(const FeLib_FeNode& other)
    : FeLib_LabeledObject(other),
      x(other.x),
      y(other.y),
      z(other.z),
      numActiveDofs(other.numActiveDofs),
      intList1(other.intList1),
      intList2(other.intList2) {
  for (int d = 0; d < 6; ++d) dofFlags[d] = other.dofFlags[d];
}
