#pragma once

// The reports of the flexible-body dialog after an MTX file was chosen, without window code.
#include <string>

struct GUI_Report {
  std::string text;
  std::string title;
  bool error = false;  ///< error icon, else the information icon
};

/// The unit words of the file and whether they are a set the solver works with.
GUI_Report GUI_mtxUnitReport(const std::string& mass, const std::string& length,
                             const std::string& time, const std::string& force);
/// The centre of mass, which must lie at the origin of the body frame.
GUI_Report GUI_centreOfMassReport(const double centre[3]);
