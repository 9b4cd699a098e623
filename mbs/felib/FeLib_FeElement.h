#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FeLib_LabeledObject.h"

// FE element: the labels of its corner nodes (three for the faces of a face list).
class FeLib_FeElement : public FeLib_LabeledObject {
 public:
  FeLib_FeElement() = default;
  FeLib_FeElement(const FeLib_FeElement&) = delete;
  FeLib_FeElement& operator=(const FeLib_FeElement&) = delete;

  std::string getClassName() const override { return "FeLib_FeElement"; }

  /// empty in every element the system creates; not copied
  std::vector<std::vector<int32_t>> intLists;
  int32_t attribute = 0;
  std::vector<int32_t> nodeLabels;
};
