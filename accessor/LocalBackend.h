#pragma once
// The workstation backend: the dictionary engines and the user dictionary
// run inside the accessor. The DE and EN engines and the store are made by
// the first local backend that needs them and shared by every local backend
// of the process; the last one to go frees them. Each request is answered
// before Execute returns, so the owner hears of the reply inside its call.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "accessor/Backend.h"
#include "foundation/ErrorList.h"

class CLocalBackend : public CBackend {
 public:
  static constexpr std::uint32_t kErrorLanguageInit = 515;
  static constexpr std::uint32_t kErrorUserDicInit = 516;

  // Reads the feature switches (HKLM, default base, "Settings\enable...";
  // a value that cannot be read counts as on). `programFolder` is where the
  // dictionary sets and their key file lie.
  CLocalBackend(CResultSink* owner, std::filesystem::path programFolder);
  ~CLocalBackend() override;

  // Makes what is still missing of the store and the engines named by the
  // configuration's <userdic> and <language> elements, then queues the login
  // reply. False (no reply) when the store or a language cannot start; the
  // reasons are in the error list (516 followed by the store's problem, or
  // 515 followed by the engine's own); built by SetUpEngines (EngineSetup.h).
  bool Init(const std::string& sessionId, const std::string& configuration) override;
  // Runs a "search", "searchmw", "getuserwords" or "changeuserwords" command
  // on the engine of its language ("DE": the DE engine; any other: EN) and
  // queues the reply. While the user dictionary is switched off,
  // getuserwords gets the -3 error reply and changeuserwords the -3
  // userchanges reply (nothing changes), as DictHost answers. Other commands
  // are ignored. A missing engine gives no reply. Always true.
  bool Execute(const std::string& command) override;

  bool HasErrors() override { return m_errors.HasErrors(); }
  std::string GetFirstError() override { return m_errors.GetFirstError(); }
  std::uint32_t GetFirstErrorCode() override { return m_errors.GetFirstErrorCode(); }
  void RemoveFirstError() override { m_errors.RemoveFirstError(); }

  // The store document for the configuration's <userdic> element: a store
  // named by a relative file lives in the user's data folder.
  static std::string StoreSetup(const std::string& configuration);
  // The content key of the loaded DE (else EN) engine; empty when none runs.
  static std::string SharedContentKey();

 private:
  void Handle(const std::string& type, const std::string& command);

  CErrorList m_errors;
  int m_userDicEnabled = 1;
  int m_macrosEnabled = 1;
  int m_bookEnabled = 1;
  std::timed_mutex m_engineLock;
  std::filesystem::path m_programFolder;
};
