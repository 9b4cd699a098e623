#pragma once

// One plot page of the XY plot window: a notebook panel with a chart, its own layers (axes,
// coordinate box, legend, title) and the names of the user layers in the order added.
#include <wx/panel.h>

#include <vector>

#include "chartkit.h"

class XYPlotPage {
 public:
  XYPlotPage() = default;
  ~XYPlotPage();
  XYPlotPage(const XYPlotPage&) = delete;
  XYPlotPage& operator=(const XYPlotPage&) = delete;

  /// Deletes the first user layer of the chart with that name and its entry of m_layerNames;
  /// the page's own layers are never deleted, and a name no user layer has changes nothing.
  void DeleteLayer(const wxString& name);
  /// Deletes every user layer of the page and empties m_layerNames, also when a listed name
  /// finds no user layer of its own; the page's own layers stay.
  void DeleteAllLayers();
  /// Index of the first entry of m_layerNames equal to name; all ones when none is.
  unsigned FindLayerName(const wxString& name) const;
  /// True for the axes, coordinate box, legend and title of the page.
  bool IsOwnLayer(const mpLayer* layer) const;

  bool m_ticks = false;
  unsigned m_layerCount = 0;
  wxPanel* m_panel = nullptr;
  mpWindow* m_chart = nullptr;
  mpInfoCoords* m_infoCoords = nullptr;
  mpScaleX* m_scaleX = nullptr;
  mpScaleY* m_scaleY = nullptr;
  mpInfoLegend* m_legend = nullptr;
  mpText* m_title = nullptr;
  std::vector<wxString> m_layerNames;
};
