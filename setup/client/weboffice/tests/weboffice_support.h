#pragma once
// Helpers of the quick-search installer's tests: a private machine, the
// installer's records, the slot of an installed tool, child processes.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "setup/common/RunPrograms.h"
#include "setup/common/tests/setup_support.h"

namespace weboffice_test {

// A test with a machine of its own (setup_test::IsolatedMachine), the
// installer's registry base and texts.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A new machine (the cases of a table each get one).
  void Fresh();
  std::filesystem::path Root() const { return m_machine->Root(); }
  std::filesystem::path Home() const { return m_temp->Path() / "home"; }
  std::filesystem::path Folder() const { return m_temp->Path(); }

  std::unique_ptr<setup_test::TempFolder> m_temp;
  std::unique_ptr<setup_test::IsolatedMachine> m_machine;
};

// The installer's record `name` (key WebQuickSearch) under `root`; "" when
// missing.
std::string Record(platform::RegRoot root, const std::string& name);
void SetRecord(platform::RegRoot root, const std::string& name, const std::string& value);

// The 138 bytes of the tool file `tool` starting where `url` stands (its
// filled slot); "" when the file does not hold `url` or still holds the
// unfilled slot.
std::string SlotHolding(const std::filesystem::path& tool, const std::string& url);

// A child process, killed and reaped by the destructor.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args);
  pid_t Pid() const { return m_process.Pid(); }
  // True when it ended within 10 s.
  bool WaitEnded();

 private:
  setup::CChildProcess m_process;
};

}  // namespace weboffice_test
