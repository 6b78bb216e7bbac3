/*
 * Gives install tests a throwaway machine and the means to fill and inspect it. SetUp creates a
 * folder tree named after the process and the test, then points the environment at it; TearDown
 * puts back the values kept in m_savedEnvironment and deletes the tree. The static helpers write
 * files and read files and registry keys back, turning a failed read into a plain result, such as
 * an empty list or a marker text, that a test can compare. Archives and resources are built in
 * memory, apart from that tree.
 */
#include "foundation/install/tests/install_support.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>

#include "foundation/RegValue.h"
#include "platform/resources/Resources.h"

namespace installtest {

namespace fs = std::filesystem;

std::string RawZip(const std::vector<RawEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  EXPECT_NE(target, nullptr);
  // zip_close gives up the archive's reference to the source; this extra one keeps the finished
  // buffer readable until zip_source_free below.
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  zip_error_fini(&error);
  for (const RawEntry& entry : entries) {
    zip_int64_t index = -1;
    if (!entry.name.empty() && entry.name.back() == '/') {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // With 0 as the last argument libzip neither copies nor takes over the bytes, so `entries`
      // must stay alive until zip_close has read them.
      zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_RAW);
    }
    EXPECT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
    const auto i = static_cast<zip_uint64_t>(index);
    const std::uint32_t mode = entry.name.back() == '/' ? 040755 : entry.unixMode;
    // The Unix mode sits in the upper 16 bits of the external attributes: 0100644 (0x81A4) is
    // stored as 0x81A40000.
    EXPECT_EQ(zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode << 16), 0);
    if (!entry.password.empty()) {
      EXPECT_EQ(zip_file_set_encryption(archive, i, ZIP_EM_TRAD_PKWARE, entry.password.c_str()), 0);
    }
  }
  EXPECT_EQ(zip_close(archive), 0);
  EXPECT_EQ(zip_source_open(target), 0);
  zip_stat_t st;
  zip_stat_init(&st);
  EXPECT_EQ(zip_source_stat(target, &st), 0);
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  EXPECT_EQ(zip_source_read(target, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

void AddResource(const char* type, int id, std::string bytes) {
  // Resources live as long as the program.
  static std::deque<std::string> kept;
  // A deque does not move its elements on push_back, so pointers registered earlier stay valid,
  // even for short strings stored inside the object itself.
  kept.push_back(std::move(bytes));
  const auto* begin = reinterpret_cast<const unsigned char*>(kept.back().data());
  platform::RegisterResource(type, id, begin, begin + kept.back().size());
}

void PrivateMachineTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // temp_directory_path reads TMPDIR, so the path is fixed before that variable is redirected
  // below.
  m_dir = fs::temp_directory_path() /
          ("kelmorad-install-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  fs::remove_all(m_dir);
  for (const char* name : {"KELMORAD_PLATFORM_ROOT", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                           "KELMORAD_REGISTRY_DIR", "KELMORAD_DRIVE_ROOT", "TMPDIR", "PATH"}) {
    const char* value = std::getenv(name);
    // An environment value cannot contain a NUL, so this one-character text tells unset apart from
    // set but empty.
    m_savedEnvironment.emplace_back(name, value ? std::string(value) : std::string(1, '\0'));
  }
  m_root = m_dir / "root";
  m_home = m_dir / "home";
  for (const fs::path& p : {m_root, m_home, m_dir / "registry", m_dir / "drives", m_dir / "tmp"}) {
    fs::create_directories(p);
  }
  ::setenv("KELMORAD_PLATFORM_ROOT", m_root.c_str(), 1);
  ::setenv("HOME", m_home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (m_home / ".local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (m_home / ".config").c_str(), 1);
  ::setenv("KELMORAD_REGISTRY_DIR", (m_dir / "registry").c_str(), 1);
  ::setenv("KELMORAD_DRIVE_ROOT", (m_dir / "drives").c_str(), 1);
  ::setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\");
}

void PrivateMachineTest::TearDown() {
  for (const auto& [name, value] : m_savedEnvironment) {
    if (value == std::string(1, '\0')) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::error_code ec;
  fs::remove_all(m_dir, ec);
}

std::string PrivateMachineTest::Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PrivateMachineTest::Put(const fs::path& file, const std::string& text, mode_t mode) {
  fs::create_directories(file.parent_path());
  {
    // The inner block closes and flushes the stream first, so the mode is applied to a file that
    // is already complete.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  ::chmod(file.c_str(), mode);
}

mode_t PrivateMachineTest::ModeOf(const fs::path& file) {
  struct stat st {};
  // stat follows symbolic links, so a link reports its target's mode; a missing file gives 0.
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::string PrivateMachineTest::Recorded(platform::RegRoot root, const std::string& key, const std::string& value) {
  platform::RegistryKey k;
  if (platform::RegistryKey::Open(root, key, k) != platform::RegResult::Ok) return "<none>";
  platform::RegValueData data;
  if (k.QueryValue(value, data) != platform::RegResult::Ok) return "<none>";
  if (data.type != platform::REG_SZ) return "<not REG_SZ>";
  // One closing NUL is cut, so text stored with or without it compares the same.
  if (!data.data.empty() && data.data.back() == '\0') data.data.pop_back();
  return data.data;
}

std::vector<std::string> PrivateMachineTest::ValueNames(platform::RegRoot root, const std::string& key) {
  std::vector<std::string> names;
  platform::RegistryKey k;
  if (platform::RegistryKey::Open(root, key, k) != platform::RegResult::Ok) return names;
  std::vector<platform::RegValueData> values;
  k.EnumValues(values);
  for (const auto& v : values) names.push_back(v.name);
  return names;
}

std::vector<std::string> PrivateMachineTest::FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // A missing folder ends the loop at once with an empty list; an error on the way keeps the files
  // found so far.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_directory(ec)) files.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace installtest
