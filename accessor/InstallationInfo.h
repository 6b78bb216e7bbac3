#pragma once
// CInstallationInfo: what the accessor tells its callers about the
// installation: the application name, the dictionary name and the system
// administrator's contact (name, phone, e-mail address).
//
// Registry: the names and the contact as the server (or, in the workstation
// edition, the configuration) told them are kept in the current user's
// client values (Client\UserInfo: appname, dicname, saname, saphone,
// saemail), and read from there while this object does not know them. A
// contact a caller sets is stored for the machine (Server\UserInfo), where
// the object also reads the contact at its start.
#include <array>
#include <cstddef>
#include <string>

// The client installation's key (below HKEY_LOCAL_MACHINE: what the client
// setup recorded; below HKEY_CURRENT_USER: the user's own settings).
inline constexpr const char* kClientRegistryKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\";

class CInstallationInfo {
 public:
  enum class Contact { kName, kPhone, kEmail };

  // Reads the contact stored for the machine.
  void ReadMachineContact();

  // The names: as told, else from the user's values.
  std::string AppName();
  std::string DicName();
  // A name told by the server, kept in the user's values too.
  void TakeAppName(const std::string& name);
  void TakeDicName(const std::string& name);

  // The contact: as known, else from the user's values.
  std::string GetContact(Contact contact);
  // A contact a caller sets: stored for the machine, and known as stored.
  void PutContact(Contact contact, const std::string& value);
  // A contact told by the server, kept in the user's values too.
  void TakeContact(Contact contact, const std::string& value);

 private:
  static const char* ValueName(Contact contact);
  std::string& Known(Contact contact) { return m_contact[static_cast<std::size_t>(contact)]; }

  std::string m_appName;
  std::string m_dicName;
  std::array<std::string, 3> m_contact;  // by Contact
};
