#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

// An empty folder of the running test's own under the system's temporary
// folder, named by `prefix`, the process and the test, so that tests run at
// the same time never share one. Whatever an earlier run left there is gone.
// The folder lies right under the temporary folder, also for a test of a
// table, whose name holds a slash, so removing it leaves nothing behind.
inline std::filesystem::path FreshScratchFolder(const std::string& prefix) {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '-');
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()) + "-" + test);
  std::filesystem::remove_all(folder);
  return folder;
}
