/*
 * Keeps copies of the samples with their bounds, and one cursor that both drawing and the search
 * by x move.
 */
#include "mpFXYVector.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>

mpFXYVector::mpFXYVector(const wxString& name, int flags) : mpFXY(name, flags) {}

void mpFXYVector::SetData(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (xs.size() != ys.size()) {
    wxLogError("wxMathPlot error: X and Y vector are not of the same length!");
    return;
  }
  m_xs = xs;
  m_ys = ys;
  m_index = 0;
  if (m_xs.empty()) {
    m_minX = m_minY = -1;
    m_maxX = m_maxY = 1;
    return;
  }
  const auto [minX, maxX] = std::minmax_element(m_xs.begin(), m_xs.end());
  const auto [minY, maxY] = std::minmax_element(m_ys.begin(), m_ys.end());
  m_minX = *minX;
  m_maxX = *maxX;
  // y widened by a tenth of the size of each end
  m_minY = *minY - std::fabs(0.1 * *minY);
  // Ends of 2 and 10 become 1.8 and 11, while an end at 0 gets no margin.
  m_maxY = *maxY + std::fabs(0.1 * *maxY);
}

bool mpFXYVector::GetNextXY(double& x, double& y) {
  const std::size_t step = static_cast<std::size_t>(std::max(m_sampleStep, 1));
  if (m_index + step > m_xs.size()) return false;
  x = m_xs[m_index];
  y = m_ys[m_index];
  m_index += step;
  return true;
}

int mpFXYVector::GetVisibleIndexRange(int&, double&, double&) { return 1; }

void mpFXYVector::GetNextY(double x, double& y) {
  if (m_xs.empty()) return;
  // After a full read the cursor stands past the last sample, so it is limited first.
  std::size_t i = std::min(m_index, m_xs.size() - 1);
  // The search only goes forward; beyond the last sample it gives that sample's y.
  if (x > m_xs[i]) {
    while (i + 1 < m_xs.size() && m_xs[i] < x) ++i;
    m_index = i;
  }
  y = m_ys[i];
}
