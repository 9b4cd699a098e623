/*
 * Holds two reports on an imported flexible body to their wording, title and error flag. The unit
 * report echoes the four unit names and then gives a verdict on the set; the centre of mass report
 * grades the distance from the origin. Both get plain values and return a GUI_Report, so no body
 * or window is needed.
 */
#include "GUI_FlexBodyReports.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FlexBodyReports, UnitSets) {
  // A set passes when mass times length over time squared gives the force unit: 1000 kg times
  // 0.001 m/s² is 1 N, so megagram and millimeter fit. Kilogram with millimeter gives 0.001 N and
  // is refused, as are empty names.
  const struct {
    const char* units[4];
    const char* verdict;
    bool error;
  } cases[] = {
      {{"MEGAGRAM", "MILLIMETER", "SECOND", "NEWTON"},
       "Note, that this is a consistent set of units. Use megagramm(tons) and millimeter in "
       "Talvero "
       "as well!\n",
       false},
      {{"KILOGRAM", "METER", "SECOND", "NEWTON"},
       "Note, that this is a consistent set of units. Use kilogramm(tons) and meter in Talvero as "
       "well!\n",
       false},
      {{"KILOGRAM", "MILLIMETER", "SECOND", "NEWTON"}, "will not work in Talvero", true},
      {{"", "", "", ""}, "will not work in Talvero", true},
  };
  for (const auto& c : cases) {
    const GUI_Report r = GUI_mtxUnitReport(c.units[0], c.units[1], c.units[2], c.units[3]);
    SCOPED_TRACE(r.text);
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" test. The verdict is then searched for anywhere in the text.
    EXPECT_EQ(r.text.rfind(std::string("The units used in the mtx file are:\nMass: ") + c.units[0] +
                               "\nLength: " + c.units[1] + "\nTime: " + c.units[2] +
                               "\nForce: " + c.units[3] + "\n\n",
                           0),
              0u);
    EXPECT_NE(r.text.find(c.verdict), std::string::npos);
    EXPECT_EQ(r.title, "Information");
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(FlexBodyReports, CentreOfMassOffTheFrame) {
  const std::string head = "The coordinates (x,y,z) of the center of mass are : ";
  const double nan = std::nan("");
  // The rows stand for three grades: 0.0005 is reported without remark, 0.05 adds a warning but is
  // no error, and 0.1 is already an error with its own title.
  const struct {
    double c[3];
    const char* text;
    const char* title;
    bool error;
  } cases[] = {
      {{0.0005, 0, 0}, "0.0005  0  0\n", "Information", false},
      {{0.05, 0, 0},
       "0.05  0  0\nTalvero expects a buckens frame formulation!\nAs a consequence, the "
       "coordinates of the flex bodies center of mass have to be 0,0,0. The distance from the "
       "actual center of mass is 0.05 mm and should be 0 mm. Please check that this deviation "
       "comes from numerical reasons.\nNote, that a violation of the buckens frame condition can "
       "lead to wrong simulation results!\n",
       "Information",
       false},
      {{0.1, 0, 0},
       "0.1  0  0\nTalvero expects a buckens frame formulation!\nAs a consequence, the "
       "coordinates of the flex bodies center of mass have to be 0,0,0. The distance from the "
       "actual center of mass is 0.1 mm and should be 0 mm. Note, that this is a violation of "
       "the buckens frame condition and will lead to wrong simulation results!\nPlease move your "
       "Finite Element structure so that the center of mass is in 0,0,0, compute the modes "
       "again and reimport it into Talvero.\n",
       "Information concerning the center of mass",
       true},
  };
  for (const auto& c : cases) {
    const GUI_Report r = GUI_centreOfMassReport(c.c);
    EXPECT_EQ(r.text, head + c.text);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.error, c.error);
  }
  // NaN compares false with every limit, so the grading must let such a centre end in the error
  // grade and not pass it as small.
  const double massless[3] = {nan, nan, nan};  // a zero mass divides to NaN
  const GUI_Report r = GUI_centreOfMassReport(massless);
  EXPECT_EQ(r.title, "Information concerning the center of mass");
  EXPECT_TRUE(r.error);
}
