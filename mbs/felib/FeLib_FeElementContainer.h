#pragma once

#include <string>

#include "FeLib_FeElementList.h"

// Element list that owns its elements.
class FeLib_FeElementContainer : public FeLib_FeElementList {
 public:
  /// Empty, with room for capacity elements.
  explicit FeLib_FeElementContainer(unsigned capacity);
  ~FeLib_FeElementContainer() override;

  std::string getClassName() const override { return "FeLib_FeElementContainer"; }

  /// Appends and takes the element; a null pointer is ignored.
  void addElement(FeLib_FeElement* element);
};
