#pragma once

// A series over its own copies of x and y samples. Its bounds are the x range of the samples
// and the y range widened by a tenth of the size of each end; without samples -1 to 1.
#include <cstddef>
#include <vector>

#include "mpFXY.h"

class mpFXYVector : public mpFXY {
 public:
  explicit mpFXYVector(const wxString& name = wxEmptyString, int flags = 0);

  /// Copies both arrays. Arrays of different lengths log "wxMathPlot error: X and Y vector are
  /// not of the same length!" and leave the series as it was.
  void SetData(const std::vector<double>& xs, const std::vector<double>& ys);
  std::size_t GetSampleCount() const { return m_xs.size(); }

  double GetMinX() override { return m_minX; }
  double GetMaxX() override { return m_maxX; }
  double GetMinY() override { return m_minY; }
  double GetMaxY() override { return m_maxY; }

  void Rewind() override { m_index = 0; }
  bool GetNextXY(double& x, double& y) override;
  int GetVisibleIndexRange(int& width, double& xMin, double& xMax) override;
  void GetNextY(double x, double& y) override;

 private:
  std::vector<double> m_xs, m_ys;
  std::size_t m_index = 0;  ///< read cursor
  double m_minX = -1, m_maxX = 1, m_minY = -1, m_maxY = 1;
};
