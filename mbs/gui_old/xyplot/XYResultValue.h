#pragma once

// The value of one result channel of the XY plot's result tree at one output step. A channel
// is named by the texts of its tree item and of the item's parent, grandparent and
// great-grandparent; the category is found by comparing those texts with the current labels of
// the tree's category items. Every read is bounded by what the import loaded: a channel that
// does not resolve, or lies beyond the loaded results, gives no value and says why.
#include <string>

class DATABASE;

struct XYChannelPath {
  std::string leaf, parent, grandparent, greatGrandparent;
};

/// The current labels of the result tree's category items.
struct XYCategoryLabels {
  std::string measures, rigidBodies, flexibleBodies, genericForces, genericTorques, tires, contacts,
      extSubroutines;
};

struct XYResultValue {
  bool valid = false;
  double value = 0.0;   ///< passed through single precision
  std::string problem;  ///< why there is no value
};

/// The channel's value at the output step (from 0). Results of the channel's kind that are not
/// loaded give the valid value 0.0; so does a path of no category.
XYResultValue lookUpResultValue(DATABASE& db, const XYCategoryLabels& labels,
                                const XYChannelPath& path, int step);
