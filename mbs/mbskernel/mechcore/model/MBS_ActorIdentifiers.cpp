/*
 * Reads and writes a list that stores text only up to the highest written position; set fills gaps
 * with the fill text, and resize drops stored entries past the new length.
 */
#include "MBS_ActorIdentifiers.h"

MBS_ActorIdentifiers::MBS_ActorIdentifiers(std::size_t length, const std::string& fill)
    : length(length), fill(fill) {}

const std::string& MBS_ActorIdentifiers::operator[](std::size_t i) const {
  return i < written.size() ? written[i] : fill;
}

void MBS_ActorIdentifiers::resize(std::size_t newLength) {
  length = newLength;
  if (written.size() > length) written.resize(length);
}

void MBS_ActorIdentifiers::set(std::size_t i, const std::string& identifier) {
  if (i >= length) return;
  if (i >= written.size()) written.resize(i + 1, fill);
  written[i] = identifier;
}
