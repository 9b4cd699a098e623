// The chart kit: series bounds and the refusal of arrays of different lengths, the forward-only
// lookup of y, layer lookup by name, and the view's fit on screen and off screen.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chartkit.h"

namespace {

// collects logged errors in place of showing them
class ErrorCollector : public wxLog {
 public:
  std::vector<wxString> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
    if (level == wxLOG_Error) errors.push_back(text);
  }
};

struct BoundsCase {
  std::vector<double> xs, ys;
  double minX, maxX, minY, maxY;
};

TEST(mpFXYVector, BoundsFollowTheSamplesWithATenthOfEachYEnd) {
  // Each y bound is its extreme sample moved out by a tenth of its own size: -2 gives -2.2, 4
  // gives 4.4, and -1 as the top gives -0.9. Zero has no tenth to add, x gets no such margin, and
  // an empty series reads -1 to 1.
  const BoundsCase cases[] = {
      {{}, {}, -1, 1, -1, 1},
      {{0, 1, 2}, {-2, 0, 4}, 0, 2, -2.2, 4.4},
      {{3, -1}, {1, 2}, -1, 3, 0.9, 2.2},
      {{0.5}, {0}, 0.5, 0.5, 0, 0},
      {{0, 1}, {-5, -1}, 0, 1, -5.5, -0.9},
  };
  for (const BoundsCase& c : cases) {
    mpFXYVector series("s", 3);
    series.SetData(c.xs, c.ys);
    EXPECT_DOUBLE_EQ(series.GetMinX(), c.minX);
    EXPECT_DOUBLE_EQ(series.GetMaxX(), c.maxX);
    EXPECT_DOUBLE_EQ(series.GetMinY(), c.minY);
    EXPECT_DOUBLE_EQ(series.GetMaxY(), c.maxY);
    EXPECT_EQ(series.GetSampleCount(), c.xs.size());
  }
}

TEST(mpFXYVector, ArraysOfDifferentLengthsAreRefusedWithTheKitsError) {
  auto* collector = new ErrorCollector;
  // The call returns the replaced target, which this pointer holds until it is put back at the
  // end.
  std::unique_ptr<wxLog> previous(wxLog::SetActiveTarget(collector));
  mpFXYVector series("s", 3);
  series.SetData({0, 1, 2}, {5, 6});
  ASSERT_EQ(collector->errors.size(), 1u);
  EXPECT_EQ(collector->errors[0], "wxMathPlot error: X and Y vector are not of the same length!");
  EXPECT_EQ(series.GetSampleCount(), 0u);
  EXPECT_EQ(series.GetMinX(), -1);
  EXPECT_EQ(series.GetMaxY(), 1);
  series.Rewind();
  double x = 0, y = 0;
  EXPECT_FALSE(series.GetNextXY(x, y));
  // release hands the old target back to wxWidgets; the call returns the collector, which is
  // deleted here.
  delete wxLog::SetActiveTarget(previous.release());
}

TEST(mpFXYVector, NextYMovesOnlyForward) {
  mpFXYVector series;
  double y = -1;
  series.GetNextY(1.0, y);  // no samples: nothing written
  EXPECT_EQ(y, -1);
  series.SetData({0, 1, 2}, {10, 11, 12});
  series.Rewind();
  // Each row holds the x asked for and the y expected. 0.5 moves on to the sample at 1, 0.2 cannot
  // move back from it, and 7 lies past the end and stays on the last sample.
  const double steps[][2] = {{0.5, 11}, {0.2, 11}, {2, 12}, {7, 12}, {0, 12}};
  for (const auto& step : steps) {
    series.GetNextY(step[0], y);
    EXPECT_EQ(y, step[1]) << "x " << step[0];
  }
  // behind the last sample, as after reading every sample
  series.Rewind();
  for (double x = 0; series.GetNextXY(x, y);) {
  }
  series.GetNextY(1.0, y);
  EXPECT_EQ(y, 12);
}

// Gives each test a chart with five layers at positions 0 to 4, none with data bounds; series
// added by a test start at 5. The tests rely on these positions and on the margins.
class ChartWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(700, 600));
    chart = new mpWindow(frame, 1, wxDefaultPosition, wxSize(590, 510), wxSUNKEN_BORDER);
    chart->SetClientSize(600, 400);
    chart->SetMargins(35, 20, 50, 100);
    chart->AddLayer(new mpScaleX("X-Axis", mpALIGN_BOTTOM, false));
    chart->AddLayer(new mpScaleY("Y-Axis", mpALIGN_LEFT, false));
    auto* coords = new mpInfoCoords(wxRect(850, 480, 10, 10), wxWHITE_BRUSH);
    coords->SetVisible(false);
    chart->AddLayer(coords);
    chart->AddLayer(new mpInfoLegend(wxRect(850, 60, 40, 40), wxWHITE_BRUSH));
    chart->AddLayer(new mpText("", 50, 1));
  }
  // The frame takes its child chart along, and the chart's destructor deletes the layers it still
  // holds.
  void TearDown() override { frame->Destroy(); }

  // The chart owns the returned series; the pointer holds until the layer is deleted or the chart
  // goes.
  mpFXYVector* addSeries(const wxString& name, const std::vector<double>& xs,
                         const std::vector<double>& ys) {
    auto* series = new mpFXYVector(name, 3);
    series->SetData(xs, ys);
    series->SetContinuity(true);
    series->SetDrawOutsideMargins(false);
    series->SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    chart->AddLayer(series);
    return series;
  }

  wxFrame* frame = nullptr;
  mpWindow* chart = nullptr;
};

TEST_F(ChartWindow, LayersAreFoundByTheirExactNameInListOrder) {
  mpFXYVector* first = addSeries("Y-Axis", {0, 1}, {0, 1});
  mpFXYVector* curve = addSeries("curve", {0, 1}, {0, 1});
  addSeries("curve", {0, 1}, {0, 1});
  EXPECT_EQ(chart->GetLayerByName("curve"), curve);
  EXPECT_EQ(chart->GetLayerByName("Curve"), nullptr);
  EXPECT_EQ(chart->GetLayerByName("curve "), nullptr);
  // the page's own layers come first: the axis wins over the series of its name, and the empty
  // name finds the coordinate box
  EXPECT_EQ(chart->GetLayerByName("Y-Axis"), chart->GetLayer(1));
  EXPECT_NE(chart->GetLayerByName("Y-Axis"), first);
  EXPECT_EQ(chart->GetLayerByName(""), chart->GetLayer(2));
  EXPECT_TRUE(chart->DelLayer(curve, true));
  // The second curve moves up from position 7 to 6 when the first is deleted.
  EXPECT_EQ(chart->GetLayerByName("curve"), chart->GetLayer(6));
  // The pointer is already freed, but DelLayer only compares it with the list.
  EXPECT_FALSE(chart->DelLayer(curve));
  EXPECT_EQ(chart->CountAllLayers(), 7u);
}

TEST_F(ChartWindow, FitTakesTheBoundsOfEverySeriesHiddenOnesIncluded) {
  const wxSize client = chart->GetClientSize();
  addSeries("a", {0, 2}, {1, 2});
  // adding does not fit
  EXPECT_EQ(chart->GetDesiredXmin(), -1);
  EXPECT_EQ(chart->GetDesiredXmax(), 1);
  // Its y bounds are -11 to 0 and those of the first series 0.9 to 2.2, so the union is -11 to
  // 2.2.
  mpFXYVector* hidden = addSeries("b", {-4, 1}, {-10, 0});
  hidden->SetVisible(false);
  chart->Fit();
  EXPECT_DOUBLE_EQ(chart->GetDesiredXmin(), -4);
  EXPECT_DOUBLE_EQ(chart->GetDesiredXmax(), 2);
  EXPECT_DOUBLE_EQ(chart->GetDesiredYmin(), -11);
  EXPECT_DOUBLE_EQ(chart->GetDesiredYmax(), 2.2);
  // the range fills the plot area inside the margins
  EXPECT_EQ(chart->x2p(-4), 100);
  EXPECT_EQ(chart->x2p(2), client.x - 20);
  EXPECT_EQ(chart->y2p(2.2), 35);
  EXPECT_EQ(chart->y2p(-11), client.y - 50);
  // deleting keeps the view; the next fit takes the remaining bounds
  EXPECT_TRUE(chart->DelLayer(hidden, true));
  EXPECT_DOUBLE_EQ(chart->GetDesiredXmin(), -4);
  chart->Fit();
  EXPECT_DOUBLE_EQ(chart->GetDesiredXmin(), 0);
  EXPECT_DOUBLE_EQ(chart->GetDesiredYmin(), 0.9);
}

TEST_F(ChartWindow, EmptyOrDegenerateBoundsStillGiveAView) {
  chart->Fit();  // no series
  EXPECT_EQ(chart->GetDesiredXmin(), -1);
  EXPECT_EQ(chart->GetDesiredYmax(), 1);
  // A tenth of zero adds nothing, so the y bounds stay 0 to 0; Fit has to widen them to -1 to 1,
  // or the scale would divide by zero.
  addSeries("flat", {0, 1}, {0, 0});
  chart->Fit();
  EXPECT_LT(chart->GetDesiredYmin(), chart->GetDesiredYmax());
  EXPECT_TRUE(std::isfinite(chart->GetYscl()));
}

TEST_F(ChartWindow, OffScreenPictureShowsTheSameRangeAndLeavesTheView) {
  addSeries("line", {0, 10}, {0, 10});
  chart->Fit();
  const double xpos = chart->GetXpos(), xscl = chart->GetXscl();
  const wxBitmap bitmap = chart->RenderToBitmap(wxSize(800, 500));
  // Exact equality holds because the closing Fit repeats the earlier one with the same numbers.
  EXPECT_EQ(chart->GetXpos(), xpos);
  EXPECT_EQ(chart->GetXscl(), xscl);
  const wxImage image = bitmap.ConvertToImage();
  ASSERT_EQ(image.GetWidth(), 800);
  ASSERT_EQ(image.GetHeight(), 500);
  // y from -0 to 11: the diagonal's point (5, 5) in the 680 x 415 plot area of the picture
  const int px = 100 + static_cast<int>(std::lround(5.0 / 10.0 * 680));
  // Gives px 440 and py 35 + 226 = 261; 11 is the top of the y range, and pixels count down from
  // it.
  const int py = 35 + static_cast<int>(std::lround((11.0 - 5.0) / 11.0 * 415));
  // Taking the darkest pixel of a 5 by 5 square allows for rounding and soft edges. Grid lines are
  // gray at 190, so they alone cannot meet the limit of 80.
  int darkest = 255;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      darkest = std::min<int>(darkest, image.GetRed(px + dx, py + dy));
  EXPECT_LT(darkest, 80) << "no curve at " << px << ", " << py;
  // the background is white in the margin's corner
  EXPECT_EQ(image.GetRed(2, 2), 255);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests must work without a display, so it comes before wxWidgets is started.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new wxApp);
  // Starts wxWidgets without its event loop; the tests call the chart directly.
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display for the chart windows\n");
    return 77;
  }
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
