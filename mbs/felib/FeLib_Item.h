#pragma once

#include <string>

// Root of the FE data library. The item text is empty in every object of the library; a copy
// starts with an empty item text rather than copying it.
class FeLib_Item {
 public:
  FeLib_Item() = default;
  FeLib_Item(const FeLib_Item&) {}
  FeLib_Item& operator=(const FeLib_Item&) = delete;
  virtual ~FeLib_Item() = default;

  virtual std::string getClassName() const { return "FeLib_Item"; }

  std::string itemText;
};
