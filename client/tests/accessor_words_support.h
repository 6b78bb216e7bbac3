#pragma once
// The client's side of the whole system for end-to-end tests and the
// benchmark: a DictHost on loopback with the fixture dictionaries, the
// accessor of the network edition started by its registration, and one
// logged-in accessor object reached through the user-word interface.
#include <sys/types.h>

#include <memory>
#include <string>

#include "accessor/tests/process_support.h"
#include "client/UserDicAddonsModel.h"
#include "client/UserDicServices.h"
#include "platform/automation/OleDispatchDriver.h"

namespace userdic_test {

// IUserWordsAccess over an accessor object, member by member by name.
class AccessorUserWords : public IUserWordsAccess {
 public:
  explicit AccessorUserWords(COleDispatchDriver& object) : m_object(object) {}
  std::int32_t GetIsConnected() override;
  std::string UserWords(const std::string& language) override;
  std::int32_t GetUserWordsFinished() override;
  std::string GetUserWords() override;
  std::string UserChanges(const std::string& changes) override;
  std::int32_t GetUserChangesFinished() override;
  std::int32_t GetHasErrors() override;
  std::string GetLastError() override;
  void RemoveLastError() override;
  std::string GetSAName() override;
  std::string GetSAPhone() override;
  std::string GetSAEmail() override;

 private:
  COleDispatchDriver& m_object;
};

// The add-ons' system services, for the import road, which uses none of
// them: every call fails.
class NoAddonsPlatform : public IAddonsPlatform {
 public:
  bool WritePrivateTempFile(const std::string&, std::string_view, std::filesystem::path&) override { return false; }
  bool SendMail(const std::vector<std::string>&, const std::string&, const std::string&,
                const std::vector<std::filesystem::path>&) override {
    return false;
  }
  std::string GetMailSignature() override { return {}; }
  void OpenFile(const std::filesystem::path&) override {}
};

class ClientSystem {
 public:
  // Prepares a test folder `name` (own registry, data and socket folders).
  explicit ClientSystem(const std::string& name);
  // Releases the object and stops the accessor and DictHost.
  ~ClientSystem();
  ClientSystem(const ClientSystem&) = delete;
  ClientSystem& operator=(const ClientSystem&) = delete;

  // Starts DictHost, registers the accessor and logs an object in; false
  // with the reason in `error`.
  bool Start(std::string& error);
  // Stops DictHost (the accessor notices the lost connection).
  void StopServer();
  // Starts DictHost again on the same port and logs in a fresh accessor
  // object; false with the reason in `error`.
  bool RestartServer(std::string& error);

  IUserWordsAccess& Access() { return *m_access; }
  const std::filesystem::path& Folder() const { return m_setup.env.Path(); }

 private:
  bool Connect(std::string& error);
  void Disconnect();

  accessor_test::NetworkSetup m_setup;
  COleDispatchDriver m_object;
  pid_t m_accessorPid = -1;
  std::unique_ptr<AccessorUserWords> m_access;
};

}  // namespace userdic_test
