/*
 * Gives the running test's name as a file name, creates and returns the window output folder under
 * the test output root, and tells whether the running test has failed.
 */
#include "test_output.h"

#include <gtest/gtest.h>

#include <filesystem>

std::string current_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "window";
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised names such as "Group/Suite.Case/0" contain slashes, which would otherwise read
  // as folders in a file path.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::string test_output_folder() {
  const std::string folder = std::string(ORBELIN_TEST_OUTPUT) + "/window";
  std::filesystem::create_directories(folder);
  return folder;
}

bool current_test_failed() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? info->result()->Failed() : ::testing::UnitTest::GetInstance()->Failed();
}
