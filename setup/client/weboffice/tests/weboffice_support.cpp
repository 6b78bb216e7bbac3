/*
 * Builds the throwaway machine the installer tests run on and looks at what an install leaves
 * behind. Fresh sets up the folder, registry base and texts, and must have run before records are
 * read or written, since both go through the registry of the current machine.
 */
#include "setup/client/weboffice/tests/weboffice_support.h"

#include "foundation/RegValue.h"
#include "setup/client/weboffice/QuickSearchSetupStrings.h"

namespace weboffice_test {

void MachineTest::Fresh() {
  // The old machine lives in the old folder, so it goes first, and both are gone before their
  // successors are constructed.
  m_machine.reset();
  m_temp.reset();
  m_temp = std::make_unique<setup_test::TempFolder>("weboffice");
  m_machine = std::make_unique<setup_test::IsolatedMachine>(m_temp->Path());
  std::filesystem::create_directories(Home());
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\");
  RegisterQuickSearchSetupStrings();
}

std::string Record(platform::RegRoot root, const std::string& name) {
  return CRegValue(root, "WebQuickSearch", name).ReadString("");
}

void SetRecord(platform::RegRoot root, const std::string& name, const std::string& value) {
  CRegValue(root, "WebQuickSearch", name).SetString(value);
}

std::string SlotHolding(const std::filesystem::path& tool, const std::string& url) {
  const std::string bytes = setup_test::ReadFile(tool);
  if (bytes.find("QSQSQSserver") != std::string::npos) return {};
  const std::size_t at = bytes.find(url);
  // Fewer than 138 bytes come back when the file ends earlier, so callers compare the length or
  // the whole padded text.
  return at == std::string::npos ? std::string() : bytes.substr(at, 138);
}

Child::Child(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  m_process.Start(argv);
}

bool Child::WaitEnded() { return m_process.WaitFor(std::chrono::seconds(60)); }

}  // namespace weboffice_test
