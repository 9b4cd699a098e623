#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "TIR_Item.h"

class IO_DataModelBlock;

/// The coefficients of one tyre property file as named constants of the formula nodes. A model
/// subclass registers its required keys, loads the file, adds its defaults and caches three
/// values. Loading never stops at a problem: messages collect in errorText, and the required
/// keys that have no value (missing without default, or not a number) collect, one "WARNING"
/// line each, in warningText.
class TIR_TireParameters : public TIR_Item {
 public:
  explicit TIR_TireParameters(IO_DataModelBlock* tyreBlock);
  std::string getClassName() const override { return "TIR_TireParameters"; }

  void requireKey(const std::string& key);
  /// Reads the file that the block's Path2TirePar names (relative to the block's directory
  /// when relative) and turns the required keys found into constants.
  void loadTirFile();
  void addParameter(const std::string& name, double value);
  /// Value of the first parameter of that name; 0.0 when there is none.
  double getParameter(const std::string& name) const;
  /// Appends a WARNING line for every key still missing that has no constant.
  void warnAboutMissingKeys();

  /// A key that a model's property file may lack, and the value it then takes.
  struct Default {
    const char* key;
    double value;
  };
  /// The whole load of a model's set: require the keys, load the file, add the defaults of
  /// the keys still missing (which stay missing), warn about the others, cache three values.
  void loadModel(const char* const* keys, std::size_t numKeys, const Default* defaults,
                 std::size_t numDefaults);

  /// The property file path as loadTirFile resolves it from the block.
  static std::string tirPath(IO_DataModelBlock* block);

  double verticalStiffness = 0.0;
  double unloadedRadius = 0.0;
  double nominalLoad = 0.0;
  std::vector<std::string> missingKeys;
  std::vector<std::string> parameterNames;
  std::vector<double> parameterValues;
  std::vector<std::string> requiredKeys;
  IO_DataModelBlock* tyreBlock;
  std::string warningText;
  bool fileLoaded = false;
  /// Required keys whose value was not a number.
  std::vector<std::string> badKeys;
  /// (required key, another spelling that files use for it), read where the file has no value
  /// of the required key.
  std::vector<std::pair<std::string, std::string>> alternativeSpellings;

 private:
  std::vector<std::pair<std::string, double>> spelledOtherwise;
};
