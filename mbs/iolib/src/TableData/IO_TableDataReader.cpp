/*
 * Reads a text table line by line into one list per column and, at the end, copies two of those
 * lists to the caller. The first line after the header fixes the column count, and parseDataLine()
 * holds each later line against it. Values reach the caller only after the whole file has been
 * read and checked.
 */
#include "IO_TableDataReader.h"

#include <cmath>

#include "IO_TextFunctions.h"

IO_TableDataReader::IO_TableDataReader(const std::string& path, uint32_t headerLines)
    : IO_FileIO(path), numOfHeaderLines(headerLines) {}

std::vector<double> IO_TableDataReader::splitValues(const std::string& line,
                                                    std::size_t* firstBad) {
  std::vector<std::string> pieces;
  tokenizeString(line, &pieces, ' ');
  std::vector<double> values;
  values.reserve(pieces.size());
  *firstBad = pieces.size();
  // A bad piece does not stop the loop: the result keeps one value per piece, so callers can still
  // compare the column count. "1 x 3 y" gives four values and *firstBad = 1.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    double value = 0.0;
    if ((!string2DoubleChecked(pieces[i], &value) || !std::isfinite(value)) &&
        *firstBad == pieces.size())
      *firstBad = i;
    values.push_back(value);
  }
  return values;
}

void IO_TableDataReader::reportBadValue(std::size_t column) {
  appendErrorString("ERROR in line number " + int2String(lineNumber) + " while reading file " +
                    path + ".\nValue in column " + std::to_string(column + 1) +
                    " is no finite number.\n");
}

void IO_TableDataReader::parseDataLine() {
  // An empty line would split into zero values and fail the column count below.
  if (currentLine.empty()) return;
  std::size_t bad = 0;
  std::vector<double> values = splitValues(currentLine, &bad);
  // The count is tested before the values: "1 x" in a three-column table is reported as a wrong
  // number of columns.
  if (values.size() != columns.size()) {
    appendErrorString("ERROR in line number " + int2String(lineNumber) + " while reading file " +
                      path + ".\nNumber of columns does not match prior number of columns.\n");
    return;
  }
  if (bad < values.size()) {
    reportBadValue(bad);
    return;
  }
  // Reached only with a fully checked line, so the columns all grow by one together and equal
  // indexes stay in the same row.
  for (std::size_t i = 0; i < values.size(); ++i) columns[i].push_back(values[i]);
}

void IO_TableDataReader::readColumns(uint32_t colX, uint32_t colY, std::vector<double>* pCol1,
                                     std::vector<double>* pCol2) {
  if (!pCol1 || !pCol2) return;
  columns.clear();
  if (!openFileToRead()) return;

  for (uint32_t i = 0; i < numOfHeaderLines; ++i) {
    if (!readLine()) {
      appendErrorString("ERROR while reading file " + path + ".\nUnexpected end of file.\n");
      closeFile();
      return;
    }
  }

  // the first data line fixes the number of columns
  bool more = readLine();
  trimBlanks(currentLine);
  if (currentLine.empty()) {
    appendErrorString("ERROR while reading file " + path +
                      ".\nUnexpected empty line after header block.\n");
  } else {
    std::size_t bad = 0;
    std::vector<double> values = splitValues(currentLine, &bad);
    if (bad < values.size())
      reportBadValue(bad);
    else
      for (double value : values) columns.push_back(std::vector<double>(1, value));
  }

  // a last line without a newline is read like the others
  while (!isErrorOccured() && more) {
    // The result only decides on another pass; the line just read is parsed either way.
    more = readLine();
    trimBlanks(currentLine);
    parseDataLine();
  }
  closeFile();

  if (isErrorOccured()) return;
  if (columns.size() < 2) {
    appendErrorString("ERROR while reading file " + path +
                      ".\nNumber of columns inside this file is less than two.\n");
    return;
  }
  // Indexes are zero-based: with three columns, 2 is the last one accepted.
  if (colX >= columns.size() || colY >= columns.size()) {
    appendErrorString(
        "ERROR while reading file " + path +
        ".\nOne of the two column indexes is larger as the maximum available column index.\n");
    return;
  }
  const std::vector<double>& x = columns[colX];
  const std::vector<double>& y = columns[colY];
  pCol1->insert(pCol1->end(), x.begin(), x.end());
  pCol2->insert(pCol2->end(), y.begin(), y.end());
}
