#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "FeLib_Item.h"
#include "MBM_GeneralDenseMatrix.h"

// Base of the converters that turn FE modal data into the matrices of a modally reduced
// flexible body. The item text is the converter's error text.
class FeLib_FlexBodyConverter : public FeLib_Item {
 public:
  /// output positions
  enum Output { Mass = 0, Wtf = 1, Wff = 2, Wrf = 3, Mred = 4, Itt_tt = 5, Kred = 6, Dred = 7 };

  explicit FeLib_FlexBodyConverter(const std::vector<double>& dampingRatios);
  FeLib_FlexBodyConverter(const FeLib_FlexBodyConverter&) = delete;

  std::string getClassName() const override { return "FeLib_FlexBodyConverter"; }
  virtual bool convert(bool itf, bool quadratic);
  virtual bool isCenterOfMassValid();

  /// Appends the text to the error text, nothing in between.
  void appendErrorString(const std::string& text) { itemText += text; }

  std::vector<double> dampingRatios;
  /// ".mass", ".Wtf", ".Wff", ".Wrf", ".Mred", ".Itt_tt", ".Kred", ".Dred"; each may be null
  std::array<std::unique_ptr<MBM_GeneralDenseMatrix>, 8> outputs;
  std::array<std::string, 8> outputNames;
};
