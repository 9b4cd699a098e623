/*
 * Fills a flexible body from a modal MTX file and a face-list report, and computes nodal
 * displacements from the modal data. Each import returns at once for a path it has already read;
 * otherwise it records the path, reads the file and, on success, calls BuildDisplay as its last
 * step. The displacement function works on the content that ImportModes leaves in the body, and
 * takes its node order from there.
 */
#include "FlexibleBodyFileImport.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FeLib_AdamsMtxFileReader.h"
#include "FeLib_FeElementContainer.h"
#include "FeLib_Mesh.h"
#include "FeLib_MtxContent.h"
#include "FlexibleBodyModel.h"

namespace {

// Usable modal data: nodes, their label table and mode shapes that fit them.
bool usable(const FeLib_MtxContent& c) {
  // ImportModes indexes the unit words from 0 to 3, so exactly four are required.
  return c.nodeContainer && !c.nodeContainer->nodes.empty() && c.nodeLabelMapper && c.modes &&
         c.modes->shapeMatrix && c.modes->frequencies && c.unitNames.size() == 4;
}

// One decimal integer of the int32 range, optional sign, nothing after it.
bool readInt32(const char* text, int32_t& value) {
  // strtoll signals overflow through errno but never clears it, hence the reset. "12x" fails
  // because end stops at the x; 3000000000 parses but lies above INT32_MAX.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool FlexibleBodyFileImport::ImportModes(FlexibleBodyModel& body, const std::string& path,
                                         StudioMessages& messages) {
  if (path == body.mtx && body.mtxContent) return true;
  body.mtx = path;
  auto content = std::make_shared<FeLib_MtxContent>();
  bool read = false;
  {
    FeLib_AdamsMtxFileReader reader(path);
    read = !path.empty() && reader.readMtxContent(content.get()) && usable(*content);
  }
  if (!read) {
    // Dropping the content also defeats the early return above, so the same path is tried again.
    // Units, mass and interface nodes keep their earlier values.
    body.mtxContent.reset();
    body.hasModalData = false;
    body.modalNodeLabels.clear();
    messages.Show("Import of modes failed! Please provide a valid .mtx file!", "Error!");
    return false;
  }
  body.massUnit = content->unitNames[0];
  body.lengthUnit = content->unitNames[1];
  body.timeUnit = content->unitNames[2];
  body.forceUnit = content->unitNames[3];
  body.mass = content->mass;
  // The first moment is mass times centre: mass 2 and moment 6 give a coordinate of 3.
  const double r = 1.0 / content->mass;
  for (int i = 0; i < 3; ++i) body.centreOfMass[i] = content->firstMassMoment[i] * r;
  body.modalNodeLabels.clear();
  for (const FeLib_FeNode* node : content->nodeContainer->nodes)
    body.modalNodeLabels.push_back(static_cast<int>(node->label));
  body.intNodes = body.modalNodeLabels;
  body.storedIntNodes.clear();
  // The move empties content, so it must follow the last read through that pointer.
  body.mtxContent = std::move(content);
  body.hasModalData = true;
  BuildDisplay(body);
  return true;
}

bool FlexibleBodyFileImport::ImportMeshFaces(FlexibleBodyModel& body, const std::string& path,
                                             StudioMessages& messages) {
  if (path == body.mesh && body.facesRead) return true;
  if (path.empty() || path.find(".rpt") == std::string::npos) {
    body.mesh = path;  // no face list, but the model file keeps what it said
    return false;
  }
  body.mesh = path;
  body.facesRead = false;
  auto faces = std::make_shared<FeLib_Mesh>();
  // The body holds the new mesh before it is filled, so a file that cannot be opened leaves it
  // with an empty mesh, not the previous faces.
  body.faces = faces;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    messages.Show("Unable to open selected file >>" + path + "<< !", "Error while opening:");
    messages.Show("Import of mesh failed! Please provide a valid .rpt file!", "Error!");
    return false;
  }
  char line[1024];
  bool marker = false;
  while (!marker && std::fgets(line, sizeof line, f) != nullptr)
    marker = std::strstr(line, "number of faces ") != nullptr;
  // fgets may stop inside a long marker line, so ends starts at 1 only if the newline is already
  // in the buffer. Without a marker the mesh stays empty and the file still counts as read.
  if (marker) {
    // the rest of the marker line, then the heading line, however long they are
    for (int ends = std::strchr(line, '\n') ? 1 : 0; ends < 2;) {
      const int c = std::fgetc(f);
      if (c == EOF) break;
      if (c == '\n') ++ends;
    }
    char word[64];
    int32_t values[4];
    int n = 0;
    // a word that is no integer, or a face cut short by the end of the file, ends the table
    while (std::fscanf(f, "%63s", word) == 1 && readInt32(word, values[n])) {
      // Words are read across line breaks: "7 1 2 3" gives face 7 with nodes 1, 2 and 3, while a
      // trailing "8 4" never reaches four values and is dropped.
      if (++n < 4) continue;
      n = 0;
      auto* face = new FeLib_FeElement;
      face->label = static_cast<uint32_t>(values[0]);
      face->nodeLabels.assign(values + 1, values + 4);
      faces->elementContainer->addElement(face);
    }
  }
  std::fclose(f);
  body.facesRead = true;
  BuildDisplay(body);
  return true;
}

int FlexibleBodyModeCount(const FlexibleBodyModel& body) {
  if (!body.mtxContent || !body.mtxContent->modes) return 0;
  return static_cast<int>(FeLib_FeDisplacementShapes::getNumOfShapes(body.mtxContent->modes.get()));
}

bool FlexibleBodyDisplacement(const FlexibleBodyModel& body, const double* q, std::size_t count,
                              std::vector<double>& u, int& missingNode) {
  u.clear();
  missingNode = -1;
  if (!body.mtxContent || !body.mtxContent->nodeContainer) return false;
  const FeLib_FeModes* modes = body.mtxContent->modes.get();
  const std::size_t shapes = FlexibleBodyModeCount(body);
  if (modes == nullptr || !modes->dofMapper || !modes->shapeMatrix || count < shapes) return false;
  const MBM_GeneralDenseMatrix& phi = *modes->shapeMatrix;
  const auto& nodes = body.mtxContent->nodeContainer->nodes;
  u.assign(3 * nodes.size(), 0.0);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::array<int32_t, 6>* rows = modes->dofMapper->getDofRows(nodes[i]->label);
    for (int k = 0; k < 3; ++k) {
      // A node without mapped rows yields -1, and negative rows are ruled out before the cast to
      // unsigned.
      const int32_t row = rows ? (*rows)[k] : -1;
      if (row < 0 || static_cast<uint32_t>(row) >= phi.numRows ||
          row == static_cast<int32_t>(modes->dofMapper->absentMarker) || phi.numCols < shapes) {
        missingNode = static_cast<int>(nodes[i]->label);
        u.clear();
        return false;
      }
      double sum = 0;
      for (std::size_t j = 0; j < shapes; ++j)
        sum += phi.getValue(static_cast<unsigned>(row), static_cast<unsigned>(j)) * q[j];
      // The y translation (k = 1) of the node at index 2 lands in u[7].
      u[3 * i + k] = sum;
    }
  }
  return true;
}
