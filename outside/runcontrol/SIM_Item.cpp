/*
 * Hands out the collected error text through a caller's string.
 */
#include "SIM_Item.h"

void SIM_Item::getErrorString(std::string* text) const {
  if (text != nullptr) *text = errorString;
}
