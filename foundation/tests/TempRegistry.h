/*
 * Points KELMORAD_REGISTRY_DIR at a folder named after the process and the running test, and takes
 * both away afterwards.
 */
#pragma once
// A test fixture with registry hives of its own in a fresh temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class TempRegistryTest : public ::testing::Test {
 protected:
  // A derived fixture with its own SetUp must call this one first.
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("kelmorad-found-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers recur, so an aborted run may have left this folder behind.
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    ::setenv("KELMORAD_REGISTRY_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    // A test may have withdrawn rights on the folder, which could make the removal fail.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(m_dir);
    ::unsetenv("KELMORAD_REGISTRY_DIR");
  }
  std::filesystem::path m_dir;
};
