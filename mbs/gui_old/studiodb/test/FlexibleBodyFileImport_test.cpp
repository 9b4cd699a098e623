/*
 * Checks the import of a flexible body's files: modal data from .mtx files, face lists from .rpt
 * files, and the texts that select interface nodes. Each test passes a FlexibleBodyModel to an
 * import whose display step is replaced by a counter, so the counter tells a real import from a
 * call answered by data the body already holds. The body remembers its paths, and failures show in
 * the recorded messages. Interface-node texts select from the body's modal node labels, so a modal
 * import, or labels set by hand, has to come first.
 */
#include "FlexibleBodyFileImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FeLib_FeElementContainer.h"
#include "FeLib_Mesh.h"
#include "FeLib_MtxContent.h"
#include "FlexibleBodyModel.h"
#include "StudioTestDoubles.h"
#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

using namespace studiotest;
using tvtest::TempDir;

namespace {

// Compared with the whole of the recorded messages, so an extra or a repeated message fails the
// test too.
const char kModesFailed[] = "Error! Import of modes failed! Please provide a valid .mtx file!\n";

// The free beam of 4 elements: nodes 100 to 140, three modes.
const tvtest::BeamModel& beam() {
  // Built at the first call and shared by the tests, which both write it to files and compare the
  // imported frequencies with it.
  static const tvtest::BeamModel model = [] {
    tvtest::BeamSpec spec;
    spec.elements = 4;
    spec.modes = 3;
    return tvtest::buildBeamModel(spec);
  }();
  return model;
}

std::string beamMtx(const TempDir& dir) {
  std::string path = dir.file("beam.mtx");
  tvtest::writeBeamMtx(beam(), path, tvtest::MtxStorage::FullRows, false);
  return path;
}

// Counts the builds of the display.
class CountingImport : public FlexibleBodyFileImport {
 public:
  // Takes the place of the real display step, so a body needs nothing to show. The count rises
  // only when an import gets as far as building.
  void BuildDisplay(FlexibleBodyModel&) override { ++builds; }
  int builds = 0;
};

}  // namespace

TEST(FlexibleBodyFileImport, BeamModesGiveNodesUnitsMassAndAllInterfaceNodes) {
  TempDir dir;
  const std::string path = beamMtx(dir);
  CountingImport import;
  RecordingMessages messages;
  FlexibleBodyModel body("beam");
  ASSERT_TRUE(import.ImportModes(body, path, messages)) << messages.all();
  ASSERT_TRUE(body.mtxContent && body.hasModalData);
  EXPECT_EQ(body.modalNodeLabels, (std::vector<int>{100, 110, 120, 130, 140}));
  // Without a selection made beforehand, the import takes every modal node as an interface node.
  EXPECT_EQ(body.intNodes, body.modalNodeLabels);
  // Each entry ends with a blank, the last one included. The labels lie ten apart, so none of them
  // join into a range.
  EXPECT_EQ(import.FormatInterfaceNodes(body), "100 110 120 130 140 ");
  EXPECT_EQ(body.massUnit + body.lengthUnit + body.timeUnit + body.forceUnit,
            "KILOGRAMMETERSECONDNEWTON");
  // Comes to 1.57, the mass that the test of a failed import after a good one expects to find
  // unchanged.
  EXPECT_NEAR(body.mass, 7850.0 * 2.0e-4, 1e-9);
  for (double c : body.centreOfMass) EXPECT_NEAR(c, 0.0, 1e-9);
  const auto& f = *body.mtxContent->modes->frequencies;
  ASSERT_EQ(f.size, 3u);
  EXPECT_NEAR(f.data[0], beam().frequencies[0], 1e-6 * beam().frequencies[0]);
  EXPECT_EQ(import.builds, 1);

  // the same path is not read again, even when the file has gone
  std::remove(path.c_str());
  EXPECT_TRUE(import.ImportModes(body, path, messages));
  EXPECT_EQ(import.builds, 1);
  EXPECT_TRUE(messages.shown.empty());
}

// Files that leave no usable modal data fail with the one message; the failed path is read
// again at the next try, and the body holds no modal data.
TEST(FlexibleBodyFileImport, BadModalFilesFailWithTheirMessage) {
  TempDir dir;
  const std::string good = TempDir::read(beamMtx(dir));
  // Cuts from the start of the keyword to the second line end after it. The keyword must occur in
  // the text.
  auto without = [&good](const char* keyword) {
    const std::size_t at = good.find(keyword);
    const std::size_t next = good.find('\n', good.find('\n', at) + 1);
    // the keyword line and one data line go: the block is cut short
    return good.substr(0, at) + good.substr(next + 1);
  };
  // Most texts are cut from the valid file, so they fail late in the reading and not at the first
  // line. The binary case gives its length of 17 explicitly, since a string built from the literal
  // alone would end at the zero byte.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line", "ADAMSMAT2 KILOGRAM METER SECOND NEWTON\n"},
      {"count zero", "ADAMSMAT2\n0\n"},
      {"negative count", "ADAMSMAT2\n-4\n"},
      {"empty count line", "ADAMSMAT2\n\n"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, good.find("SELNOD"))},
      {"cut mode block", without("T_MODE")},
      {"binary", std::string("ADAMSMAT2\n14\n\0\xff\xfe\x01", 17)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(std::string(c.name) + ".mtx", c.text);
    CountingImport import;
    RecordingMessages messages;
    FlexibleBodyModel body("beam");
    EXPECT_FALSE(import.ImportModes(body, path, messages));
    EXPECT_EQ(messages.all(), kModesFailed);
    EXPECT_FALSE(body.mtxContent || body.hasModalData);
    // The failed path stays in the body, so an equal path alone does not prove that data is
    // loaded. The second call has to read the file again and report again, which makes two
    // messages.
    EXPECT_EQ(body.mtx, path);
    EXPECT_FALSE(import.ImportModes(body, path, messages));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(import.builds, 0);
  }
  // a missing file and an empty path fail alike
  for (const std::string& path : {dir.file("missing.mtx"), std::string()}) {
    CountingImport import;
    RecordingMessages messages;
    FlexibleBodyModel body("beam");
    EXPECT_FALSE(import.ImportModes(body, path, messages));
    EXPECT_EQ(messages.all(), kModesFailed);
  }
}

TEST(FlexibleBodyFileImport, FailedImportAfterGoodOneDropsTheModalData) {
  TempDir dir;
  CountingImport import;
  RecordingMessages messages;
  FlexibleBodyModel body("beam");
  ASSERT_TRUE(import.ImportModes(body, beamMtx(dir), messages));
  EXPECT_FALSE(import.ImportModes(body, dir.write("bad.mtx", "x\n"), messages));
  // Were the earlier content kept, the body would hold the modes of one file while naming another.
  EXPECT_FALSE(body.mtxContent || body.hasModalData);
  EXPECT_NEAR(body.mass, 1.57, 1e-9);  // the last good import's mass stays
}

TEST(FlexibleBodyFileImport, FaceLists) {
  // The reader looks for "number of faces", skips one heading line and then takes integers in
  // fours, wherever the lines break. Seven integers after "1 2 3 4 9" therefore make no odd row:
  // the 9 becomes the label of the next face. With no heading, the first row itself is skipped and
  // no face is found.
  const struct {
    const char* name;
    std::string text;
    // Reading stops at text or at a number past the 32-bit range, such as 2147483648, and an
    // incomplete last face is dropped; the faces completed before that are kept.
    std::vector<std::vector<int32_t>> faces;  // label, then three node labels
  } cases[] = {
      {"one per line",
       "report\n number of faces = 2\nface n1 n2 n3\n1 100 110 120\n2 110 120 130\n",
       {{1, 100, 110, 120}, {2, 110, 120, 130}}},
      {"broken lines",
       "number of faces 2\nhead\n1 100\n110 120 2\n\n110 120 130",
       {{1, 100, 110, 120}, {2, 110, 120, 130}}},
      {"crlf", "number of faces 1\r\nhead\r\n-1 +100 110 120\r\n", {{-1, 100, 110, 120}}},
      {"no heading", "number of faces 1\n1 100 110 120\n", {}},
      {"no marker", "faces\n1 100 110 120\n", {}},
      {"cut face", "number of faces 2\nh\n1 100 110 120\n2 110\n", {{1, 100, 110, 120}}},
      {"text after table",
       "number of faces 2\nh\n1 100 110 120\nend 2 3 4 5\n",
       {{1, 100, 110, 120}}},
      {"label too large",
       "number of faces 2\nh\n1 100 110 120\n2 3 4 2147483648\n",
       {{1, 100, 110, 120}}},
      {"five integers", "number of faces 2\nh\n1 2 3 4 9\n5 6 7\n", {{1, 2, 3, 4}, {9, 5, 6, 7}}},
      {"long lines",
       std::string(3000, 'x') + "number of faces 1\n" + std::string(2000, 'y') +
           "\n1 100 110 120\n",
       {{1, 100, 110, 120}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(std::string(c.name) + ".rpt", c.text);
    CountingImport import;
    RecordingMessages messages;
    FlexibleBodyModel body("beam");
    // A table that is cut short, or has no faces at all, still counts as imported and shows no
    // message.
    ASSERT_TRUE(import.ImportMeshFaces(body, path, messages));
    EXPECT_TRUE(messages.shown.empty());
    std::vector<std::vector<int32_t>> faces;
    // Turns the mesh back into rows with the label in front, which also checks the order of the
    // nodes within a face.
    for (const FeLib_FeElement* e : body.faces->elementContainer->elements) {
      faces.push_back({static_cast<int32_t>(e->label)});
      faces.back().insert(faces.back().end(), e->nodeLabels.begin(), e->nodeLabels.end());
    }
    EXPECT_EQ(faces, c.faces);
    EXPECT_EQ(body.mesh, path);
    EXPECT_EQ(import.builds, 1);
    EXPECT_TRUE(import.ImportMeshFaces(body, path, messages));  // read once
    EXPECT_EQ(import.builds, 1);
  }
}

TEST(FlexibleBodyFileImport, FacePathsRefusedOrUnreadable) {
  TempDir dir;
  CountingImport import;
  RecordingMessages messages;
  FlexibleBodyModel body("beam");
  // A new body carries "no" as its path, the word for no face file.
  EXPECT_EQ(body.mesh, "no");
  // These are refused by name and without a message. The ending is case-sensitive, so "faces.RPT"
  // is refused as well.
  for (const char* path : {"", "no", "faces.RPT", "faces.txt"}) {
    EXPECT_FALSE(import.ImportMeshFaces(body, path, messages)) << path;
    EXPECT_EQ(body.mesh, path);  // kept for the model file
    EXPECT_FALSE(body.faces);
  }
  EXPECT_TRUE(messages.shown.empty());
  // The name only has to contain ".rpt", not end with it. This path therefore passes the name
  // check and fails at opening, with two messages.
  const std::string missing = dir.file("gone.rpt.bak");
  EXPECT_FALSE(import.ImportMeshFaces(body, missing, messages));
  EXPECT_EQ(messages.all(), "Error while opening: Unable to open selected file >>" + missing +
                                "<< !\nError! Import of mesh failed! Please provide a valid .rpt "
                                "file!\n");
  EXPECT_EQ(body.mesh, missing);
  EXPECT_FALSE(import.ImportMeshFaces(body, missing, messages));  // tried again
  EXPECT_EQ(import.builds, 0);
}

// Interface-node texts over the beam's labels 100, 110, ..., 140.
TEST(FlexibleBodyFileImport, InterfaceNodeTexts) {
  TempDir dir;
  CountingImport import;
  RecordingMessages messages;
  FlexibleBodyModel body("beam");
  ASSERT_TRUE(import.ImportModes(body, beamMtx(dir), messages));
  // A range picks the existing labels between its ends, so 111:139 gives 120 and 130. Blanks
  // around the colon undo the range, and two colons in one entry void it. 4294967396 is 2^32 + 100
  // and would become 100 if it were cut to 32 bits; such entries are dropped instead.
  const struct {
    const char* text;
    // The order of the text is kept, not sorted, and labels the body does not have are left out.
    std::vector<int> nodes;
    const char* formatted;
  } cases[] = {
      {"110:120 140", {110, 120, 140}, "110 120 140 "},
      {"130 100:120", {130, 100, 110, 120}, "130 100 110 120 "},
      {"110 110", {110, 110}, "110 "},  // a repeat joins the run and reads back once
      {"120:100", {}, "no"},
      {"100 : 120", {100, 120}, "100 120 "},
      {"100:120:140", {}, "no"},
      {"+110 0120 -100 -0", {110, 120}, "110 120 "},
      {"\t110\t \t120:\t130", {110, 120, 130}, "110 120 130 "},
      {"1\t10", {}, "no"},
      {"110,120 no", {}, "no"},
      {"", {}, "no"},
      {"0:2147483647", {100, 110, 120, 130, 140}, "100 110 120 130 140 "},
      {"0:2147483648 -1:200 135:4294967396", {}, "no"},
      {"-0:9999999 111:139", {100, 110, 120, 130, 140, 120, 130}, "100 110 120 130 140 120 130 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    import.ParseInterfaceNodes(body, c.text);
    // One body serves all cases, so this also shows that each text replaces the former selection
    // and does not add to it.
    EXPECT_EQ(body.intNodes, c.nodes);
    const std::string text = import.FormatInterfaceNodes(body);
    EXPECT_EQ(text, c.formatted);
    // Copied first, because reading the text back overwrites the selection.
    const std::vector<int> listed = body.intNodes;
    import.ParseInterfaceNodes(body, " " + text);  // as the model file reads it back
    // Only "110 110" shrinks, from two entries to one. Repeats that are not neighbours, as in the
    // last case, are written out again and keep the count at 7.
    EXPECT_EQ(body.intNodes.size(),
              c.nodes.size() == 2 && c.nodes[0] == c.nodes[1] ? 1u : c.nodes.size());
    for (int label : listed)
      EXPECT_NE(std::find(body.intNodes.begin(), body.intNodes.end(), label), body.intNodes.end());
  }
}

TEST(FlexibleBodyFileImport, RunsOfConsecutiveLabels) {
  // The plain import is enough here, as no file is read and no display is built.
  FlexibleBodyImport import;
  FlexibleBodyModel body("b");
  // Set by hand together with the labels 1 to 10, in place of a modal import.
  body.hasModalData = true;
  for (int label = 1; label <= 10; ++label) body.modalNodeLabels.push_back(label);
  // Neighbouring entries join while the label repeats or rises by one, so 3, 3, 4 becomes "3:4"
  // and a run of two already uses the colon. A step back starts a new run: 5, 6, 2, 3 stays in its
  // order as "5:6 2:3".
  const struct {
    std::vector<int> nodes;
    const char* text;
  } cases[] = {
      {{1, 2, 3, 5, 7, 8}, "1:3 5 7:8 "},
      {{4}, "4 "},
      {{3, 3, 4}, "3:4 "},
      {{5, 6, 2, 3}, "5:6 2:3 "},
  };
  for (const auto& c : cases) {
    body.intNodes = c.nodes;
    EXPECT_EQ(import.FormatInterfaceNodes(body), c.text);
  }
}
