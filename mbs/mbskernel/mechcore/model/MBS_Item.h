#pragma once

#include <string>
#include <typeinfo>

#include "mechcore_export.h"

/// Root of all kernel objects: a class name and an error text that is only ever appended to.
class MECHCORE_API MBS_Item {
 public:
  MBS_Item() = default;
  MBS_Item(const MBS_Item&) = default;
  MBS_Item& operator=(const MBS_Item&) = default;
  virtual ~MBS_Item() = default;

  virtual std::string getClassName() const { return "MBS_Item"; }
  /// Appends the text unchanged to the error text.
  virtual void appendErrorString(const std::string& text);
  virtual void appendErrorString(std::string* text);

  bool isErrorOccured() const { return !errorString.empty(); }
  const std::string& getErrorString() const { return errorString; }

  std::string errorString;
};

/// True when object's class name is name, T being the class of that name: an object of
/// exactly T passes without forming its name (getClassName builds a string on the heap).
template <class T, class U>
bool MBS_hasClassName(const U& object, const char* name) {
  return typeid(object) == typeid(T) || object.getClassName() == name;
}
