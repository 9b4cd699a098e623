#pragma once

// A text over the chart, such as its title: its name is the text, placed centred at offsetX
// percent of the plot area's width and offsetY percent of the window's height.
#include "mpLayer.h"

class mpText : public mpLayer {
 public:
  mpText(const wxString& name = "Title", int offsetX = 5, int offsetY = 50);
  bool HasBBox() override { return false; }
  void Plot(wxDC& dc, mpWindow& window) override;

 private:
  int m_offsetX, m_offsetY;
};
