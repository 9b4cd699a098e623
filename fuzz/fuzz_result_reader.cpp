// The studio's result-file readers (.srf, .vrf, .arf, .frf, .mrf) on a model of two bodies, a
// force against the ground, a force between the bodies and a measure. The input holds the five
// files in that order, separated by NUL bytes (a file left out is missing). What an import
// accepts must be whole: every kind it keeps holds one row of finite numbers per output step
// of each element; then every step is shown.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DATABASE.h"
#include "FZ_InputFile.h"
#include "StudioModels.h"
#include "StudioTestDoubles.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// what the studio keeps of a run are finite numbers
template <class Number>
void requireFinite(const Number* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) require(std::isfinite(values[i]));
}

void buildModel(studiotest::Studio& s) {
  studiotest::addBody(s.db, s.view, "a", 1);
  studiotest::addBody(s.db, s.view, "b", 2);
  s.db.AddGenericForce(studiotest::groundForce("push", "a", "Space fixed", "1"));
  GenericForceRecord pair = studiotest::groundForce("spring", "a", "Space fixed", "1");
  pair.body2 = "b";
  s.db.AddGenericForce(pair);
  MeasureRecord m;
  m.name = "gap";
  s.db.AddMeasure(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // the input's parts; the state file is always there, possibly empty
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 5)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  static const char* const kinds[] = {".srf", ".vrf", ".arf", ".frf", ".mrf"};
  std::string base;
  for (std::size_t k = 0; k < 5; ++k) {
    const std::string name = std::string("run") + kinds[k];
    if (k < parts.size()) {
      const std::string path =
          fuzzInputFile(reinterpret_cast<const uint8_t*>(parts[k].data()), parts[k].size(), name);
      if (k == 0) base = path.substr(0, path.size() - 4);
    } else {
      std::remove((base + kinds[k]).c_str());  // left by an earlier input
    }
  }

  studiotest::Studio s;
  buildModel(s);
  if (!s.db.ImportResults(base)) return 0;
  const auto steps = static_cast<std::size_t>(s.db.resultStepCount);
  require(s.db.stateResultsLoaded && steps > 0 && s.db.resultTimes.size() == steps);
  require(s.db.stateResults.size() == 2);
  for (const BodyStateResult& body : s.db.stateResults) {
    require(body.pose.size() == 13 * steps);
    requireFinite(body.pose.data(), body.pose.size());
  }
  for (const auto* motion : {&s.db.velocityResults, &s.db.accelerationResults})
    if (!motion->empty()) {
      require(motion->size() == 2);
      for (const BodyMotionResult& body : *motion) {
        require(body.motion.size() == 8 * steps);
        requireFinite(body.motion.data(), body.motion.size());
      }
    }
  require(s.db.velocityResultsLoaded == !s.db.velocityResults.empty());
  require(s.db.accelerationResultsLoaded == !s.db.accelerationResults.empty());
  if (s.db.forceResultsLoaded) {
    require(s.db.forceResults.size() == 2 && s.db.singleBodyForces.size() == 2);
    for (const auto& force : s.db.forceResults) {
      require(force.size() == steps);
      for (const ForceResultStep& row : force) requireFinite(row.values, 28);
    }
  }
  if (s.db.measureResultsLoaded) {
    require(s.db.measureResults.size() == 1);
    require(s.db.measureResults[0].size() == steps);
    requireFinite(s.db.measureResults[0].data(), steps);
  }
  s.db.forceIconScale = 0.5;
  for (std::size_t k = 0; k < steps && k < 50; ++k) s.db.ApplyResultStep(static_cast<int>(k));
  return 0;
}
