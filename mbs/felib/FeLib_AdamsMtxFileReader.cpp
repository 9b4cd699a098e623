#include "FeLib_AdamsMtxFileReader.h"

#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

#include "IO_TextFunctions.h"

namespace {

enum Block : unsigned {
  SELNOD = 0,
  SELMOD = 1,
  INVAR1 = 2,
  INVAR2 = 3,
  INVAR5 = 6,
  INVAR9 = 10,
  GENSTIFF = 11,
  T_MODE = 12,
  R_MODE = 13
};

// no block matrix may hold more entries (2 GiB of doubles): a file that announces more is
// refused instead of exhausting the memory
const uint64_t maxBlockEntries = uint64_t{1} << 28;

// Start of the number in a field: white space and one '+' skipped; null when no digit or
// point (after an optional '-') follows, as for "inf", "nan" or "+-1".
const char* numberStart(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* q = *p == '+' || *p == '-' ? p + 1 : p;
  if (*p == '+') ++p;
  return std::isdigit(static_cast<unsigned char>(*q)) || *q == '.' ? p : nullptr;
}

// Leading integer with stream semantics: white space skipped, the longest integer prefix
// taken, 0 when the text does not begin with one. No stream per field: files hold millions.
int64_t leadingInteger(const std::string& text) {
  const char* p = numberStart(text.c_str());
  if (!p) return 0;
  long long value = 0;
  const auto result = std::from_chars(p, text.c_str() + text.size(), value);
  if (result.ec == std::errc()) return value;
  std::istringstream stream(text);  // out of range: the stream's limit
  stream.imbue(std::locale::classic());
  stream >> value;
  return value;
}

// The text between leading and trailing blanks (spaces and tabs).
std::string trimmedField(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// A field that is one finite number and nothing else (one leading '+' allowed).
bool finiteValue(const std::string& text, double* value) {
  const std::string t = trimmedField(text);
  const char* p = t.c_str();
  const char* end = p + t.size();
  if (p != end && *p == '+') ++p;
  if (p == end || *p == '+' || !numberStart(p)) return false;
  const auto result = std::from_chars(p, end, *value);
  if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
    // a value below the smallest normal double is kept as the C library rounds it
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* stop = nullptr;
    *value = strtod_l(p, &stop, cLocale);
    return stop == end && std::isfinite(*value);
  }
  return result.ec == std::errc() && result.ptr == end && std::isfinite(*value);
}

// A field that is one whole number (digits after an optional sign) between low and high.
bool wholeNumber(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  const std::string t = trimmedField(text);
  const char* p = t.c_str();
  const char* end = p + t.size();
  if (p != end && *p == '+') ++p;
  if (p == end || *p == '+') return false;
  long long parsed = 0;
  const auto result = std::from_chars(p, end, parsed);
  if (result.ec != std::errc() || result.ptr != end || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

std::vector<std::string> tokensOf(const std::string& line) {
  std::vector<std::string> tokens;
  tokenizeString(line, &tokens, ' ');
  return tokens;
}

uint64_t ceilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

}  // namespace

struct FeLib_AdamsMtxFileReader::BlockHeader {
  unsigned block = 0;
  bool sparse = false;
  bool columnOrder = false;
  bool labelled = false;
  uint32_t rows = 0;
  uint32_t cols = 0;
  uint32_t entries = 0;  // SPARSE only
  uint32_t count = 1;    // X
  uint32_t width = 0;    // W
};

FeLib_AdamsMtxFileReader::FeLib_AdamsMtxFileReader(const std::string& p)
    : IO_FileIO(p),
      keywords{"SELNOD", "SELMOD", "INVAR1", "INVAR2", "INVAR3",   "INVAR4", "INVAR5",
               "INVAR6", "INVAR7", "INVAR8", "INVAR9", "GENSTIFF", "T_MODE", "R_MODE"},
      labelLists(14) {}

FeLib_AdamsMtxFileReader::~FeLib_AdamsMtxFileReader() = default;

bool FeLib_AdamsMtxFileReader::readMtxContent(FeLib_MtxContent* content) {
  if (!openFileToRead() || !content) return false;
  target = content;

  // line 1: the unit words, searched anywhere in the upper-cased line
  if (!readLine()) return false;
  std::vector<std::string> units(4);
  if (currentLine.compare(0, 9, "ADAMSMAT2") == 0) {
    std::string upper = currentLine;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
    units[0] = has("MEGAGRAM")   ? "MEGAGRAM"
               : has("KILOGRAM") ? "KILOGRAM"
                                 : "Unit of mass not valid!";
    units[1] = has("MILLIMETER") ? "MILLIMETER"
               : has("METER")    ? "METER"
                                 : "Unit of length not valid!";
    units[2] = has("SECOND") ? "SECOND" : "Unit of time not valid!";
    units[3] = has("NEWTON") ? "NEWTON" : "Unit of force not valid!";
  }
  target->unitNames = units;

  // line 2: the count N, then ceil(N/4) lines skipped
  if (!readLine()) return false;
  std::vector<std::string> tokens = tokensOf(currentLine);
  if (tokens.empty()) return false;
  const int64_t n = leadingInteger(tokens[0]);
  if (n <= 0) return false;
  for (uint64_t k = ceilDiv(static_cast<uint64_t>(n), 4); k > 0; --k)
    if (!readLine()) return false;

  if (!readBlocks()) return false;
  closeFile();
  return true;
}

bool FeLib_AdamsMtxFileReader::readBlocks() {
  for (auto& labels : labelLists) labels.reset();
  if (!target) return false;
  while (readLine()) {
    const std::vector<std::string> tokens = tokensOf(currentLine);
    if (tokens.empty()) continue;
    const auto keyword = std::find(keywords.begin(), keywords.end(), tokens[0]);
    if (keyword == keywords.end()) continue;
    BlockHeader header;
    header.block = static_cast<unsigned>(keyword - keywords.begin());

    auto matrix = std::make_unique<MBM_GeneralDenseMatrix>();
    auto labels = std::make_unique<std::vector<int32_t>>();
    blockProblem.clear();
    if (!parseHeader(tokens, &header) || !readBlockData(header, matrix.get(), labels.get())) {
      labelLists[header.block].reset();
      appendErrorString(*keyword + ": error when reading block (file " + path + ", line " +
                        std::to_string(lineNumber) +
                        (blockProblem.empty() ? "" : ": " + blockProblem) + ")");
      return false;
    }
    if (header.block == SELMOD && header.labelled && !checkFrequencies(*matrix, labels.get())) {
      labelLists[header.block].reset();
      return false;
    }
    if (header.labelled)
      labelLists[header.block] = std::move(labels);
    else
      labelLists[header.block].reset();
    storeBlock(header.block, std::move(matrix));
    if (header.block == SELMOD || header.block == T_MODE || header.block == R_MODE) checkModes();
  }
  return true;
}

bool FeLib_AdamsMtxFileReader::parseHeader(const std::vector<std::string>& tokens,
                                           BlockHeader* header) {
  // header words up to "(", then the format group up to ")"
  std::vector<std::string> words;
  std::size_t k = 1;
  for (; k < tokens.size() && tokens[k] != "("; ++k)
    if (!tokens[k].empty()) words.push_back(tokens[k]);
  if (k == tokens.size()) return false;
  std::vector<std::string> format;
  unsigned styleCount = 1;  // "(" counts
  for (++k; k < tokens.size() && tokens[k] != ")"; ++k) {
    format.push_back(tokens[k]);
    if (!tokens[k].empty()) ++styleCount;
  }
  if (k == tokens.size() || words.empty()) return false;

  std::size_t firstInteger = 0;
  if (words[0] == "SPARSE") {
    header->sparse = true;
    firstInteger = 1;
  } else if (words[0] == "FULL" && words.size() > 1 &&
             (words[1] == "RORDER" || words[1] == "CORDER")) {
    header->columnOrder = words[1] == "CORDER";
    firstInteger = 2;
  } else {
    return false;
  }
  if (words.size() != firstInteger + 3) return false;
  // rows and columns whole and positive, the third number (SPARSE: the entries) whole
  const int64_t limit = std::numeric_limits<int32_t>::max();
  const char* const names[3] = {"row count", "column count",
                                header->sparse ? "entry count" : "third number"};
  int64_t integers[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!wholeNumber(words[firstInteger + i], i < 2 ? 1 : 0, limit, &integers[i])) {
      blockProblem = std::string("the ") + names[i] + " <" + words[firstInteger + i] + "> is no " +
                     (i < 2 ? "whole positive number" : "whole number");
      return false;
    }
  }
  header->rows = static_cast<uint32_t>(integers[0]);
  header->cols = static_cast<uint32_t>(integers[1]);
  header->entries = header->sparse ? static_cast<uint32_t>(integers[2]) : 0u;

  // the E-field token: count X before its "E", field width W after it
  const bool selnod = header->block == SELNOD;
  if (format.size() < (selnod ? 2u : 1u)) return false;
  const std::string& field = format[format.size() - (selnod ? 2 : 1)];
  const std::string::size_type e = field.find('E');
  if (e == std::string::npos) return false;
  if (selnod)
    header->count = e == 0 ? 1 : 5;
  else
    header->count = e == 0 ? 1
                           : static_cast<uint32_t>(
                                 std::clamp<int64_t>(leadingInteger(field.substr(0, e)), 0, limit));
  std::string::size_type digitsEnd = e + 1;
  while (digitsEnd < field.size() && std::isdigit(static_cast<unsigned char>(field[digitsEnd])))
    ++digitsEnd;
  if (digitsEnd == e + 1 || digitsEnd - e > 9) return false;
  header->width = static_cast<uint32_t>(leadingInteger(field.substr(e + 1, digitsEnd - e - 1)));
  header->labelled = !header->sparse && !header->columnOrder && styleCount >= 3;
  return header->width >= 1 && (header->sparse || header->count >= 1);
}

uint64_t FeLib_AdamsMtxFileReader::remainingBytes() {
  struct stat status;
  const long position = file ? std::ftell(file) : -1;
  if (position < 0 || fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
    return std::numeric_limits<uint64_t>::max();
  return status.st_size > position ? static_cast<uint64_t>(status.st_size - position) : 0u;
}

uint64_t FeLib_AdamsMtxFileReader::maxEntriesOfFile() {
  // Every selected node and mode takes a data line of at least nine characters, so a file of
  // S bytes selects at most S/9 of each; its largest blocks, the mode shapes (3 x nodes*modes)
  // and invariant 9 (3*modes^2 x 3), then hold at most S^2/9 entries. A sparse block lists
  // only some of its entries, but one announcing more than that cannot belong to the file.
  struct stat status;
  if (!file || fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
    return maxBlockEntries;
  const uint64_t lines = std::min<uint64_t>(static_cast<uint64_t>(status.st_size) / 9, 1u << 16);
  return std::min(maxBlockEntries, 9 * lines * lines);
}

bool FeLib_AdamsMtxFileReader::readBlockData(const BlockHeader& h, MBM_GeneralDenseMatrix* matrix,
                                             std::vector<int32_t>* labels) {
  const uint64_t W = h.width;
  const bool invar5 = h.block == INVAR5;
  // labelled rows: a label, then up to three values; SELNOD needs its three coordinates
  const uint32_t V = h.cols > 3 ? 3u : (h.cols > 0 ? h.cols - 1 : 0u);
  if (h.labelled && (V < 1 || (h.block == SELNOD && V < 3))) return false;
  const uint32_t cols = h.labelled ? V : h.cols;
  const uint64_t length = h.columnOrder ? h.rows : h.cols;  // L of one row or column
  const uint64_t perLine = invar5 ? h.count : std::min<uint32_t>(h.count, 3u);  // P
  if (!h.sparse && invar5 && perLine > length && length > 0) return false;
  if (static_cast<uint64_t>(h.rows) * cols > maxEntriesOfFile()) return false;

  // a block whose data lines cannot fit into the rest of the file is refused before allocating
  uint64_t requiredBytes = 0;
  if (h.sparse)
    requiredBytes = h.entries * (16 + W);
  else if (h.labelled)
    requiredBytes = h.rows * (8 + V * W);
  else if (!invar5)
    requiredBytes = static_cast<uint64_t>(h.rows) * h.cols * W;
  else if (length > 0)
    requiredBytes = (h.columnOrder ? h.cols : h.rows) * perLine * W;
  if (requiredBytes > remainingBytes()) return false;

  if (!matrix->allocateZeroed(h.rows, cols)) return false;
  std::vector<std::string> fields;
  std::vector<int32_t> widths;
  auto readFields = [&](std::vector<int32_t> w) {
    readLine();
    fields.clear();
    widths = std::move(w);
    return splitAtColumns(currentLine, &fields, widths);
  };
  // the value of field k, or false (with the reason) when it is no finite number
  double number = 0.0;
  auto valueOf = [&](std::size_t k) {
    if (finiteValue(fields[k], &number)) return true;
    blockProblem = "field " + std::to_string(k + 1) + " is no finite number";
    return false;
  };
  auto wholeField = [&](std::size_t k, int64_t low, int64_t high, int64_t* out) {
    if (wholeNumber(fields[k], low, high, out)) return true;
    blockProblem = "field " + std::to_string(k + 1) + " is no whole number from " +
                   std::to_string(low) + " to " + std::to_string(high);
    return false;
  };
  const int64_t maxLabel = std::numeric_limits<int32_t>::max();

  if (h.sparse) {
    for (uint32_t k = 0; k < h.entries; ++k) {
      if (!readFields({8, 8, static_cast<int32_t>(W)})) return false;
      int64_t row = 0, col = 0;
      if (!wholeField(0, 1, h.rows, &row) || !wholeField(1, 1, h.cols, &col) || !valueOf(2))
        return false;
      matrix->setValue(static_cast<unsigned>(row - 1), static_cast<unsigned>(col - 1), number);
    }
    return true;
  }
  if (h.labelled) {
    labels->reserve(h.rows);
    for (uint32_t r = 0; r < h.rows; ++r) {
      std::vector<int32_t> w(1 + V, static_cast<int32_t>(W));
      w[0] = 8;
      if (!readFields(w)) return false;
      int64_t label = 0;
      if (!wholeField(0, 0, maxLabel, &label)) return false;
      labels->push_back(static_cast<int32_t>(label));
      for (uint32_t k = 0; k < V; ++k) {
        if (!valueOf(1 + k)) return false;
        matrix->setValue(r, k, number);
      }
    }
    return true;
  }
  // plain rows (RORDER) or columns (CORDER) of L values, P per line
  const uint32_t outer = h.columnOrder ? h.cols : h.rows;
  const uint64_t linesPer = invar5 ? (length > 0 ? 1 : 0) : ceilDiv(length, perLine);
  for (uint32_t o = 0; o < outer; ++o) {
    for (uint64_t j = 0; j < linesPer; ++j) {
      const uint64_t onLine =
          invar5 ? perLine : (j + 1 < linesPer ? perLine : length - (linesPer - 1) * perLine);
      if (!readFields(std::vector<int32_t>(onLine, static_cast<int32_t>(W)))) return false;
      for (uint64_t k = 0; k < onLine; ++k) {
        const unsigned inner = static_cast<unsigned>(j * perLine + k);
        if (!valueOf(k)) return false;
        if (h.columnOrder)
          matrix->setValue(inner, o, number);
        else
          matrix->setValue(o, inner, number);
      }
    }
  }
  return true;
}

bool FeLib_AdamsMtxFileReader::checkFrequencies(const MBM_GeneralDenseMatrix& table,
                                                const std::vector<int32_t>* labels) {
  // 1/omega^2 scales the modes later: it must exist for every mode
  const double twoPi = 6.283185307179586;
  for (unsigned r = 0; r < table.numRows; ++r) {
    const double f = table.getValue(r, 0);
    const std::string mode = int2String((*labels)[r]);
    if (!(f > 0.0)) {
      appendErrorString("AdamsMtxFileReader: frequency of mode " + mode + " is not positive");
      return false;
    }
    const double omega = twoPi * f;
    if (!std::isfinite(omega) || !std::isfinite(1.0 / (omega * omega))) {
      appendErrorString("AdamsMtxFileReader: frequency of mode " + mode + " is out of range");
      return false;
    }
  }
  return true;
}

void FeLib_AdamsMtxFileReader::storeBlock(unsigned block,
                                          std::unique_ptr<MBM_GeneralDenseMatrix> matrix) {
  const MBM_GeneralDenseMatrix& m = *matrix;
  switch (block) {
    case SELNOD: {
      const std::vector<int32_t>* labels = labelLists[SELNOD].get();
      if (!labels || !target->nodeContainer) return;
      nodeCount = m.numRows;
      for (unsigned r = 0; r < m.numRows; ++r) {
        auto* node = new FeLib_FeNode();
        node->label = static_cast<uint32_t>((*labels)[r]);
        node->x = m.getValue(r, 0);
        node->y = m.getValue(r, 1);
        node->z = m.getValue(r, 2);
        for (bool& flag : node->dofFlags) flag = true;
        node->numActiveDofs = 6;
        target->nodeContainer->addNode(node);
      }
      return;
    }
    case SELMOD: modeTable = std::move(matrix); return;
    case T_MODE: translationalModes = std::move(matrix); return;
    case R_MODE: rotationalModes = std::move(matrix); return;
    case GENSTIFF: target->stiffness = std::move(matrix); return;
    default: break;
  }
  // INVAR1 ... INVAR9
  if (block == INVAR1 && m.numRows > 0 && m.numCols > 0) target->mass = m.getValue(0, 0);
  if (block == INVAR2) {
    if (m.numCols != 3) return;
    if (m.numRows > 0)
      for (unsigned k = 0; k < 3; ++k) target->firstMassMoment[k] = m.getValue(0, k);
  }
  target->invariants[block - INVAR1] = std::move(matrix);
}

void FeLib_AdamsMtxFileReader::checkModes() {
  const std::vector<int32_t>* modeNumbers = labelLists[SELMOD].get();
  if (!modeNumbers || !modeTable || !translationalModes || !rotationalModes) return;
  // every SELNOD block appends its nodes: the shapes must cover the whole container
  const uint64_t nodes = target->nodeContainer ? target->nodeContainer->nodes.size() : 0u;
  const uint64_t n = nodes * modeNumbers->size();
  if (translationalModes->numCols != n)
    appendErrorString("AdamsMtxFileReader: size (columns) of block T_MODE inconsistent");
  else if (rotationalModes->numCols != n)
    appendErrorString("AdamsMtxFileReader: size (columns) of block R_MODE inconsistent");
  else if (translationalModes->numRows != 3)
    appendErrorString("AdamsMtxFileReader: size (rows) of block T_MODE inconsistent");
  else if (rotationalModes->numRows != 3)
    appendErrorString("AdamsMtxFileReader: size (rows) of block R_MODE inconsistent");
  else if (modeTable->numRows != modeNumbers->size())
    appendErrorString("AdamsMtxFileReader: size (rows) of block SELMOD inconsistent");
  else
    target->buildModeShapes(*modeTable, *translationalModes, *rotationalModes, *modeNumbers);
}
