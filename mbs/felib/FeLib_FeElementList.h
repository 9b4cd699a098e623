#pragma once

#include <string>
#include <vector>

#include "FeLib_FeElement.h"

// Ordered list of element pointers; it does not own the elements.
class FeLib_FeElementList : public FeLib_Item {
 public:
  FeLib_FeElementList() = default;
  FeLib_FeElementList(const FeLib_FeElementList&) = delete;
  ~FeLib_FeElementList() override = default;

  std::string getClassName() const override { return "FeLib_FeElementList"; }

  std::vector<FeLib_FeElement*> elements;
};
