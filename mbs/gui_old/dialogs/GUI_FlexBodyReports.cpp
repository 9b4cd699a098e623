/*
 * Builds the text, title and icon choice of two reports on a flexible body, one on its unit set
 * and one on its centre of mass. Both functions compute a GUI_Report from their arguments alone
 * and leave showing it to the caller.
 */
#include "GUI_FlexBodyReports.h"

#include <cmath>
#include <locale>
#include <sstream>

GUI_Report GUI_mtxUnitReport(const std::string& mass, const std::string& length,
                             const std::string& time, const std::string& force) {
  GUI_Report r;
  r.title = "Information";
  r.text = "The units used in the mtx file are:\nMass: " + mass + "\nLength: " + length +
           "\nTime: " + time + "\nForce: " + force + "\n\n";
  // Seconds and newtons belong to both accepted sets. The words are compared exactly, so "second",
  // or a mixture such as KILOGRAM with MILLIMETER, ends in the error report.
  const bool secondNewton = time == "SECOND" && force == "NEWTON";
  if (secondNewton && mass == "MEGAGRAM" && length == "MILLIMETER") {
    r.text +=
        "Note, that this is a consistent set of units. Use megagramm(tons) and millimeter in "
        "Talvero as well!\n";
  } else if (secondNewton && mass == "KILOGRAM" && length == "METER") {
    r.text +=
        "Note, that this is a consistent set of units. Use kilogramm(tons) and meter in "
        "Talvero as well!\n";
  } else {
    r.text +=
        "Note, that this set of units used in the mtx file will not work in Talvero. Create "
        "the mtx file once more with megagramm, millimeter, seconds and newton.\n";
    r.error = true;
  }
  return r;
}

GUI_Report GUI_centreOfMassReport(const double c[3]) {
  std::ostringstream out;
  // The classic locale gives a decimal point and no digit grouping, whatever locale the program
  // runs in.
  out.imbue(std::locale::classic());
  const double d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  out << "The coordinates (x,y,z) of the center of mass are : " << c[0] << "  " << c[1] << "  "
      << c[2] << "\n";
  GUI_Report r;
  r.title = "Information";
  // The distance falls into three bands: (0, 0.0003, 0.0004) gives 0.0005 and the coordinates
  // alone, (0, 0.03, 0.04) gives 0.05 and a request to check, and from 0.1 up the report becomes
  // an error.
  if (d < 0.001) {
    r.text = out.str();
    return r;
  }
  out << "Talvero expects a buckens frame formulation!\n"
      << "As a consequence, the coordinates of the flex bodies center of mass have to be 0,0,0. "
      << "The distance from the actual center of mass is " << d << " mm and should be 0 mm. ";
  if (d < 0.1) {
    out << "Please check that this deviation comes from numerical reasons.\n"
        << "Note, that a violation of the buckens frame condition can lead to wrong simulation "
           "results!\n";
  } else {  // also a distance that is not a number
    out << "Note, that this is a violation of the buckens frame condition and will lead to wrong "
           "simulation results!\n"
        << "Please move your Finite Element structure so that the center of mass is in 0,0,0, "
           "compute the modes again and reimport it into Talvero.\n";
    r.title = "Information concerning the center of mass";
    r.error = true;
  }
  r.text = out.str();
  return r;
}
