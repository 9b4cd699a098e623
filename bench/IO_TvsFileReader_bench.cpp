// A model file of an N-link chain read as the model build reads it: the file into blocks, each
// body's and joint's numbers and flags, the unused-key check, and the blocks freed. Beside it
// one list of nine numbers converted by string2DoubleChecked and by a classic-locale string
// stream, the conversion the reader answers as.

#include <benchmark/benchmark.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TextFunctions.h"
#include "IO_TvsFileReader.h"
#include "TV_TempDir.h"

namespace {

// Generates a chain model as text, reads it back through the file reader and times that, then
// times number conversion alone on one fixed list. The text is written to a temporary folder once;
// each iteration then builds a new reader, walks its blocks, fetches their values and lets the
// reader go out of scope. The keys fetched in readValues are spelled as they are written here, so
// the two functions have to be changed together. The classic locale keeps digit grouping out of
// the numbers, so 1000 is not written as 1,000.
std::string chainText(int n) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\nEndHeader\n";
  for (int i = 1; i <= n; ++i) {
    // Link i has its mass centre at x = i + 0.5, made by appending ".5" to the integer, and joint
    // i sits at x = i between bodies i and i - 1. Link 3 thus gets 3.5,0,0 and joint 3 couples
    // bodies 3 and 2. Joint 1 names body 0, for which no Body block is written.
    text << "Body Rigid_EulerParameter_PAI\n\tBodyName = link" << i << "\n\tBodyID = " << i
         << "\n\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = 1\n"
         << "\tLocationCenterMass = " << i << ".5,0,0\n\tInertia = 0.01,0.08,0.08\n"
         << "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n"
         << "Constraint Generic\n\tConstraintID = joint" << i << "\n\tBodyIDs = " << i << ", "
         << (i - 1) << "\n\tLocation = " << i << ", 0, 0\n"
         << "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n"
         << "\tayFixed = yes\nEndConstraint\n";
  }
  return text.str();
}

void readValues(IO_DataModelBlock* block) {
  // One buffer serves every numeric read, each overwriting the last; nine elements hold the
  // largest, the 3x3 matrix.
  double v[9];
  if (block->blockType == "Body") {
    block->getValue("Mass", v);
    block->getValue("LocationCenterMass", v, IO_DOUBLE_VECTOR_3);
    block->getValue("Inertia", v, IO_DOUBLE_VECTOR_3);
    block->getValue("OrientationPAI", v, IO_DOUBLE_MATRIX_3X3);
    block->getValue("InitialVelocityVector", v, IO_DOUBLE_VECTOR_3);
    block->getValue("InitialOmegaVector", v, IO_DOUBLE_VECTOR_3);
    // The chain never writes this key, so this times a lookup that finds nothing.
    block->hasKey("InitialPosition");
  } else if (block->blockType == "Constraint") {
    std::vector<std::string> bodies;
    block->getValue("BodyIDs", &bodies);
    block->getValue("Location", v, IO_DOUBLE_VECTOR_3);
    bool fixed = false;
    // The generator writes five of these six keys; azFixed is absent, so hasKey keeps getValue
    // from being called for it.
    for (const char* key : {"dxFixed", "dyFixed", "dzFixed", "axFixed", "ayFixed", "azFixed"})
      if (block->hasKey(key)) block->getValue(key, &fixed);
  }
  benchmark::DoNotOptimize(v);
}

void BM_ReadChainModel(benchmark::State& state) {
  tvtest::TempDir dir;
  const std::string path = dir.write("chain.tvs", chainText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // Declared inside the loop so that both parsing the file and freeing the blocks fall within
    // the timed iteration.
    IO_TvsFileReader reader(path);
    IO_DataModel* model = reader.getDataModel();
    for (int32_t i = 0; i < model->getNumOfBlocks(); ++i) {
      IO_DataModelBlock* block = model->getBlock(static_cast<uint32_t>(i));
      readValues(block);
      // Has to follow readValues, because the check concerns the keys that were not read.
      benchmark::DoNotOptimize(block->getUnusedKeyWarnings());
    }
  }
  // Items are links, not blocks: each link contributes one Body and one Constraint block.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadChainModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

const char* const matrixText = "1,0,0,0,0.999999,1.5e-3,0,-1.5e-3,0.999999";

void BM_NineNumbers_string2DoubleChecked(benchmark::State& state) {
  IO_DataModelBlock block("Body", "1", "b", "");
  block.addKeyValue("OrientationPAI", matrixText);
  double v[9];
  for (auto _ : state) {
    block.getValue("OrientationPAI", v, IO_DOUBLE_MATRIX_3X3);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_NineNumbers_string2DoubleChecked);

// the reference: each piece through its own stream, as the stream-based reader did
void BM_NineNumbers_StringStream(benchmark::State& state) {
  std::vector<std::string> pieces;
  // Splitting at the commas happens before the loop, so the loop times the stream conversions
  // only, whereas the getValue benchmark times the whole call on the unsplit text.
  tokenizeString(matrixText, &pieces, ',');
  double v[9];
  for (auto _ : state) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // A new stream for each piece starts with clear state flags; reading a number to the end of
      // its text sets the end-of-file flag.
      std::istringstream stream(pieces[i]);
      stream.imbue(std::locale::classic());
      stream >> v[i];
    }
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_NineNumbers_StringStream);

}  // namespace
