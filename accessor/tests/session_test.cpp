// The session table shared by every object of the process, its file and the
// search-number window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "accessor/COMConnection.h"
#include "accessor/SessionMap.h"
#include "foundation/RegValue.h"
#include "testing/AccessorSupport.h"

namespace {

using accessor_test::Environment;

// Binary mode keeps each "\r\n" as it is on disk, which the line counts and group comparisons rely
// on. A file that cannot be opened gives an empty text.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Sessions, GetSessionWritesAPrivateFileOfFiveLinesEach) {
  Environment env("sesfile");
  CCOMConnection object(env.Path() / "prog");
  const std::string a = object.GetSession("anna", "d1");
  const std::string b = object.GetSession("bert", "");
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  const std::filesystem::path file = env.DataFolder() / "UserDict.ses";
  const std::string text = ReadFile(file);
  std::size_t lines = 0;
  // Counts line ends, stepping over both characters of each match. Two sessions of five lines make
  // 10.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 10u);
  // Only four of the five lines are compared: id, user, data and next search number. The fifth is
  // the time of last access, which differs from run to run.
  EXPECT_NE(text.find(a + "\r\nanna\r\nd1\r\n0\r\n"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(object.GetUserSessions("anna"), a + "|anna|d1\r\n");
  // User names are compared with their letter case, while an empty name stands for all users.
  EXPECT_EQ(object.GetUserSessions("ANNA"), "");
  EXPECT_EQ(object.GetUserSessionCount(""), 2);
  EXPECT_EQ(object.SetSession(a), "");
  std::string changed = a;
  // Swaps the last character for a different one, so the id keeps its length of 32 but no longer
  // equals a.
  changed.back() = changed.back() == 'A' ? 'B' : 'A';
  EXPECT_NE(object.SetSession(changed).find("<errorno>769</errorno>"), std::string::npos);
  // A refused id also clears the current session, although a had been set successfully just
  // before.
  EXPECT_EQ(object.GetCurrentSession(), "");
  EXPECT_EQ(object.KillSession(b), "");
  EXPECT_NE(object.KillSession(b).find("769"), std::string::npos);
  EXPECT_EQ(object.GetUserSessionCount(""), 1);
}

TEST(Sessions, SharedByObjectsAndReloadedAfterTheLastObjectWent) {
  Environment env("sesshared");
  std::string id;
  {
    CCOMConnection first(env.Path() / "prog");
    CCOMConnection second(env.Path() / "prog");
    id = first.GetSession("anna", "line one\r\nline two");
    EXPECT_EQ(second.GetSessionUser(id), "anna");
    EXPECT_EQ(second.SetSessionData(id, "new\ndata"), "");
    EXPECT_EQ(first.GetSessionData(id), "new\ndata");
  }
  EXPECT_EQ(CCOMConnection::ObjectCount(), 0);
  {
    // The shared table is read under its own lock. The inner block releases the lock before the
    // next object is built.
    std::lock_guard<std::mutex> guard(CSessionMap::Lock());
    EXPECT_TRUE(CSessionMap::Instance().IsEmpty());
  }
  // A new object (as after a restart) reads the sessions back, line breaks included.
  CCOMConnection later(env.Path() / "prog");
  EXPECT_EQ(later.GetSessionUser(id), "anna");
  EXPECT_EQ(later.GetSessionData(id), "new\ndata");
  EXPECT_EQ(later.SetSessionUser(id, "\x01odd"), "");
  // A separate map loaded from the file shows what was written to disk, independent of the table
  // the objects share.
  CSessionMap map;
  LoadSessionFile(env.DataFolder() / "UserDict.ses", map);
  ASSERT_NE(map.Find(id), nullptr);
  EXPECT_EQ(map.Find(id)->m_user, "\x01odd");
}

TEST(Sessions, FileRoundTripAndTornFiles) {
  CSessionMap map;
  CSessionRecord record;
  record.m_user = "J\xFCrgen|x";
  record.m_data = "a\rb\nc";
  record.m_nextSearchNumber = 12;
  record.m_lastAccess = 1700000000;
  map.Set("ID1", record);
  record.m_data = "plain";
  map.Set("ID2", record);
  const std::string text = map.Format();
  // ID2 has data without line breaks, so its group can be compared literally. ID1 holds "\r" and
  // "\n" in its data and is checked by reading it back.
  EXPECT_NE(text.find("ID2\r\nJ\xFCrgen|x\r\nplain\r\n12\r\n1700000000\r\n"), std::string::npos);
  CSessionMap back;
  back.Parse(text);
  ASSERT_EQ(back.Size(), 2u);
  EXPECT_EQ(back.Find("ID1")->m_data, "a\rb\nc");
  EXPECT_EQ(back.Find("ID1")->m_nextSearchNumber, 12);
  // Cut anywhere in the last group: the first group whole, never a shortened number.
  const std::size_t second = text.find("ID2");
  // Cuts from the start of the ID2 group up to one byte before the end. Even when just the final
  // "\n" is missing the group must be dropped; otherwise a time cut after 170000 could pass for a
  // whole number.
  for (std::size_t cut = second; cut < text.size(); ++cut) {
    CSessionMap torn;
    torn.Parse(std::string_view(text).substr(0, cut));
    ASSERT_EQ(torn.Size(), 1u) << cut;
    EXPECT_EQ(torn.Find("ID1")->m_data, "a\rb\nc");
  }
  CSessionMap junk;
  // These groups end their lines with a bare "\n", which Parse accepts as well. The "x" is no
  // number and reads as 0.
  junk.Parse("id\nuser\ndata\nx\n99999999999999999\n"
             "big\nuser\ndata\n-99999999999\n92233720368547758089\n");
  ASSERT_NE(junk.Find("id"), nullptr);
  EXPECT_EQ(junk.Find("id")->m_nextSearchNumber, 0);
  // Numbers too large for their fields stop at the fields' bounds.
  ASSERT_NE(junk.Find("big"), nullptr);
  // The lower bound is -2147483647, one above the smallest 32-bit value.
  EXPECT_EQ(junk.Find("big")->m_nextSearchNumber, -INT32_MAX);
  EXPECT_EQ(junk.Find("big")->m_lastAccess, INT64_MAX / 10);
}

TEST(Sessions, IdleSessionsExpireAfter75Seconds) {
  Environment env("sesexpire");
  const long now = static_cast<long>(std::time(nullptr));
  {
    // The inner block closes the stream, so both groups are on disk before the object reads them.
    // An age of 80 seconds is past the limit of 75; 70 leaves five seconds for a slow run.
    std::ofstream out(env.DataFolder() / "UserDict.ses", std::ios::binary);
    out << "OLD\r\nu\r\n\r\n0\r\n" << now - 80 << "\r\n"
        << "EDGE\r\nu\r\n\r\n0\r\n" << now - 70 << "\r\n";
  }
  CCOMConnection object(env.Path() / "prog");
  EXPECT_EQ(object.GetUserSessions(""), "EDGE|u|\r\n");
  // Expiry reaches the file too: the old group is gone from it, not just hidden from the listing.
  EXPECT_EQ(ReadFile(env.DataFolder() / "UserDict.ses").find("OLD"), std::string::npos);
}

TEST(Sessions, SearchNumberWindow) {
  Environment env("seswindow");
  CCOMConnection object(env.Path() / "prog");
  const std::string id = object.GetSession("u", "");
  ASSERT_EQ(object.SetSession(id), "");
  // The next number n starts at 0, and n to n+6 are accepted; an accepted number sets n to itself
  // plus one. So 7 fails, 3 passes (n=4), 3 and 2 are too low, 10 is the upper edge (n=11), 18 is
  // one too far, "abc" reads as 0, and 17 passes (n=18).
  struct Step {
    const char* number;
    bool accepted;
  } steps[] = {{"7", false}, {"3", true},  {"3", false}, {"2", false}, {"10", true},
               {"18", false}, {"abc", false}, {"17", true}, {"99999999999", false}};
  for (const Step& s : steps) {
    const std::string result = object.SetSearchSession(s.number);
    EXPECT_EQ(result.empty(), s.accepted) << s.number << " " << result;
    if (!s.accepted) {
      EXPECT_NE(result.find("<errorno>770</errorno>"), std::string::npos) << s.number;
    }
  }
  // The refused number after 17 has left the current number alone.
  EXPECT_EQ(object.GetCurrentSearchNumber(), "17");
  // A larger window from the server's settings.
  CRegValue(HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\", 0xF003F, "Server\\", "userretry")
      .WriteDWord(20);
  // With n at 18 and a window of 20, the last accepted number is 18+19=37. The object already
  // existed when the setting was written, so the new width applies without making another.
  EXPECT_EQ(object.SetSearchSession("37"), "");
  // The file keeps the next number across a restart.
  CCOMConnection::ClearSessions();
  EXPECT_NE(object.SetSearchSession("37").find("770"), std::string::npos);
  EXPECT_EQ(object.SetSearchSession("38"), "");
}

TEST(Sessions, DefaultWindowAcceptsZeroToSix) {
  Environment env("seswindow0");
  CCOMConnection object(env.Path() / "prog");
  ASSERT_EQ(object.SetSession(object.GetSession("u", "")), "");
  EXPECT_NE(object.SetSearchSession("7").find("770"), std::string::npos);
  EXPECT_EQ(object.SetSearchSession("6"), "");
  // Refused here because "x" reads as 0 and the next number is already 7. The new session below
  // starts at 0 again, so there the same text passes.
  EXPECT_NE(object.SetSearchSession("x").find("770"), std::string::npos);
  ASSERT_EQ(object.SetSession(object.GetSession("v", "")), "");
  EXPECT_EQ(object.SetSearchSession("x"), "");  // no digits: 0
}

}  // namespace
