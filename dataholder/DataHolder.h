#pragma once
// CDataHolder: the one creatable object of the intranet data holder
// KelmoradASP2008Data ("KelmoradASP2008Data.DataHolder"). Intranet pages and
// scripts create it through the automation stand-in and call IDataHolder (the
// members below, reached by DISPID 1 to 12 or by name) with the engine's XML
// commands plus three children that pick the dictionary:
//
//   <xml><user><accountid>anna</accountid><userid>7</userid></user>
//     <command type="search"><sourcelanguage>GER</sourcelanguage>
//       <targetlanguage>ENG</targetlanguage><dictionary>Std</dictionary>
//       <searchword>HAUS</searchword>...</command></xml>
//
// (defaults GER, ENG and no dictionary; "GER" with "ENG" is the German side
// of the folder GER_ENG, "ENG" with "GER" its English side). Results are
// JavaScript array texts or XML. Every member succeeds as a call; failures
// come back as "<xml><error><id>NNNRR</id><msg>...</msg></error></xml>": an
// operation number (100 Init, 101 Search and SearchXml, 102 SearchMW, 103
// the user-word lists, 104 the changes) and a reason (01 bad command,
// 02 pair not loaded, 03 dictionary not loaded, 04 the engine failed).
//
// The dictionaries live in process-wide tables that every object shares:
// Init loads them from the program folder (DoInit), the last object to go
// frees them (Teardown). Folders next to the program:
//   GER_ENG/<name>/, ENG_FRA/<name>/, GER_FRA/<name>/  one folder per
//       dictionary, with both sides' file sets "Kelmorad2006StickDE.*" (first
//       language of the pair) and "Kelmorad2006StickEN.*", and the set's key
//       file "Kelmorad.key" in the program folder;
//   Users/  the user dictionaries per account (CWebUserDicStore).
//
// Texts are Windows-1252. All calls run on the program's one thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/HexCodec.h"
#include "platform/automation/DispatchTable.h"

class CDictionaryBase;
class CXmlDoc;

// Identities of the class, its interface, type library and application.
inline constexpr const char* kDataHolderClsid = "{03E6A9D7-8BEC-443D-93B0-E609227351E9}";
inline constexpr const char* kIDataHolderIid = "{A270AC18-48F0-4EA9-A098-1D2464BC210A}";
inline constexpr const char* kDataHolderLibId = "{3A22027B-425D-43A6-8CBA-4DC199A89B76}";
inline constexpr const char* kDataHolderAppId = "{FCF60184-009F-4889-9CF9-2D6AF11D7278}";
inline constexpr const char* kDataHolderProgId = "KelmoradASP2008Data.DataHolder";
inline constexpr const char* kDataHolderProgIdVersion = "KelmoradASP2008Data.DataHolder.1";

// The base names of a dictionary's two sides, the same in every pair.
inline constexpr const char* kFirstSideBaseName = "Kelmorad2006StickDE";
inline constexpr const char* kSecondSideBaseName = "Kelmorad2006StickEN";

class CDataHolder : public platform::CDispatchObject {
 public:
  // Makes an engine for the program folder `programFolder` (tests put in
  // engines of their own; by default a CRVMediumMemory reading that folder).
  using EngineFactory = std::function<std::unique_ptr<CDictionaryBase>(const std::filesystem::path& programFolder)>;

  // `programFolder` is where the dictionaries and the users' files are (empty:
  // the folder of the running program). Counts the object.
  explicit CDataHolder(std::filesystem::path programFolder = {});
  // The last object of the process frees everything loaded (Teardown).
  ~CDataHolder() override;
  CDataHolder(const CDataHolder&) = delete;
  CDataHolder& operator=(const CDataHolder&) = delete;

  // Living objects of the process.
  static int ObjectCount();
  // Writes (`reg`) or removes the class's registry entries (ProgIDs, class
  // key with `modulePath` as its local server, type library and interface).
  // False with the reason in `error`.
  static bool UpdateRegistry(bool reg, const std::string& modulePath, std::string& error);
  // Replaces the engine factory (null: the default). For tests.
  static void SetEngineFactory(EngineFactory factory);

  // ---- IDataHolder, in DISPID order ----
  // 1: loads the dictionaries when nothing is loaded (`xml` is not used):
  //    "<xml></xml>", or the error of the first pair that failed (10001
  //    GER_ENG, 10002 ENG_FRA, 10003 GER_FRA), also on later calls while
  //    that load stays in place.
  std::string Init(const std::string& xml);
  // 2: a search as JavaScript rows (HandleSearch, web form).
  std::string Search(const std::string& xml);
  // 3: a multi-word search as JavaScript rows.
  std::string SearchMW(const std::string& xml);
  // 4: the user's words as JavaScript rows.
  std::string GetUserWordsWeb(const std::string& xml);
  // 5: applies a changeuserwords command; the engine's userchanges reply.
  std::string ChangeUserWords(const std::string& xml);
  // 6: the same for change records (ActionsToXml).
  std::string ChangeUserWordsWeb(const std::string& actions);
  // 7: the sort key of `word` without its display markers (an empty key for a
  //    language other than DE/GER, EN/ENG, FR/FRA).
  std::string GenerateSortword(const std::string& language, const std::string& word);
  // 8: the letter mask of `word` (BuildLetterMask).
  std::uint32_t BuildLikePattern(const std::string& word);
  // 9: the user's words as the engine's XML reply (hex-coded texts).
  std::string GetUserWords(const std::string& xml);
  // 10: "<xml><language pair="GER_ENG"><dict>Std</dict>...</language>...</xml>",
  //     every loaded direction with its dictionaries, in name order; names
  //     escaped. "<xml></xml>" when nothing is loaded.
  std::string GetLanguageDictsList();
  // 11: the sort position of `word` without its display markers
  //     (CSortPosition; 0 for an unknown language).
  std::uint32_t GenerateSortPos(const std::string& language, const std::string& word);
  // 12: a search as XML (HandleSearch, XML form).
  std::string SearchXml(const std::string& xml);

  // ---- the work behind the members ----
  // Loads the three pairs once: "<xml></xml>" or the Init error above.
  virtual std::string DoInit();
  // Loads the dictionaries of the pair folder `pair` ("GER_ENG"): for each
  // sub-folder a CWebUserDicStore and one engine per side, the set-up text
  // of each engine ending in `attributes`. False when any dictionary failed
  // (the others are still loaded); `result` then names the failure.
  virtual bool InitLanguagePair(std::string& result, const std::string& pair, const std::string& attributes,
                                const std::string& unused, const std::string& firstBaseName,
                                const std::string& secondBaseName);
  // Frees every engine and every user-dictionary store.
  virtual void Teardown();
  // The command handlers: check the command (type "search", "searchmw",
  // "getuserwords", "changeuserwords"), find the engine, hand it the whole
  // request and convert its reply. `web` 1: JavaScript rows, 0: XML.
  virtual std::string HandleSearch(const std::string& request, int web);
  virtual std::string HandleSearchMW(const std::string& request);
  virtual std::string HandleGetUserWords(const std::string& request, int web);
  virtual std::string HandleChangeUserWords(const std::string& request);
  // Change records "CODE|id|status|word|cat|word2|cat2|..." (1 insert, 2
  // update, 3 delete; any other code ends them), after an optional
  // "<xml>...</xml>" holding the user and a changeuserwords command with the
  // selection children, as one changeuserwords command. Texts are hex-coded,
  // id and status escaped.
  virtual std::string ActionsToXml(const std::string& records);
  // "<xml><error><id>ID</id><msg>MESSAGE</msg></error></xml>", both escaped.
  virtual std::string ErrorXml(const std::string& id, const std::string& message);
  // `text` without its display markers: the letter forms ("{bGB}b", "{gm}g",
  // ...) turned into digit forms, the text cut at the first "/" after the
  // last "}u", then the digit forms and "{4", "}4", "{5", "}5" removed.
  virtual std::string StripMarkers(const std::string& text);

  // The letter mask: bit (c - 'A') for each byte whose low seven bits c are
  // a letter A-Z or a-z.
  static std::uint32_t BuildLetterMask(std::string_view word);

  const std::filesystem::path& GetProgramFolder() const { return m_programFolder; }
  const std::string& GetModuleFileName() const { return m_moduleFileName; }

 private:
  struct Command;
  // Steps 1 to 4 of every handler: on success `command` holds the engine; on
  // failure the error text of operation `operation` is returned.
  bool FindCommand(const std::string& request, std::string_view type, const char* operation,
                   const char* badCommandText, Command& command, std::string& error);
  void FillMembers();

  std::string m_moduleFileName;             // the running program
  std::filesystem::path m_programFolder;    // where the pair folders are
  std::string m_programFolderText;          // the same as Windows-1252 text, with its separator
  CHexCodec m_hexCodec;
};
