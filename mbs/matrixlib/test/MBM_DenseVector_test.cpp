/*
 * Checks dense vectors that own their elements, windows into another vector and views of a
 * caller's array, along with file reading and the static solver operations. Elements are compared
 * directly through data and size. Failures are reported by errorCode and its text, not by
 * exceptions, so a test builds the object first and then looks at its code. Windows share elements
 * with their base, while stand-alone copies are detached from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_DenseTestHelpers.h"
#include "MBM_DenseVectorExternalField.h"

namespace {

// Needs a non-null data unless size is 0. A refused window can have a size without an array, so it
// must not be passed.
std::vector<double> elements(const MBM_DenseVector& v) {
  return std::vector<double>(v.data, v.data + v.size);
}

}  // namespace

TEST(MBM_DenseVector, KindsAnswerNameToleranceAndSubVectorQuery) {
  MBM_DenseStandAloneVector base(4, 0.0);
  double external[2] = {0.0, 0.0};
  MBM_DenseVector plain(3);
  MBM_DenseSubVector window(2, 1, base);
  MBM_DenseVectorExternalField field(2, external);
  const struct {
    const MBM_DenseVector* vector;
    const char* name;
    bool isSub;
  } cases[] = {{&plain, "MBM_DenseVector", false},
               {&base, "MBM_DenseStandAloneVector", false},
               {&window, "MBM_DenseSubVector", true},
               {&field, "MBM_DenseVectorExternalField", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.vector->getClassName(), c.name);
    EXPECT_EQ(c.vector->isSubVector(), c.isSub) << c.name;
    EXPECT_EQ(c.vector->errorCode, 0) << c.name;
  }
  EXPECT_EQ(field.data, external);
}

// allocate gives the vector a size and values but does not clear the error state: the code 16 from
// construction is still there after a successful call. errorCode alone therefore does not tell
// whether the vector is usable now.
TEST(MBM_DenseVector, SizeZeroKeepsItsCodeThroughAllocate) {
  MBM_DenseStandAloneVector empty(0);
  EXPECT_EQ(empty.errorCode, 16);
  EXPECT_EQ(empty.getErrorString(), "Vector definition with dimension 0");
  EXPECT_NE(empty.data, nullptr);
  EXPECT_TRUE(empty.allocate(4, 2.5));
  EXPECT_EQ(empty.size, 4u);
  EXPECT_EQ(elements(empty), std::vector<double>(4, 2.5));
  EXPECT_EQ(empty.errorCode, 16);
}

TEST(MBM_DenseVector, FillPatterns) {
  MBM_DenseStandAloneVector v(3, 7.0);
  // The pattern text must match exactly. Wrong case, a trailing blank or an empty text leaves the
  // elements as they were.
  for (const char* ignored : {"random", "Unit ", "", "RANDOM"}) {
    v.fill(ignored);
    EXPECT_EQ(elements(v), std::vector<double>(3, 7.0)) << ignored;
  }
  v.fill("Unit");
  EXPECT_EQ(elements(v), std::vector<double>(3, 1.0));

  // two fills within one calendar second draw the same numbers; retry across a second boundary
  MBM_DenseStandAloneVector a(50), b(50);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // If the clock still shows this second after both fills, both ran within it and must agree.
    // Otherwise the pair may straddle a boundary and is drawn again.
    std::time_t before = std::time(nullptr);
    a.fill("Random");
    b.fill("Random");
    if (std::time(nullptr) == before) break;
  }
  EXPECT_EQ(elements(a), elements(b));
  bool bothSigns[2] = {false, false};
  for (double x : elements(a)) {
    EXPECT_LE(std::fabs(x), 1.0);
    // The comparison serves as index: slot 1 records a negative number, slot 0 one that is not
    // negative.
    bothSigns[x < 0.0] = true;
  }
  EXPECT_TRUE(bothSigns[0] && bothSigns[1]);

  // a window fills only its part of the base
  MBM_DenseStandAloneVector base(5, 0.0);
  MBM_DenseSubVector window(2, 2, base);
  window.fill("Unit");
  EXPECT_EQ(elements(base), (std::vector<double>{0, 0, 1, 1, 0}));
}

TEST(MBM_DenseVector, SubVectorWindowsShareTheBase) {
  MBM_DenseStandAloneVector base(8);
  for (unsigned i = 0; i < 8; ++i) base.data[i] = 10.0 * i;
  MBM_DenseSubVector fits(3, 5, base);
  EXPECT_EQ(fits.errorCode, 0);
  EXPECT_EQ(fits.data[0], 50.0);
  EXPECT_EQ(fits.data, base.data + 5);

  MBM_DenseSubVector atTwo(3, 2, base);
  MBM_DenseSubVector overlapping(4, 1, base);
  atTwo.data[1] = -1.0;
  EXPECT_EQ(base.data[3], -1.0);
  EXPECT_EQ(overlapping.data[2], -1.0);

  // copy and assignment give second windows onto the same elements
  MBM_DenseSubVector copy(atTwo);
  MBM_DenseSubVector assigned(1, 0, base);
  // Assignment rebinds the window instead of copying elements: it goes from one element at offset
  // 0 to three at offset 2, and base.data[0] is not written.
  assigned = atTwo;
  copy.data[0] = 4.0;
  EXPECT_EQ(base.data[2], 4.0);
  EXPECT_EQ(assigned.data[0], 4.0);
  EXPECT_EQ(assigned.size, 3u);
  EXPECT_EQ(assigned.data, base.data + 2);

  // a stand-alone copy of a window copies its elements
  MBM_DenseStandAloneVector detached(atTwo);
  EXPECT_EQ(elements(detached), (std::vector<double>{4.0, -1.0, 40.0}));
  detached.data[0] = 0.0;
  EXPECT_EQ(base.data[2], 4.0);
}

TEST(MBM_DenseVector, SubVectorOutsideTheBaseIsRefused) {
  MBM_DenseStandAloneVector base(8, 0.0);
  // the last case would wrap around in 32-bit arithmetic
  const struct { unsigned length, offset; } refused[] = {{3, 6}, {9, 0}, {2, 4294967295u}};
  // The wrapping case adds up to 4294967295 + 2 = 1 modulo 2^32, which would look like a fit in 8
  // elements.
  for (const auto& c : refused) {
    MBM_DenseSubVector window(c.length, c.offset, base);
    EXPECT_EQ(window.errorCode, 15) << c.length << " at " << c.offset;
    EXPECT_EQ(window.getErrorString(), "Dimensions of subvector exceed surrounding base vector");
    EXPECT_EQ(window.data, nullptr);
  }
  // Offset 8 with length 0 ends exactly at the base's end, so it gets the code for dimension 0,
  // not the one for bounds. data then points one past the last element and must not be read.
  MBM_DenseSubVector empty(0, 8, base);
  EXPECT_EQ(empty.errorCode, 16);
  EXPECT_EQ(empty.data, base.data + 8);
}

TEST(MBM_DenseVector, StandAloneAssignment) {
  MBM_DenseStandAloneVector source(5, 1.5);
  source.setError(MBM_VectorFileNotOpened);
  MBM_DenseStandAloneVector target(3, 0.0);
  // With different sizes the target takes over size, elements and error state, including the code
  // 3 set on the source.
  target = source;
  EXPECT_EQ(target.size, 5u);
  EXPECT_EQ(elements(target), std::vector<double>(5, 1.5));
  EXPECT_EQ(target.errorCode, 3);
  EXPECT_EQ(target.getErrorString(), source.getErrorString());

  // equal sizes: elements only, the target keeps its array and error state
  MBM_DenseStandAloneVector same(5, 0.0);
  same.setError(MBM_VectorDimensionZero);
  const double* array = same.data;
  same = source;
  EXPECT_EQ(same.data, array);
  EXPECT_EQ(elements(same), std::vector<double>(5, 1.5));
  EXPECT_EQ(same.errorCode, 16);

  // a window without array as source leaves the target without array
  MBM_DenseSubVector refused(2, 7, source);
  MBM_DenseStandAloneVector fromRefused(4, 0.0);
  fromRefused = refused;
  // The size of the refused window is taken over although no array comes with it, so a loop over
  // size must check data first.
  EXPECT_EQ(fromRefused.size, 2u);
  EXPECT_EQ(fromRefused.data, nullptr);
  EXPECT_EQ(fromRefused.errorCode, 15);

  const auto& self = target;  // self-assignment, through a reference the compiler does not flag
  target = self;
  EXPECT_EQ(target.size, 5u);
}

// The first number of a file is the element count, cut to an integer: 2.9 reads two elements and
// 3.9 reads three, ignoring the fourth. A count of 0 from a file leaves code 0, unlike
// construction with size 0, which gives 16.
TEST(MBM_DenseVector, ReadsVectorFiles) {
  const struct {
    const char* content;
    std::vector<double> expected;
  } cases[] = {
      {"3 1.5 -2 4e-3", {1.5, -2.0, 0.004}},
      {"2.9\n1\n2\n", {1.0, 2.0}},
      {"3.9 7 8 9 10", {7.0, 8.0, 9.0}},
      {"3\r\n1.25\r\n\t2\r\n3\r\n", {1.25, 2.0, 3.0}},
      {"0\n", {}},
      // a number that does not parse repeats the last one read
      {"3 1 abc  ", {1.0, 1.0, 1.0}},
  };
  for (const auto& c : cases) {
    mbmtest::TempFile file("vec");
    file.write(c.content);
    MBM_DenseStandAloneVector v(file.path);
    EXPECT_EQ(v.errorCode, 0) << c.content;
    EXPECT_EQ(elements(v), c.expected) << c.content;
  }
}

TEST(MBM_DenseVector, BadVectorFilesGiveAnEmptyVectorAndACode) {
  // 4294967296 is 2^32 and would become 0 if cut to 32 bits before the check. "5 1 2" announces
  // more elements than its text can hold.
  const char* invalidCounts[] = {"-3 1 2 3", "nan 1 2", "inf",   "x 1 2",
                                 "",         "1e9 1 2", "5 1 2", "4294967296 1"};
  for (const char* content : invalidCounts) {
    mbmtest::TempFile file("vec");
    file.write(content);
    MBM_DenseStandAloneVector v(file.path);
    EXPECT_EQ(v.size, 0u) << content;
    EXPECT_EQ(v.errorCode, 4) << content;
    EXPECT_EQ(v.getErrorString(),
              "Vector reading from file: element count is not a number, negative or larger than "
              "the file holds");
  }
  // A file that cannot be opened gives code 3, apart from the code 4 for a bad count. data is
  // non-null even at size 0.
  MBM_DenseStandAloneVector missing("/nonexistent/dir/vector.txt");
  EXPECT_EQ(missing.size, 0u);
  EXPECT_NE(missing.data, nullptr);
  EXPECT_EQ(missing.errorCode, 3);
  EXPECT_EQ(missing.getErrorString(), "Vector reading from file: could not open file");
}

TEST(MBM_DenseVector, FilePathsMayUseBackslashes) {
  mbmtest::TempFile file("vec");
  file.write("2 0.5 0.25\n");
  // Only a copy of the path is changed, because the destructor of file removes the file by its own
  // path.
  std::string windowsStyle = file.path;
  for (char& c : windowsStyle)
    if (c == '/') c = '\\';
  MBM_DenseStandAloneVector v(windowsStyle);
  EXPECT_EQ(v.errorCode, 0);
  EXPECT_EQ(elements(v), (std::vector<double>{0.5, 0.25}));
}

TEST(MBM_DenseVector, SolverOperations) {
  MBM_DenseStandAloneVector a(3), b(3), y(3, -1.0);
  a.data[0] = 1.0, a.data[1] = 2.0, a.data[2] = 3.0;
  b.data[0] = 4.0, b.data[1] = 5.0, b.data[2] = 6.0;

  // sums and differences over the first n entries; the target may be an operand
  MBM_DenseVector::addVectors(2, &a, &b, &y);
  EXPECT_EQ(elements(y), (std::vector<double>{5.0, 7.0, -1.0}));
  MBM_DenseVector::subtractVectors(3, &a, &b, &y);
  EXPECT_EQ(elements(y), (std::vector<double>{-3.0, -3.0, -3.0}));
  // y is both operand and target: -3 + 4 = 1, -3 + 5 = 2, -3 + 6 = 3.
  MBM_DenseVector::addVectors(3, &y, &b, &y);
  EXPECT_EQ(elements(y), (std::vector<double>{1.0, 2.0, 3.0}));

  double out = 0.0;
  EXPECT_EQ(MBM_DenseVector::dotProduct(&a, &b, &out), 32.0);
  EXPECT_EQ(out, 32.0);

  y.setAllValues(0.5);
  EXPECT_EQ(elements(y), (std::vector<double>{0.5, 0.5, 0.5}));
  MBM_DenseStandAloneVector empty(0);
  empty.setAllValues(1.0);
  EXPECT_EQ(MBM_DenseVector::euclideanNorm(&empty, &out), 0.0);
}

// Squaring 3e200 gives 9e400, beyond the largest double, and squaring 3e-200 gives 9e-400, which
// becomes 0. A plain root of the sum of squares would return infinity or 0 where 5e200 and 5e-200
// are expected.
TEST(MBM_DenseVector, EuclideanNormNeitherOverflowsNorUnderflows) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<double> values;
    double expected;
  } cases[] = {
      {{3.0, -4.0}, 5.0},          {{0.0, 0.0, 0.0}, 0.0},         {{3e200, 4e200}, 5e200},
      {{-3e-200, 4e-200}, 5e-200}, {{1.0, 1e-300, -1e300}, 1e300},
  };
  for (const auto& c : cases) {
    MBM_DenseStandAloneVector x(static_cast<unsigned>(c.values.size()));
    for (std::size_t i = 0; i < c.values.size(); ++i) x.data[i] = c.values[i];
    double out = -1.0;
    // The tolerance is relative, so the all-zero vector must give exactly 0.
    EXPECT_NEAR(MBM_DenseVector::euclideanNorm(&x, &out), c.expected, 1e-15 * c.expected);
    EXPECT_EQ(out, MBM_DenseVector::euclideanNorm(&x, nullptr));
  }
  MBM_DenseStandAloneVector x(3, 1.0);
  // Comparisons with NaN are false, so a search for the largest element could pass over it. The
  // norm must still come out as NaN.
  x.data[1] = nan;
  EXPECT_TRUE(std::isnan(MBM_DenseVector::euclideanNorm(&x, nullptr)));
}
