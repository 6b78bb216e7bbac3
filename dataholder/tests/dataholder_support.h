#pragma once
// Helpers of the data holder tests: program folders with the fixture
// dictionaries or with the ones the build compiled, the request texts that
// intranet pages send, and the scripts that kelmorad-autocall runs.
#include <filesystem>
#include <string>
#include <vector>

class COleDispatchDriver;

namespace dataholder_test {

// The reply to a change that was made and saved.
inline constexpr const char* kUserChangesOk = "<xml><system type=\"userchanges\"></system></xml>";

// The error reply with `id` and `message`.
inline std::string Error(const std::string& id, const std::string& message) {
  return "<xml><error><id>" + id + "</id><msg>" + message + "</msg></error></xml>";
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Compiles the fixture lists into the pair folders of `folder` as the build
// compiles the full lists (GER_ENG/Std from the engine's German-English list
// with the static code tables, ENG_FRA/Std and GER_FRA/Std from the French
// lists without them, each side keyed in its language, one key file beside
// them) and puts Sortword.ini there. The sets are compiled once per test
// process and copied.
bool MakeFixtureFolder(const std::filesystem::path& folder);
// Compiles the fixture list of one pair into `folder`/`pair`/`name` (the key
// file must be in `folder` already when other pairs were compiled before).
bool CompileFixturePair(const std::filesystem::path& folder, const std::string& pair, const std::string& name);

// Puts the data holder program (linked, else copied) and Sortword.ini into
// `folder`.
void InstallProgram(const std::filesystem::path& folder);
// Links the pair folders that the build compiled from the full lists into
// `folder` and copies their key file; false when the build has none (the
// sanitizer builds compile none).
bool LinkCompiledData(const std::filesystem::path& folder);

// Makes `folder` an installation on the fixture dictionaries (MakeFixtureFolder,
// InstallProgram) and registers its program; false when a step failed.
bool InstallFixtureHolder(const std::filesystem::path& folder);
// Creates a DataHolder object as callers do (the program starts by its
// registration) and calls Init; false unless that gave "<xml></xml>".
bool CreateAndInit(COleDispatchDriver& holder);

// The three selection children of a command.
std::string Selection(const std::string& source, const std::string& target, const std::string& dictionary);
// "<user><accountid>A</accountid><userid>U</userid></user>" (empty for no account).
std::string UserElement(const std::string& account, const std::string& user = "1");
// A search as a page sends it: the typed word and its sort key in the source
// language, direction up, `results` entries, dictionary and user entries.
std::string SearchRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                          const std::string& word, const std::string& account = {}, int results = 10);
// A multi-word search.
std::string SearchMWRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                            const std::string& words, const std::string& account = {});
// A user-word list.
std::string UserWordsRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                             const std::string& account);
// A changeuserwords command holding `items`.
std::string ChangeRequest(const std::string& source, const std::string& target, const std::string& dictionary,
                          const std::string& account, const std::string& items);
// One insert item (texts hex-coded).
std::string InsertItem(const std::string& word, const std::string& cat, const std::string& word2,
                       const std::string& cat2, int status = 1);
// The prefix of change records: "<xml>" user, command with the selection "</xml>".
std::string RecordsPrefix(const std::string& source, const std::string& target, const std::string& dictionary,
                          const std::string& account);

// A line of a kelmorad-autocall script calling `member` with `args`, each
// double-quoted with the quotes and backslashes inside escaped.
std::string ScriptLine(const std::string& member, const std::vector<std::string>& args);

// The decoded (Windows-1252) words of a user-word list in the engine's XML
// form.
std::vector<std::string> UserWordsOf(const std::string& xmlReply);

}  // namespace dataholder_test
