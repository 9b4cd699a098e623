// The main window's result import: the state result file (.srf) of a run into the model
// database.
#include <wx/msgdlg.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "DATABASE.h"
#include "GUI_Globals.h"
#include "GUI_Message.h"
#include "GUI_ResultWindows.h"
#include "GUI_Talvero.h"
#include "XYResultFiles.h"

namespace {

constexpr int kHeaderLines = 14;  // up to the line of body identifiers

// Reads the state results of every body: per output step a time line and one line per body
// (position, nine rotation values, modal values of a flexible body). False with the reason in
// problem when the file cannot be read or does not fit the model.
bool loadStateResults(DATABASE& db, const std::string& path, std::string& problem) {
  std::ifstream in(path);
  if (!in) {
    problem = "cannot be opened";
    return false;
  }
  std::string line;
  for (int i = 0; i < kHeaderLines; ++i)
    if (!std::getline(in, line)) {
      problem = "ends inside its header";
      return false;
    }
  std::getline(in, line);
  std::istringstream ids(line);
  int bodyCount = 0;
  for (long id; ids >> id;) ++bodyCount;
  const StudioElementCounts counts = db.CountElements();
  if (bodyCount != counts.rigidBodies + counts.flexibleBodies) {
    problem = "has " + std::to_string(bodyCount) + " bodies, the model " +
              std::to_string(counts.rigidBodies + counts.flexibleBodies);
    return false;
  }
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  std::vector<double> times;
  std::vector<BodyStateResult> results(bodyCount);
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    char* end = nullptr;
    const double time = std::strtod(line.c_str(), &end);
    if (end == line.c_str()) {
      problem = "has no time where step " + std::to_string(times.size() + 1) + " begins";
      return false;
    }
    for (int b = 0; b < bodyCount; ++b) {
      if (!std::getline(in, line)) {
        problem = "ends inside step " + std::to_string(times.size() + 1);
        return false;
      }
      std::istringstream values(line);
      double v[12];
      for (double& x : v)
        if (!(values >> x)) {
          problem = "has a short body line in step " + std::to_string(times.size() + 1);
          return false;
        }
      std::vector<double>& pose = results[b].pose;
      pose.insert(pose.end(), v, v + 3);
      pose.push_back(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
      pose.insert(pose.end(), v + 3, v + 12);
      std::vector<double> modal;
      for (double m; values >> m;) modal.push_back(m);
      if (b >= counts.rigidBodies) {
        results[b].modeCount = static_cast<int>(modal.size());
        results[b].modal.insert(results[b].modal.end(), modal.begin(), modal.end());
      }
    }
    times.push_back(time);
  }
  if (times.empty()) {
    problem = "holds no output step";
    return false;
  }
  db.stateResults = std::move(results);
  db.resultTimes = std::move(times);
  db.resultStepCount = static_cast<int>(db.resultTimes.size());
  db.resultRigidBodyCount = counts.rigidBodies;
  db.resultFlexibleBodyCount = counts.flexibleBodies;
  db.lastStateResultPath = path;
  db.stateResultsLoaded = true;
  return true;
}

}  // namespace

void Talvero::ImportResultFiles(wxString basePath) {
  DATABASE& db = *gDatabase;
  db.FreeStateResults();
  db.FreeVelocityResults();
  db.FreeAccelerationResults();
  db.forceResults.clear();
  db.forceResultsLoaded = false;
  db.measureResults.clear();
  db.measureResultsLoaded = false;
  db.resultStepCount = 0;
  std::string problem;
  const std::string statePath = std::string(basePath.utf8_str()) + ".srf";
  if (!loadStateResults(db, statePath, problem)) {
    GUI_showMessage(this,
                    "Could not import results!\nOperation was terminated.\n\n" +
                        wxString::FromUTF8(statePath + " " + problem + "."),
                    "Error!", wxOK | wxICON_EXCLAMATION);
  } else {
    // velocities, accelerations, forces and measures for the XY plot
    for (const std::string& refused : importPlotResults(db, std::string(basePath.utf8_str())))
      GUI_showMessage(this, wxString::FromUTF8(refused), "Error!", wxOK | wxICON_EXCLAMATION);
    SetStatusText(wxString::Format("%d output steps imported", db.resultStepCount), 0);
    GUI_showMessage(nullptr, "Import of results successful", "Info", wxOK | wxICON_EXCLAMATION);
  }
  gXYPlotFrame->SetTitle(wxString::FromUTF8(db.lastStateResultPath));
  gXYPlotFrame->RebuildResultTree();
}
