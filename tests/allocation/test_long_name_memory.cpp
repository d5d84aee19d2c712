// A log path of 17 MB (a/a/a/...): refused as too long for the system, holding little memory on
// the way. Splitting it into its components first held about forty times its length.
#include <gtest/gtest.h>

#include "counting_allocator.h"
#include "platform/platform.h"
#include "tests/plotter/plotter_harness.h"
#include "winapi/files.h"

namespace {

constexpr size_t long_name_bytes = 17u << 20;

std::string long_name() {
  std::string name;
  name.reserve(long_name_bytes + 16);
  while (name.size() < long_name_bytes) name += "a/";
  return name + "spots.csv";
}

TEST(LongNameMemory, ResolvingOrOpeningATooLongNameHoldsNothingOfItsLength) {
  const std::string name = long_name();
  start_watching_allocations();
  DWORD error = 0;
  EXPECT_EQ(resolve_windows_name(name.c_str(), &error), "");
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_LT(allocation_peak_above_start(), size_t{64} << 10);
}

class LongLogPath : public PlotterTest {};

// The whole refresh: the setup file's field, the title that shows it, the open that refuses it
// (53 "File not found" and the record loop's two boxes), twice, the second refresh reading the
// path again while the first's is still held.
TEST_F(LongLogPath, TwoRefreshesHoldASmallMultipleOfThePath) {
  write_setup(long_name(), "Y", standard_calls);
  start_watching_allocations();
  const RunEnd end = run_passes(101);
  const size_t peak = allocation_peak_above_start();
  EXPECT_FALSE(end.process_ended);
  EXPECT_EQ(box_errors_and_steps(),
            (std::vector<std::pair<int, int>>{{53, 282}, {52, 283}, {52, 284}, {53, 282}, {52, 283}, {52, 284}}));
  EXPECT_EQ(current_window_title().size(), base_title.size() + 4 + long_name_bytes + 9);
  EXPECT_LE(peak, 8 * long_name_bytes) << "peak " << static_cast<double>(peak) / long_name_bytes << " times the path";
}

}  // namespace
