/*
 * Sets up the shared converter data; the base convert does no work and returns false, leaving
 * conversion to overrides.
 */
#include "FeLib_FlexBodyConverter.h"

// The names must follow the order of the Output enum.
FeLib_FlexBodyConverter::FeLib_FlexBodyConverter(const std::vector<double>& ratios)
    : dampingRatios(ratios), outputNames{".mass", ".Wtf",    ".Wff",  ".Wrf",
                                         ".Mred", ".Itt_tt", ".Kred", ".Dred"} {}

bool FeLib_FlexBodyConverter::convert(bool, bool) { return false; }

bool FeLib_FlexBodyConverter::isCenterOfMassValid() { return true; }
