/*
 * Checks the store through the DAT_ResultManager interface, as the factory returns it, and the
 * base class on its own. Output buffers are filled beforehand with a value that no written frame
 * holds, so a read that copies nothing can be told from one that does.
 */
#include "DAT_ResultManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<double> filled(uint32_t n, double value) { return std::vector<double>(n, value); }

TEST(DAT_ResultManager, PreallocatedFramesArePresentUntilReset) {
  std::unique_ptr<DAT_ResultManager> store(DAT_ResultManager::makeResultManager(1000, 245));
  EXPECT_EQ(store->getSizeOfContainer(), 1000u);
  std::vector<double> out = filled(245, -7.0);
  // Index 1000 is the first one past the end, so the buffer must keep its -7.
  store->readFrame(1000, out.data());
  EXPECT_EQ(out, filled(245, -7.0));

  // writing past the end grows by the missing frames only
  const std::vector<double> values = filled(245, 3.5);
  // Arrays 1000 to 1005 are appended, and the count becomes index + 1 = 1006.
  store->writeFrame(1005, values.data());
  EXPECT_EQ(store->getSizeOfContainer(), 1006u);
  EXPECT_EQ(store->lastWrittenIndex, 1005u);
  store->readFrame(1005, out.data());
  EXPECT_EQ(out, values);

  // Only the count returns to 0; the arrays remain, and the ten writes below fill the first of
  // them again.
  store->resetSizeOfContainer();
  EXPECT_EQ(store->getSizeOfContainer(), 0u);
  for (uint32_t i = 0; i < 10; ++i) {
    const std::vector<double> frame = filled(245, i);
    store->writeFrame(i, frame.data());
  }
  EXPECT_EQ(store->getSizeOfContainer(), 10u);
  store->readFrame(3, out.data());
  EXPECT_EQ(out, filled(245, 3.0));
  out = filled(245, -1.0);
  // Frame 10 still has an array from before the reset but is no longer present, so nothing is
  // copied.
  store->readFrame(10, out.data());
  EXPECT_EQ(out, filled(245, -1.0));
  EXPECT_FALSE(store->isErrorOccured());
  EXPECT_TRUE(store->getErrorString().empty());
  EXPECT_TRUE(store->getWarningString().empty());
}

TEST(DAT_ResultManager, WritesIntoAnEmptyStore) {
  struct Case {
    uint32_t index;
    uint32_t size;
  };
  // The second case skips indices 0 to 4, which count as present all the same.
  for (const Case& c : {Case{0, 1}, Case{5, 6}}) {
    std::unique_ptr<DAT_ResultManager> store(DAT_ResultManager::makeResultManager(0, 10));
    EXPECT_EQ(store->getSizeOfContainer(), 0u);
    const std::vector<double> values = filled(10, 2.0);
    store->writeFrame(c.index, values.data());
    EXPECT_EQ(store->getSizeOfContainer(), c.size) << c.index;
    EXPECT_EQ(store->lastWrittenIndex, c.index);
    std::vector<double> out = filled(10, 0.0);
    store->readFrame(c.index, out.data());
    EXPECT_EQ(out, values);
  }
}

TEST(DAT_ResultManager, BaseStoresNothing) {
  DAT_ResultManager base(10, 5);
  const std::vector<double> values = filled(5, 1.0);
  base.writeFrame(0, values.data());
  std::vector<double> out = filled(5, 9.0);
  base.readFrame(0, out.data());
  EXPECT_EQ(out, filled(5, 9.0));
  // The base counts no frame as present, even with an initial number of 10.
  EXPECT_EQ(base.getSizeOfContainer(), 0u);
  EXPECT_EQ(base.initialNumberOfFrames, 10u);
  EXPECT_EQ(base.frameSize, 5u);
}

}  // namespace
