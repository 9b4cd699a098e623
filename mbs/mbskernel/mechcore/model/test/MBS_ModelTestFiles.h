#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "IO_DataModel.h"
#include "IO_OutputManager.h"
#include "IO_TvsFileReader.h"
#include "MBS_InternalModel.h"
#include "MBS_Model.h"

// A fresh folder under $TMPDIR (or /tmp) for one test, removed with its files afterwards.
class MBS_TestDir {
 public:
  MBS_TestDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mechcore_test_XXXXXX";
    if (mkdtemp(&pattern[0])) path = pattern;
  }
  ~MBS_TestDir() {
    if (!path.empty()) removeTree(path);
  }
  MBS_TestDir(const MBS_TestDir&) = delete;
  MBS_TestDir& operator=(const MBS_TestDir&) = delete;

  std::string file(const std::string& name) const { return path + "/" + name; }

  std::string write(const std::string& name, const std::string& content) const {
    std::string p = file(name);
    if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    return p;
  }

  static std::string read(const std::string& p) {
    std::string content;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) content.push_back(static_cast<char>(c));
      std::fclose(f);
    }
    return content;
  }

  std::string path;

 private:
  static void removeTree(const std::string& p) {
    struct stat status;
    if (lstat(p.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      if (DIR* dir = opendir(p.c_str())) {
        while (dirent* entry = readdir(dir)) {
          std::string name = entry->d_name;
          if (name != "." && name != "..") removeTree(p + "/" + name);
        }
        closedir(dir);
      }
      rmdir(p.c_str());
    } else {
      unlink(p.c_str());
    }
  }
};

// A solver-input text read with the solver-input reader and built into a model whose messages
// go to the status file "model.status" (file output only).
struct MBS_TestModel {
  explicit MBS_TestModel(const std::string& tvs) {
    reader.reset(new IO_TvsFileReader(dir.write("model.tvs", tvs)));
    output.reset(new IO_OutputManager(dir.path, "model", dir.file("model.status"), false, true));
    model.reset(MBS_Model::makeModel(reader->getDataModel(), output.get()));
  }

  MBS_InternalModel* internal() const { return static_cast<MBS_InternalModel*>(model.get()); }
  std::string status() const { return MBS_TestDir::read(dir.file("model.status")); }
  IO_DataModelBlock* block(const std::string& type, uint32_t n) const {
    return reader->getDataModel()->getBlockOfType(type, n);
  }

  MBS_TestDir dir;
  std::unique_ptr<IO_TvsFileReader> reader;
  std::unique_ptr<IO_OutputManager> output;
  std::unique_ptr<MBS_Model> model;
};

// A "Body" block of a rigid body with principal axes along the global axes.
inline std::string rigidBodyBlock(const std::string& name, const std::string& id,
                                  const std::string& mass = "2.0",
                                  const std::string& location = "1, 2, 3",
                                  const std::string& extraKeys = "") {
  return "Body Rigid_EulerParameter_PAI\n"
         "BodyName = " + name + "\n"
         "BodyID = " + id + "\n"
         "Mass = " + mass + "\n"
         "Inertia = 1, 2, 3\n"
         "LocationCenterMass = " + location + "\n"
         "OrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "InitialVelocityVector = 4, 5, 6\n"
         "InitialOmegaVector = 0, 0, 2\n" +
         extraKeys + "EndBody\n";
}
