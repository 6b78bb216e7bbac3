/*
 * Keeps each text in a member and a copy in the registry. Getters pass the member by reference to
 * KnownOrStored, which fills it from the current user's key and tries again on later calls while
 * it stays empty. The Take methods write the member and the user's key; PutContact goes to the
 * machine key instead.
 */
#include "accessor/InstallationInfo.h"

#include "foundation/RegValue.h"

namespace {

constexpr const char* kServerKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";

CRegValue UserValue(const char* name) {
  return CRegValue(HKEY_CURRENT_USER, kClientRegistryKey, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name);
}

CRegValue MachineValue(const char* name) {
  return CRegValue(HKEY_LOCAL_MACHINE, kServerKey, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name);
}

// `known`, read from the user's value `name` first while it is empty.
std::string KnownOrStored(std::string& known, const char* name) {
  if (known.empty()) known = UserValue(name).ReadString("");
  return known;
}

}  // namespace

const char* CInstallationInfo::ValueName(Contact contact) {
  switch (contact) {
    case Contact::kName: return "saname";
    case Contact::kPhone: return "saphone";
    case Contact::kEmail: return "saemail";
  }
  return "";
}

void CInstallationInfo::ReadMachineContact() {
  // A contact with no machine value becomes empty here, which lets GetContact fall back to the
  // user's value.
  for (Contact contact : {Contact::kName, Contact::kEmail, Contact::kPhone})
    Known(contact) = MachineValue(ValueName(contact)).ReadString("");
}

std::string CInstallationInfo::AppName() { return KnownOrStored(m_appName, "appname"); }

std::string CInstallationInfo::DicName() { return KnownOrStored(m_dicName, "dicname"); }

void CInstallationInfo::TakeAppName(const std::string& name) {
  m_appName = name;
  UserValue("appname").WriteString(name);
}

void CInstallationInfo::TakeDicName(const std::string& name) {
  m_dicName = name;
  UserValue("dicname").WriteString(name);
}

std::string CInstallationInfo::GetContact(Contact contact) { return KnownOrStored(Known(contact), ValueName(contact)); }

void CInstallationInfo::PutContact(Contact contact, const std::string& value) {
  Known(contact) = value;
  MachineValue(ValueName(contact)).WriteString(value);
  // Reading back makes the member match the registry: if the write did not take effect, callers
  // see the value still stored, not the one they asked for.
  Known(contact) = MachineValue(ValueName(contact)).ReadString("");
}

void CInstallationInfo::TakeContact(Contact contact, const std::string& value) {
  Known(contact) = value;
  UserValue(ValueName(contact)).WriteString(value);
}
