// The layers of a plot page: deleting by name passes over the page's own layers (axes,
// coordinate box, legend, title) of the same name, and deleting all ends with every user
// layer gone, also when a listed name has no user layer of its own.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "XYPlotPage.h"

namespace {

class Page : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "page");
    page.m_panel = new wxPanel(frame);
    page.m_chart = new mpWindow(page.m_panel, 1, wxDefaultPosition, wxSize(590, 510));
    page.m_scaleX = new mpScaleX("X-Axis", mpALIGN_BOTTOM, false);
    page.m_scaleY = new mpScaleY("Y-Axis", mpALIGN_LEFT, false);
    page.m_infoCoords = new mpInfoCoords(wxRect(850, 480, 10, 10), wxWHITE_BRUSH);
    page.m_legend = new mpInfoLegend(wxRect(850, 60, 40, 40), wxWHITE_BRUSH);
    page.m_title = new mpText("Title", 50, 1);
    for (mpLayer* own : std::initializer_list<mpLayer*>{
             page.m_scaleX, page.m_scaleY, page.m_infoCoords, page.m_legend, page.m_title})
      page.m_chart->AddLayer(own);
  }
  void TearDown() override {
    delete page.m_chart;
    page.m_chart = nullptr;
    frame->Destroy();
  }
  mpFXYVector* add(const wxString& name) {
    auto* layer = new mpFXYVector(name, 3);
    page.m_chart->AddLayer(layer);
    page.m_layerNames.push_back(name);
    ++page.m_layerCount;
    return layer;
  }
  bool holds(mpLayer* layer) const {
    for (unsigned i = 0; i < page.m_chart->CountAllLayers(); ++i)
      if (page.m_chart->GetLayer(i) == layer) return true;
    return false;
  }

  wxFrame* frame = nullptr;
  XYPlotPage page;
};

TEST_F(Page, DeleteByNamePassesOverThePagesOwnLayers) {
  add("curve");
  mpFXYVector* axisNamed = add("X-Axis");
  mpFXYVector* unnamed = add("");
  page.DeleteLayer("X-Axis");
  EXPECT_FALSE(holds(axisNamed));
  EXPECT_TRUE(holds(page.m_scaleX));
  page.DeleteLayer("");  // the coordinate box has the empty name too
  EXPECT_FALSE(holds(unnamed));
  EXPECT_TRUE(holds(page.m_infoCoords));
  EXPECT_EQ(page.m_layerNames, std::vector<wxString>{"curve"});
  EXPECT_EQ(page.m_layerCount, 1u);
  page.DeleteLayer("Title");  // no user layer of that name: nothing changes
  EXPECT_EQ(page.m_layerCount, 1u);
  EXPECT_EQ(page.m_chart->CountAllLayers(), 6u);
}

TEST_F(Page, DeleteOfTwoLayersOfOneNameTakesTheFirst) {
  mpFXYVector* first = add("same");
  mpFXYVector* second = add("same");
  page.DeleteLayer("same");
  EXPECT_FALSE(holds(first));
  EXPECT_TRUE(holds(second));
  EXPECT_EQ(page.FindLayerName("same"), 0u);
  EXPECT_EQ(page.FindLayerName("other"), static_cast<unsigned>(-1));
}

TEST_F(Page, DeleteAllEndsWithEveryUserLayerGone) {
  add("a");
  mpFXYVector* renamedAway = add("Y-Axis");
  add("b");
  // the listed name of the second went to the axis (as Apply renames the first layer of a
  // name, which is the axis): the user layer keeps "Y-Axis", its entry reads "renamed"
  page.m_layerNames[1] = "renamed";
  page.DeleteAllLayers();
  EXPECT_FALSE(holds(renamedAway));
  EXPECT_EQ(page.m_chart->CountAllLayers(), 5u);
  EXPECT_TRUE(page.m_layerNames.empty());
  EXPECT_EQ(page.m_layerCount, 0u);
  page.DeleteAllLayers();  // on a page without user layers
  EXPECT_EQ(page.m_chart->CountAllLayers(), 5u);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display for the page's chart\n");
    return 77;
  }
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
