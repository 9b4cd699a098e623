#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IO_FileIO.h"

/// Reader of a text table of numbers in columns after a number of header lines. Values are
/// separated by runs of blanks (tabs do not separate); empty lines are skipped; every data line
/// must hold as many values as the first one, each a finite number. Failures are appended to the
/// error text and hand out no values.
class IO_TableDataReader : public IO_FileIO {
 public:
  IO_TableDataReader(const std::string& path, uint32_t numOfHeaderLines);

  std::string getClassName() const override { return "IO_TableDataReader"; }

  /// Reads the file and appends column colX to *pCol1 and column colY to *pCol2 (zero-based
  /// indexes), row by row. On any failure, or with a null output, nothing is appended.
  void readColumns(uint32_t colX, uint32_t colY, std::vector<double>* pCol1,
                   std::vector<double>* pCol2);
  /// Appends the values of the current line to columns; a line with another number of values
  /// than the columns, or with a value that is no finite number, appends an error text instead.
  void parseDataLine();

  /// One list per column, each with that column's values in row order.
  std::vector<std::vector<double>> columns;
  uint32_t numOfHeaderLines;

 private:
  // the values of a line; *firstBad is the index of the first piece that is no finite number,
  // or the number of pieces
  static std::vector<double> splitValues(const std::string& line, std::size_t* firstBad);
  // the error text of a value that is no finite number in the current line
  void reportBadValue(std::size_t column);
};
