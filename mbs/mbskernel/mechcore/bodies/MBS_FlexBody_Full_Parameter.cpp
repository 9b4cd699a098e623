/*
 * Reads the keys of a flexible body and its MTX file, checks them and keeps the modal matrices the
 * body works with. The constructor collects flags, path, frame data and damping factors, stops at
 * an error it detects, and loads the file last because the conversion needs the flags and factors.
 * loadMtxFile reads, converts and checks shapes before it assigns a single matrix member. A
 * refused body therefore has an error text and a null Itt_tt, which the commons test before using
 * the data.
 */
#include "MBS_FlexBody_Full_Parameter.h"

#include <cstdlib>

#include "FeLib_AdamsMtxFileReader.h"
#include "FeLib_FeModes.h"
#include "FeLib_MtxConverter.h"
#include "IO_DataModelBlock.h"
#include "MBS_Math.h"

namespace {

// Strips spaces and tabs only; a string made of nothing else becomes empty, which the damping list
// refuses.
std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::unique_ptr<MBM_GeneralDenseMatrix> copyOf(const MBM_GeneralDenseMatrix* m) {
  return m ? std::make_unique<MBM_GeneralDenseMatrix>(*m) : nullptr;
}

}  // namespace

MBS_FlexBody_Full_Parameter::MBS_FlexBody_Full_Parameter(IO_DataModelBlock* block)
    : locationCenterMass(3, 0.0),
      initialVelocity(3, 0.0),
      initialOmega(3, 0.0),
      orientation(3, 3, 0.0) {
  // A null block leaves the defaults in place and records no error.
  if (block == nullptr) return;
  std::string path;
  block->getValue("Is_Itf_active", &isItfActive);
  block->getValue("Is_QuadraticTermOF_Itt_active", &isQuadraticTermActive);
  block->getValue("Path2MtxFile", &path, IO_FILE_PATH);
  // The flags and the path are checked before the remaining keys are read; errors of those are
  // collected and checked together further down.
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }
  block->getValue("LocationCenterMass", locationCenterMass.data, IO_DOUBLE_VECTOR_3);
  block->getValue("OrientationPAI", orientation.data, IO_DOUBLE_MATRIX_3X3);
  MBS_Math::performOrthonormalization(&orientation);
  block->getValue("InitialVelocityVector", initialVelocity.data, IO_DOUBLE_VECTOR_3);
  block->getValue("InitialOmegaVector", initialOmega.data, IO_DOUBLE_VECTOR_3);
  std::string damping;
  block->getValue("GlobalDampingFactor", &damping);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }
  // comma-separated factors; an entry that is not a number is refused, never taken as 0
  std::string rest = damping;
  // Each pass takes the text up to the next comma, or all that is left. "0.01, 0.02" gives 0.01,
  // then " 0.02" trimmed to 0.02, and ends as no comma remains. An empty list or a trailing comma
  // yields an empty part and is refused.
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string part = trimmed(rest.substr(0, comma));
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    // strtod leaves end at the start of the text when it converts nothing, which tells a failure
    // from a real 0.
    if (part.empty() || end == part.c_str()) {
      appendErrorString(block->getErrorString() + "ERROR: GlobalDampingFactor <" + damping +
                        "> is not a list of numbers!\n");
      return;
    }
    dampingFactors.push_back(value);
    if (comma == std::string::npos) break;
    rest = rest.substr(comma + 1);
  }
  loadMtxFile(path);
}

MBS_FlexBody_Full_Parameter::~MBS_FlexBody_Full_Parameter() = default;

void MBS_FlexBody_Full_Parameter::getInertiaComponents(double out[6]) const {
  // Without a loaded tensor out is left untouched, so the caller has to preset it. The order is
  // the diagonal 00, 11, 22, then 01, 02, 12.
  if (!Itt_tt) return;
  out[0] = Itt_tt->getValue(0, 0);
  out[1] = Itt_tt->getValue(1, 1);
  out[2] = Itt_tt->getValue(2, 2);
  out[3] = Itt_tt->getValue(0, 1);
  out[4] = Itt_tt->getValue(0, 2);
  out[5] = Itt_tt->getValue(1, 2);
}

void MBS_FlexBody_Full_Parameter::loadMtxFile(const std::string& path) {
  FeLib_AdamsMtxFileReader reader(path);
  mtxContent = std::make_unique<FeLib_MtxContent>();
  const std::string invalid = "Flex body matrices are not valid! Please check mtx-file!\n";
  if (!reader.readMtxContent(mtxContent.get())) {
    std::string text = reader.errorText;
    // The line break keeps the reader's message apart from the closing line appended to it.
    if (!text.empty() && text.back() != '\n') text += "\n";
    appendErrorString(text + invalid);
    return;
  }
  // nodes read after the mode blocks (a repeated node block) have no mode shapes
  const FeLib_FeModes* readModes = mtxContent->modes.get();
  const std::size_t numNodes =
      mtxContent->nodeContainer ? mtxContent->nodeContainer->nodes.size() : 0;
  // The shape matrix has six rows per node, so 10 nodes require 60 rows. A file without modes or
  // shapes passes this test and is left to the completeness check.
  if (readModes != nullptr && readModes->shapeMatrix &&
      readModes->shapeMatrix->numRows != 6 * numNodes) {
    appendErrorString("ERROR: The MTX file holds " + std::to_string(numNodes) +
                      " nodes, its mode shapes " +
                      std::to_string(readModes->shapeMatrix->numRows / 6) + "!\n" + invalid);
    return;
  }
  // a unit the reader does not know leaves its note in place of the name
  std::string unitText;
  // All unknown units are gathered first, so one message names them together.
  for (const std::string& unit : mtxContent->unitNames)
    if (unit.find("not valid!") != std::string::npos) unitText += unit + "\n";
  if (!unitText.empty()) {
    appendErrorString(unitText + invalid);
    return;
  }
  FeLib_MtxConverter converter(mtxContent.get(), dampingFactors);
  converter.convert(isItfActive, isQuadraticTermActive);
  // Text present right after convert is an error and ends the load. Text that checkConversion adds
  // later is fatal only if the check fails, otherwise it becomes a warning.
  if (!converter.itemText.empty()) {
    appendErrorString(converter.itemText + invalid);
    return;
  }
  const bool valid = converter.checkConversion();
  const unsigned n = FeLib_FeDisplacementShapes::getNumOfShapes(mtxContent->modes.get());
  using C = FeLib_FlexBodyConverter;
  const auto& out = converter.outputs;
  // every matrix the body reads must be there with the shape of the n modes
  const auto fits = [](const MBM_GeneralDenseMatrix* m, unsigned r, unsigned c) {
    return m != nullptr && m->data != nullptr && m->numRows == r && m->numCols == c;
  };
  // The tests run left to right, so the pointers are checked before frequencies->size is read. For
  // n = 4, Wrf must be 3 x 12, Wff 12 x 12 and Wtf 12 x 4; the last two are required only when
  // their terms are active.
  const bool complete = n > 0 && mtxContent->modes->shapeMatrix && mtxContent->modes->frequencies &&
                        mtxContent->modes->frequencies->size >= n &&
                        fits(out[C::Mass].get(), 1, 1) && fits(out[C::Itt_tt].get(), 3, 3) &&
                        fits(out[C::Wrf].get(), 3, 3 * n) && fits(out[C::Mred].get(), n, n) &&
                        fits(out[C::Kred].get(), n, n) && fits(out[C::Dred].get(), n, n) &&
                        (!isQuadraticTermActive || fits(out[C::Wff].get(), 3 * n, 3 * n)) &&
                        (!isItfActive || fits(out[C::Wtf].get(), 3 * n, n));
  if (!valid || !complete) {
    appendErrorString(converter.itemText + invalid);
    return;
  }
  // what the check appended is a note (centre of mass away from the frame origin)
  warningText = converter.itemText;
  // No refusal follows from here on, so the mode count and the matrices are set together. They are
  // copied because the converter is local and its outputs end with this method.
  numModes = n;
  Mred = copyOf(out[C::Mred].get());
  Kred = copyOf(out[C::Kred].get());
  Dred = copyOf(out[C::Dred].get());
  mass = out[C::Mass]->getValue(0, 0);
  angularFrequencies = std::make_unique<MBM_DenseStandAloneVector>(n, 0.0);
  // Frequencies are per cycle and the factor is 2 pi, so 10 Hz becomes about 62.83 rad/s.
  for (unsigned i = 0; i < n; ++i)
    angularFrequencies->data[i] = 6.283185307179586 * mtxContent->modes->frequencies->data[i];
  Itt_tt = std::make_unique<MBM_SymmetricDenseMatrix>(*out[C::Itt_tt], "Average");
  Wrf = copyOf(out[C::Wrf].get());
  if (isQuadraticTermActive) {
    Wff = std::make_unique<MBM_SymmetricDenseMatrix>(*out[C::Wff], "Average");
    // Wff2_ab = Wff_ab + Wff_ba
    Wff2 = std::make_unique<MBM_SymmetricDenseMatrix>(3 * n, 0.0);
    // Diagonal blocks come out doubled. With n = 2, a = 0, b = 1, i = 0, j = 1, entry (0, 3) is
    // Wff(0, 3) + Wff(2, 1). As Wff is symmetric, each block is Wff_ab plus its own transpose.
    const unsigned N = 3 * n;
    for (unsigned a = 0; a < 3; ++a)
      for (unsigned b = 0; b < 3; ++b)
        for (unsigned i = 0; i < n; ++i)
          for (unsigned j = 0; j < n; ++j)
            Wff2->data[(a * n + i) + (b * n + j) * N] =
                Wff->data[(a * n + i) + (b * n + j) * N] + Wff->data[(b * n + i) + (a * n + j) * N];
  }
  // Wtf stays null when the term is off, so readers must test the flag first.
  if (isItfActive) Wtf = copyOf(out[C::Wtf].get());
}
