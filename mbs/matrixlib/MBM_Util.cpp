#include "MBM_Util.h"

#include <cstdint>
#include <ctime>
#include <locale>
#include <sstream>

double MBM_readZeroTolerance() {
  static const double tolerance = [] {
    std::istringstream in("1.0e-" + std::to_string(10));
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return value;
  }();
  return tolerance;
}

namespace {
// linear congruential generator of the classic C library, one state per thread
thread_local std::uint32_t randomState = 1;
}  // namespace

void MBM_reseedRandom() { randomState = static_cast<std::uint32_t>(std::time(nullptr)); }

int MBM_drawRandom() {
  randomState = randomState * 1103515245u + 12345u;
  return static_cast<int>((randomState / 65536u) % 32768u);
}
