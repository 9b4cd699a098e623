#pragma once

#include <cstdint>

#include "FeLib_Item.h"

// An item with a label, compared as an unsigned number; never created by itself.
class FeLib_LabeledObject : public FeLib_Item {
 public:
  uint32_t label = 0;

 protected:
  FeLib_LabeledObject() = default;
  FeLib_LabeledObject(const FeLib_LabeledObject&) = default;
};
