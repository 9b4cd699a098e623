/*
 * Supplies forces, constraints and measures with predictable results, plus helpers that build
 * settings blocks and take result files apart. A test gives each element its own base or slope,
 * lets a writer print the results, and then uses splitLines and rowValues to compare the text with
 * numbers it can work out by hand. The elements ignore the state vectors passed to them, so their
 * results do not depend on the model's motion.
 */
#pragma once

#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseVector.h"
#include "MBS_ExtConstraint.h"
#include "MBS_Force.h"
#include "MBS_Measure.h"

// Elements that fill the result buffers with known values: buffer k of an element with base b
// holds (b + 3k, b + 3k + 1, b + 3k + 2).
namespace results_test {

inline IO_DataModelBlock elementBlock(const std::string& type, const std::string& id) {
  return IO_DataModelBlock(type, id, "name_" + id, "");
}

// Each of the first count buffers needs storage for three entries; the others are not touched.
// With base 100, buffer 2 receives 106, 107 and 108.
inline void fillBuffers(double base, unsigned count, MBM_DenseVector* b[8]) {
  for (unsigned k = 0; k < count; ++k)
    for (unsigned i = 0; i < 3; ++i) b[k]->data[i] = base + 3.0 * k + i;
}

class TestForce : public MBS_Force {
 public:
  // The block is taken by value, so the address handed to the base class is good only during
  // construction. By default the force is not gravity and is written to the force file.
  TestForce(IO_DataModelBlock block, MBS_Model* owner, double base, bool gravity = false,
            bool written = true)
      : MBS_Force(&block, owner), base(base), gravity(gravity), written(written) {}

  bool isGravity() const override { return gravity; }
  bool isWrittenToForceResultFile() const override { return written; }
  void getGravityAcceleration(double* g) const override {
    g[0] = 0.0;
    // The base shows up in the y component, which lets a test tell several gravity elements apart.
    g[1] = base;
    g[2] = -9.81;
  }
  void getForceResults(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                       MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                       MBM_DenseVector* b1, MBM_DenseVector* b2, MBM_DenseVector* b3,
                       MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
                       MBM_DenseVector* b7, MBM_DenseVector* b8) override {
    MBM_DenseVector* b[8] = {b1, b2, b3, b4, b5, b6, b7, b8};
    fillBuffers(base, 8, b);
  }

  double base;
  bool gravity;
  bool written;
};

// A constraint on body "1"; a body-ground constraint fills only the first four buffers, as it
// may.
class TestConstraint : public MBS_ExtConstraint {
 public:
  // withBodies runs before the base class constructor, so the base already finds the body list in
  // the block.
  TestConstraint(IO_DataModelBlock block, MBS_Model* owner, unsigned index, unsigned rows,
                 double base, bool singleBody)
      : MBS_ExtConstraint(withBodies(block), owner, index, rows),
        base(base),
        singleBody(singleBody) {}

  bool isSingleBodyConstraint() const override { return singleBody; }
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
      MBS_ModelConstraintDofVector*, MBM_DenseVector* b1, MBM_DenseVector* b2, MBM_DenseVector* b3,
      MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6, MBM_DenseVector* b7,
      MBM_DenseVector* b8) override {
    MBM_DenseVector* b[8] = {b1, b2, b3, b4, b5, b6, b7, b8};
    // For a single-body constraint the last four buffers keep whatever the caller had in them.
    fillBuffers(base, singleBody ? 4 : 8, b);
  }

  double base;
  bool singleBody;

 private:
  // Changes the constructor's own copy of the block, so the caller's block gets no additional key.
  // It is static because no object exists yet when it is called.
  static IO_DataModelBlock* withBodies(IO_DataModelBlock& block) {
    block.addKeyValue("BodyIDs", "1, 0");
    return &block;
  }
};

// value = slope * t, refreshed only by evaluate
class TestMeasure : public MBS_Measure {
 public:
  TestMeasure(IO_DataModelBlock block, MBS_Model* owner, double slope)
      : MBS_Measure(&block, owner), slope(slope) {}

  // With slope 2 and t = 0.5 the inherited value becomes 1.0 and stays so until the next call,
  // which exposes a writer that prints without evaluating.
  double evaluate(double t, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                  MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) override {
    value = slope * t;
    return value;
  }

  double slope;
};

// A "Simulation" block with each key set to the value.
inline IO_DataModelBlock settingsBlock(std::initializer_list<const char*> keys,
                                       const std::string& value = "yes") {
  IO_DataModelBlock block("Simulation", "sim", "Simulation", "");
  for (const char* key : keys) block.addKeyValue(key, value);
  return block;
}

// A line break ends a line and does not start another: "a\n\nb\n" gives "a", "" and "b", and an
// empty text gives no lines.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    // A last line without a line break still counts.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The numbers of a row line; every value must be followed by one blank.
inline std::vector<double> rowValues(const std::string& line) {
  std::vector<double> values;
  std::string::size_type start = 0;
  while (start < line.size()) {
    std::string::size_type blank = line.find(' ', start);
    if (blank == std::string::npos) {
      // The sentinel makes the comparison fail: "1 2" gives 1 and -12345, whereas "1 2 " gives 1
      // and 2.
      values.push_back(-12345.0);  // a value without its blank
      break;
    }
    std::istringstream in(line.substr(start, blank - start));
    // The decimal point must be read as such whatever the global locale is.
    in.imbue(std::locale::classic());
    double value = -12345.0;
    in >> value;
    // Two blanks in a row also yield the sentinel, because reading from an empty piece leaves
    // value unchanged.
    values.push_back(value);
    start = blank + 1;
  }
  return values;
}

}  // namespace results_test
