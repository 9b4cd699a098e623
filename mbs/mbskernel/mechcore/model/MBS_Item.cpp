/*
 * Both overloads append to the same error text without adding a separator.
 */
#include "MBS_Item.h"

void MBS_Item::appendErrorString(const std::string& text) { errorString += text; }

void MBS_Item::appendErrorString(std::string* text) {
  if (text != nullptr) errorString += *text;
}
