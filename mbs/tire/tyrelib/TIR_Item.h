#pragma once

#include <string>

/// Base of the tyre objects that collect an error text.
class TIR_Item {
 public:
  TIR_Item() = default;
  virtual ~TIR_Item() = default;
  virtual std::string getClassName() const { return "TIR_Item"; }

  std::string errorText;
};
