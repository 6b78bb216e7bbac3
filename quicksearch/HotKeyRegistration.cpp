#include "quicksearch/HotKeyRegistration.h"

#include "foundation/PrintfFormat.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

void CHotKeyRegistration::AddAtoms() {
  m_nHotKeyDeEn = m_hotKeys.AddAtom("KelmoradOfficeIntegrationDEEN");
  m_nHotKeyEnDe = m_hotKeys.AddAtom("KelmoradOfficeIntegrationENDE");
}

void CHotKeyRegistration::RegisterStored() {
  RegisterOne(m_nHotKeyDeEn, ReadHotKeySetting(HotKeyDirection::DeEn));
  RegisterOne(m_nHotKeyEnDe, ReadHotKeySetting(HotKeyDirection::EnDe));
}

void CHotKeyRegistration::Register(const CHotKeyCombination& deEn, const CHotKeyCombination& enDe) {
  RegisterOne(m_nHotKeyDeEn, EffectiveHotKey(HotKeyDirection::DeEn, deEn));
  RegisterOne(m_nHotKeyEnDe, EffectiveHotKey(HotKeyDirection::EnDe, enDe));
}

void CHotKeyRegistration::Unregister() {
  m_hotKeys.UnregisterHotKey(m_nHotKeyDeEn);
  m_hotKeys.UnregisterHotKey(m_nHotKeyEnDe);
}

void CHotKeyRegistration::RegisterOne(int id, const CHotKeyCombination& combination) {
  CHotKeyError error;
  const bool ok = m_hotKeys.RegisterHotKey(id, combination.Modifiers(), combination.m_nKey, error);
  m_host.Trace(FormatPrintf<unsigned, int, unsigned, int, int>("RegisterHotKey(0x%x, %d, %d, '%c') returned %d",
                                                               static_cast<unsigned>(m_view.GetWindowId()), id,
                                                               combination.Modifiers(), combination.m_nKey,
                                                               ok ? 1 : 0));
  if (ok) return;
  std::string text;
  FormatPrintfRuntime(m_host.LoadString(IDS_HOTKEY_FAILED), text, FailureReason(combination, error));
  m_host.Trace(text + " (" + error.m_strDetail + ")");
  m_host.ShowMessage(text, 0, "");
}

std::string CHotKeyRegistration::FailureReason(const CHotKeyCombination& combination,
                                               const CHotKeyError& error) const {
  std::string modifiers, key;
  FormatHotKey(combination.m_nAlt, combination.m_nCtrl, combination.m_nShift, combination.m_nKey,
               m_host.GetLanguage(), modifiers, key);
  const std::string keys = modifiers.empty() ? key : modifiers + " + " + key;
  std::uint32_t id = IDS_HOTKEY_REFUSED;
  switch (error.m_kind) {
    case CHotKeyError::Kind::Taken: id = IDS_HOTKEY_TAKEN; break;
    case CHotKeyError::Kind::NoKey: id = IDS_HOTKEY_NO_KEY; break;
    case CHotKeyError::Kind::NoDisplay: return m_host.LoadString(IDS_HOTKEY_NO_DISPLAY);
    default: break;
  }
  std::string reason;
  FormatPrintfRuntime(m_host.LoadString(id), reason, keys);
  return reason;
}
