#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The identifiers of a body's actors by position: a list of a given length in which every
/// position past the registered actors reads as the fill text. Only the identifiers written
/// are stored, so a body without actors holds no text.
class MBS_ActorIdentifiers {
 public:
  MBS_ActorIdentifiers(std::size_t length, const std::string& fill);

  std::size_t size() const { return length; }
  /// The identifier at position i; the fill text where none was written.
  const std::string& operator[](std::size_t i) const;
  /// Lengthens (or shortens) the list; new positions read as the fill text.
  void resize(std::size_t newLength);
  /// Writes the identifier at position i; nothing for a position past the length.
  void set(std::size_t i, const std::string& identifier);

 private:
  std::size_t length;
  std::string fill;
  /// positions 0 .. written.size() - 1; the positions between written ones hold the fill
  std::vector<std::string> written;
};
