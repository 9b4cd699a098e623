#pragma once

#include "TIR_TireParameters.h"

/// Parameter store of a PAC2002 tyre: its 156 required keys and the defaults of the keys that a
/// property file may lack. The load scaling is LFZ0 (digit zero), the radius factor QREO
/// (letter O), as the property files spell them.
class TIR_TireParameters_PAC2002 : public TIR_TireParameters {
 public:
  explicit TIR_TireParameters_PAC2002(IO_DataModelBlock* tyreBlock);
  std::string getClassName() const override { return "TIR_TireParameters_PAC2002"; }
};
