#pragma once

#include "TIR_TireParameters.h"

/// Parameter store of an MF 6.1 tyre: its 177 required keys and the defaults of the keys that a
/// property file may lack.
/// A QDRP1 that is an even whole number refuses the tyre.
class TIR_TireParameters_MF61 : public TIR_TireParameters {
 public:
  explicit TIR_TireParameters_MF61(IO_DataModelBlock* tyreBlock);
  std::string getClassName() const override { return "TIR_TireParameters_MF61"; }
};
