#include "client/shared/PrivateTempFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "foundation/install/tests/install_support.h"

namespace {

namespace fs = std::filesystem;

using PrivateTempFileTest = installtest::PrivateMachineTest;

TEST_F(PrivateTempFileTest, FilesLiveInPrivateFoldersOfTheirOwn) {
  fs::path first;
  ASSERT_EQ(WritePrivateTempFile("UserDict.csv", "a;b;c;\n", first), "");
  fs::path second;
  ASSERT_EQ(CreatePrivateTempFile("UserDict.csv", second), "");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.filename(), "UserDict.csv");
  EXPECT_EQ(first.parent_path().parent_path(), m_dir / "tmp");
  EXPECT_EQ(Contents(first), "a;b;c;\n");
  EXPECT_EQ(Contents(second), "");
  for (const fs::path& file : {first, second}) {
    struct stat st {};
    ASSERT_EQ(::lstat(file.parent_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  // A name in Windows-1252 becomes a UTF-8 file name.
  fs::path umlaut;
  ASSERT_EQ(CreatePrivateTempFile("W\xF6rter.csv", umlaut), "");
  EXPECT_EQ(umlaut.filename(), "W\xC3\xB6rter.csv");
}

TEST_F(PrivateTempFileTest, OnlyPlainNamesAreTaken) {
  for (const char* name : {"", ".", "..", "../escape.csv", "a/b.csv", "a\\b.csv"}) {
    fs::path path;
    EXPECT_NE(CreatePrivateTempFile(name, path), "") << name;
    EXPECT_TRUE(path.empty()) << name;
  }
  EXPECT_TRUE(FilesBelow(m_dir / "tmp").empty());
  EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
}

// A private folder made by another process `child`, which waits until the
// test kills it or closes `release`; it never removes its folder itself.
// Returns the folder.
fs::path FolderOfAnotherProcess(pid_t& child, int& release) {
  int report[2], wait[2];
  if (::pipe(report) != 0 || ::pipe(wait) != 0) return {};
  child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::close(wait[1]);
    fs::path file;
    WritePrivateTempFile("Benutzerw\xF6rterbuch.csv", "\"Word\";\"Cat\"\r\n", file);
    const std::string folder = file.parent_path().string() + "\n";
    (void)!::write(report[1], folder.data(), folder.size());
    char byte;
    (void)!::read(wait[0], &byte, 1);  // until the test lets it end
    ::_exit(0);
  }
  ::close(report[1]);
  ::close(wait[0]);
  release = wait[1];
  std::string folder;
  char c;
  while (::read(report[0], &c, 1) == 1 && c != '\n') folder += c;
  ::close(report[0]);
  return folder;
}

void Kill(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A client that was killed leaves its private folders; the next one that
// starts removes them, and only them: folders of programs still running,
// folders without an owner record, folders open to others, links, files and
// other names stay.
TEST_F(PrivateTempFileTest, FoldersWhoseProgramIsGoneAreRemovedAndNoOthers) {
  const fs::path temp = m_dir / "tmp";
  pid_t killed = -1, running = -1;
  int releaseKilled = -1, releaseRunning = -1;
  const fs::path leftover = FolderOfAnotherProcess(killed, releaseKilled);
  const fs::path inUse = FolderOfAnotherProcess(running, releaseRunning);
  ASSERT_FALSE(leftover.empty());
  ASSERT_FALSE(inUse.empty());
  Kill(killed);
  ::close(releaseKilled);
  ASSERT_TRUE(fs::exists(leftover / "Benutzerw\xC3\xB6rterbuch.csv"));
  fs::path own;
  ASSERT_EQ(CreatePrivateTempFile("userdic.csv", own), "");

  // Look-alikes of a leftover: the same content, each lacking one mark.
  const auto copyOf = [&](const std::string& name) {
    fs::copy(leftover, temp / name, fs::copy_options::recursive);
    fs::permissions(temp / name, fs::perms::owner_all, fs::perm_options::replace);
    return temp / name;
  };
  fs::remove(copyOf("kelmorad-norecord") / ".owner");
  fs::permissions(copyOf("kelmorad-shared"), fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
  copyOf("other-folder");
  const fs::path outside = m_dir / "outside";
  fs::create_directories(outside);
  fs::copy(leftover, outside / "kelmorad-target", fs::copy_options::recursive);
  fs::create_directory_symlink(outside / "kelmorad-target", temp / "kelmorad-link");
  Put(temp / "kelmorad-file", "not a folder");

  EXPECT_EQ(RemoveLeftoverPrivateFolders(), 1);
  EXPECT_FALSE(fs::exists(leftover));
  const std::set<std::string> kept = {inUse.filename().string(), own.parent_path().filename().string(),
                                      "kelmorad-norecord", "kelmorad-shared", "other-folder", "kelmorad-link",
                                      "kelmorad-file"};
  EXPECT_EQ(Names(temp), kept);
  EXPECT_TRUE(fs::exists(outside / "kelmorad-target" / ".owner"));
  EXPECT_TRUE(fs::exists(own));

  // The program that still ran ends: its folder goes at the next start.
  ::close(releaseRunning);
  ::waitpid(running, nullptr, 0);
  EXPECT_EQ(RemoveLeftoverPrivateFolders(), 1);
  EXPECT_FALSE(fs::exists(inUse));
  EXPECT_TRUE(fs::exists(own));
  // This process's own folder goes when it is done with it.
  RemovePrivateFolder(own.parent_path());
  EXPECT_FALSE(fs::exists(own.parent_path()));
}

// RemoveLeftoverPrivateFolders in a process of its own, as a client start
// runs it: its count, or -1 when it has not ended within a minute (it is
// then killed).
int CleanUpInAnotherProcess() {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(RemoveLeftoverPrivateFolders());
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  pollfd ended{pidFd, POLLIN, 0};
  if (pidFd < 0 || ::poll(&ended, 1, 60000) != 1) ::kill(child, SIGKILL);
  if (pidFd >= 0) ::close(pidFd);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An owner record that is no regular file is never opened: a FIFO would
// hold every client start before its window opens. Such folders stay, and
// the clean-up goes on with the others.
TEST_F(PrivateTempFileTest, OwnerRecordsThatAreNoRegularFilesArePassedOver) {
  const fs::path temp = m_dir / "tmp";
  pid_t killed = -1;
  int release = -1;
  const fs::path leftover = FolderOfAnotherProcess(killed, release);
  ASSERT_FALSE(leftover.empty());
  Kill(killed);
  ::close(release);
  const fs::path elsewhere = m_dir / "elsewhere";
  fs::create_directories(elsewhere);
  Put(elsewhere / "record", "");
  struct Case {
    const char* folder;
    std::function<bool(const fs::path& record)> make;
  };
  const Case cases[] = {
      {"kelmorad-fifo", [](const fs::path& record) { return ::mkfifo(record.c_str(), 0600) == 0; }},
      {"kelmorad-subfolder", [](const fs::path& record) { return fs::create_directory(record); }},
      {"kelmorad-symlink",
       [&](const fs::path& record) { return ::symlink((elsewhere / "record").c_str(), record.c_str()) == 0; }},
      {"kelmorad-socket",
       [](const fs::path& record) {
         // Bound through the folder's descriptor: the test's path may be
         // longer than a socket address holds.
         const int folder = ::open(record.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + record.filename().string();
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         const bool bound =
             folder >= 0 && fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         if (fd >= 0) ::close(fd);
         if (folder >= 0) ::close(folder);
         return bound;
       }},
  };
  std::set<std::string> kept;
  for (const Case& c : cases) {
    const fs::path folder = temp / c.folder;
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    Put(folder / "userdic.csv", "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n", 0600);
    ASSERT_TRUE(c.make(folder / ".owner")) << c.folder;
    kept.insert(c.folder);
  }

  EXPECT_EQ(CleanUpInAnotherProcess(), 1);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(Names(temp), kept);
  for (const Case& c : cases) EXPECT_TRUE(fs::exists(temp / c.folder / "userdic.csv")) << c.folder;
  EXPECT_EQ(Contents(elsewhere / "record"), "");
}

}  // namespace
