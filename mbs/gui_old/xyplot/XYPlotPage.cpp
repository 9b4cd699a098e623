#include "XYPlotPage.h"

XYPlotPage::~XYPlotPage() {
  delete m_chart;  // takes every layer with it
  m_chart = nullptr;
  m_layerNames.clear();
}

bool XYPlotPage::IsOwnLayer(const mpLayer* layer) const {
  return layer == m_infoCoords || layer == m_scaleX || layer == m_scaleY || layer == m_legend ||
         layer == m_title;
}

unsigned XYPlotPage::FindLayerName(const wxString& name) const {
  for (unsigned i = 0; i < m_layerNames.size(); ++i)
    if (m_layerNames[i] == name) return i;
  return static_cast<unsigned>(-1);
}

void XYPlotPage::DeleteLayer(const wxString& name) {
  // the first user layer of that name: the page's own layers of the same name are passed over
  mpLayer* found = nullptr;
  for (unsigned i = 0; i < m_chart->CountAllLayers() && found == nullptr; ++i) {
    mpLayer* layer = m_chart->GetLayer(i);
    if (layer->GetName() == name && !IsOwnLayer(layer)) found = layer;
  }
  const unsigned entry = FindLayerName(name);
  if (found == nullptr || entry >= m_layerNames.size()) return;
  m_chart->DelLayer(found, true, true);
  m_layerNames.erase(m_layerNames.begin() + entry);
  --m_layerCount;
}

void XYPlotPage::DeleteAllLayers() {
  while (m_layerCount != 0 && !m_layerNames.empty()) {
    const unsigned before = m_layerCount;
    DeleteLayer(wxString(m_layerNames.front()));
    if (m_layerCount == before) break;  // a listed name without a user layer of its own
  }
  // what is left (a user layer whose listed name went to one of the page's own layers) goes too
  for (unsigned i = m_chart->CountAllLayers(); i-- > 0;) {
    mpLayer* layer = m_chart->GetLayer(i);
    if (!IsOwnLayer(layer)) m_chart->DelLayer(layer, true, false);
  }
  m_layerNames.clear();
  m_layerCount = 0;
}
