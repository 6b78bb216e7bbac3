/*
 * Sets up program folders for the data holder tests and builds the request documents they send. A
 * folder gets small dictionaries, compiled once per test process and then copied, or links to the
 * build's full ones; after that the program is put beside them and registers itself, and
 * CreateAndInit can start it. The request functions share Selection and UserElement, which escape
 * their values, so tests can pass markup or bad account names as plain text. UserWordsOf goes the
 * other way and reduces a reply to short strings that are easy to compare.
 */
#include "dataholder/tests/dataholder_support.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "dataholder/DataHolder.h"
#include "engine/DictionaryKeys.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"
#include "testing/ProcessSupport.h"
#include "tools/dictc/Compiler.h"

namespace fs = std::filesystem;

namespace dataholder_test {
namespace {

// Each list is compiled with the languages DE and EN, whatever it really holds. keyLanguages names
// the real language where that differs: for ENG_FRA, DE stands for EN and EN for FR; for GER_FRA
// only EN has to be replaced; GER_ENG needs no entry.
struct FixturePair {
  const char* pair;
  const char* list;  // below the source folder
  bool staticTables;
  std::map<std::string, std::string> keyLanguages;
};

const FixturePair kFixturePairs[] = {
    {"GER_ENG", "engine/tests/data/fixture-de-en.txt", true, {}},
    {"ENG_FRA", "dataholder/tests/data/fixture-en-fr.txt", false, {{"DE", "EN"}, {"EN", "FR"}}},
    {"GER_FRA", "dataholder/tests/data/fixture-de-fr.txt", false, {{"EN", "FR"}}},
};

}  // namespace

// Compiles one of the three known lists into folder/pair/name, where `name` becomes the
// dictionary's name. A pair that is not in the table, such as the reversed "ENG_GER", gives false
// and writes nothing.
bool CompileFixturePair(const fs::path& folder, const std::string& pair, const std::string& name) {
  for (const FixturePair& fixture : kFixturePairs) {
    if (pair != fixture.pair) continue;
    dictc::CompileOptions options;
    options.source = fs::path(KELMORAD_SOURCE_DIR) / fixture.list;
    options.languages = {"DE", "EN"};
    options.keyLanguages = fixture.keyLanguages;
    options.outFolder = folder / pair / name;
    options.baseNamePrefix = "Kelmorad2006Stick";
    options.staticTables = fixture.staticTables;
    // The key file lies above the pair folders and is common to them, so target and seed are the
    // same for each pair compiled into one folder.
    options.keyTarget = folder / CDictionaryKeys::kKeyFileName;
    options.keySeed = 2008;
    return dictc::Compile(options).ok;
  }
  return false;
}

// Compiles at the first call only and copies from then on. Each caller gets files of its own,
// which it may damage without harming other tests. The lock is held through the copying too, so a
// second thread waits until the cache is complete.
bool MakeFixtureFolder(const fs::path& folder) {
  static std::mutex mutex;
  static fs::path cache;
  std::lock_guard<std::mutex> guard(mutex);
  if (cache.empty()) {
    // The process id in the name keeps test processes that run side by side apart. An id can come
    // round again, hence the removal of whatever an earlier process left there.
    const fs::path made =
        fs::path(KELMORAD_BINARY_DIR) / "test-tmp" / ("dataholder-fixture-" + std::to_string(::getpid()));
    fs::remove_all(made);
    for (const FixturePair& fixture : kFixturePairs) {
      if (!CompileFixturePair(made, fixture.pair, "Std")) return false;
    }
    // Set only after all pairs have compiled: after a failure the cache stays empty, and the next
    // call starts again instead of copying half a set.
    cache = made;
    // The cache goes with the test process.
    std::atexit([] { std::error_code ec; fs::remove_all(cache, ec); });
  }
  fs::create_directories(folder);
  fs::copy(cache, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(KELMORAD_SORTWORD_INI_FILE, folder / "Sortword.ini", fs::copy_options::overwrite_existing);
  return true;
}

void InstallProgram(const fs::path& folder) {
  fs::create_directories(folder);
  std::error_code ec;
  // A hard link saves copying the program for every test, but cannot cross file systems, so a
  // failure falls back to a copy. The link shares its content with the built program, so the
  // installed file must not be written to.
  fs::create_hard_link(KELMORAD_DATAHOLDER, folder / "KelmoradASP2008Data", ec);
  if (ec) fs::copy_file(KELMORAD_DATAHOLDER, folder / "KelmoradASP2008Data", fs::copy_options::overwrite_existing);
  // MakeFixtureFolder may have put this file here already, which is why it is overwritten. A
  // folder from LinkCompiledData gets it only here.
  fs::copy_file(KELMORAD_SORTWORD_INI_FILE, folder / "Sortword.ini", fs::copy_options::overwrite_existing);
}

// False means that the build has no complete compiled data, and the caller skips its test. The
// pair folders are links into the build, so a test must not write below them, and `folder` must
// not hold pair folders yet, or making the links throws.
bool LinkCompiledData(const fs::path& folder) {
  const fs::path data = KELMORAD_DATAHOLDER_DATA;
  if (!fs::exists(data / "dictionaries.stamp")) return false;
  fs::create_directories(folder);
  for (const char* pair : {"GER_ENG", "ENG_FRA", "GER_FRA"}) {
    if (!fs::exists(data / pair)) return false;
    fs::create_directory_symlink(data / pair, folder / pair);
  }
  fs::copy_file(data / CDictionaryKeys::kKeyFileName, folder / CDictionaryKeys::kKeyFileName,
                fs::copy_options::overwrite_existing);
  return true;
}

bool InstallFixtureHolder(const fs::path& folder) {
  if (!MakeFixtureFolder(folder)) return false;
  InstallProgram(folder);
  return accessor_test::RunProgram((folder / "KelmoradASP2008Data").string(), {"-RegServer"}) == 0;
}

bool CreateAndInit(COleDispatchDriver& holder) {
  // Init is called only if the object could be created. Its empty answer document is the sign of
  // success, since a failure puts an error element into it.
  return holder.CreateDispatch(kDataHolderProgId) && accessor_test::CallText(holder, "Init", {""}) == "<xml></xml>";
}

std::string Selection(const std::string& source, const std::string& target, const std::string& dictionary) {
  return "<sourcelanguage>" + XmlEscape(source) + "</sourcelanguage><targetlanguage>" + XmlEscape(target) +
         "</targetlanguage><dictionary>" + XmlEscape(dictionary) + "</dictionary>";
}

std::string UserElement(const std::string& account, const std::string& user) {
  // Without an account there is no user element at all, which differs from an element with an
  // empty account id.
  if (account.empty()) return {};
  return "<user><accountid>" + XmlEscape(account) + "</accountid><userid>" + XmlEscape(user) + "</userid></user>";
}

std::string SearchRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                          const std::string& word, const std::string& account, int results) {
  // The word goes in twice: as the sort key of the source language, by which the entries are
  // looked up, and as typed. The key is built here in the test, so no call to GenerateSortword is
  // needed.
  return "<xml>" + UserElement(account) + "<command type=\"search\">" + Selection(source, target, dictionary) +
         "<direction>up</direction><startid></startid><userstartid></userstartid><searchword>" +
         XmlEscape(GetSortKey(source, word)) + "</searchword><origsearchword>" + XmlEscape(word) +
         "</origsearchword><likepattern></likepattern><origlikepattern></origlikepattern><results>" +
         std::to_string(results) + "</results><useddics>3</useddics></command></xml>";
}

std::string SearchMWRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                            const std::string& words, const std::string& account) {
  return "<xml>" + UserElement(account) + "<command type=\"searchmw\">" + Selection(source, target, dictionary) +
         "<word>" + XmlEscape(words) +
         "</word><direction>up</direction><startid></startid><userstartid></userstartid><results>10</results>"
         "<useddics>3</useddics></command></xml>";
}

std::string UserWordsRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                             const std::string& account) {
  return "<xml>" + UserElement(account) + "<command type=\"getuserwords\">" + Selection(source, target, dictionary) +
         "</command></xml>";
}

std::string ChangeRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                          const std::string& account, const std::string& items) {
  return "<xml>" + UserElement(account) + "<command type=\"changeuserwords\">" +
         Selection(source, target, dictionary) + items + "</command></xml>";
}

std::string InsertItem(const std::string& word, const std::string& cat, const std::string& word2,
                       const std::string& cat2, int status) {
  // The texts are hex-coded, as ChangeUserWords expects them: "m" is sent as 6D. The records of
  // ChangeUserWordsWeb, appended to RecordsPrefix, carry plain text instead.
  return "<userword type=\"insert\"><status>" + std::to_string(status) + "</status><word>" + HexEncode(word) +
         "</word><cat>" + HexEncode(cat) + "</cat><word2>" + HexEncode(word2) + "</word2><cat2>" + HexEncode(cat2) +
         "</cat2></userword>";
}

std::string RecordsPrefix(const std::string& source, const std::string& target, const std::string& dictionary,
                          const std::string& account) {
  return "<xml>" + UserElement(account) + "<command type=\"changeuserwords\">" +
         Selection(source, target, dictionary) + "</command></xml>";
}

std::string ScriptLine(const std::string& member, const std::vector<std::string>& args) {
  std::string line = member;
  for (const std::string& arg : args) {
    line += " \"";
    for (char c : arg) {
      // Quotes and backslashes get a backslash in front, while line breaks become the two
      // characters \n or \r so that the call stays on one line. The argument a"b is written as
      // "a\"b". A backslash in the text is doubled, so a typed \n cannot be taken for a line
      // break.
      if (c == '"' || c == '\\') line += '\\';
      if (c == '\n') {
        line += "\\n";
        continue;
      }
      if (c == '\r') {
        line += "\\r";
        continue;
      }
      line += c;
    }
    line += '"';
  }
  return line + "\n";
}

std::vector<std::string> UserWordsOf(const std::string& xmlReply) {
  std::vector<std::string> words;
  CXmlDoc doc;
  doc.SetDoc(xmlReply);
  // A reply without a userwords element, such as an error document, gives an empty vector just as
  // an empty list does.
  if (!doc.FindElem("xml") || !doc.FindChildElem("userwords") || !doc.IntoElem()) return words;
  while (doc.FindChildElem("userword")) {
    if (!doc.IntoElem()) break;
    words.push_back(GetChildValue(doc, "word", "", true) + "=" + GetChildValue(doc, "word2", "", true));
    // Steps back to the userwords level, so that the next FindChildElem goes on to the following
    // entry instead of searching inside this one.
    doc.OutOfElem();
  }
  return words;
}

}  // namespace dataholder_test
