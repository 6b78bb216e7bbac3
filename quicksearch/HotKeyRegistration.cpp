/*
 * Registers one desktop hot key for each search direction and falls back to the earlier
 * combination when a new one is refused. AddAtoms must run first, because the registrations use
 * the identifiers it stores. Stored and newly chosen combinations both go through RegisterOne,
 * which traces the outcome and reports a refusal.
 */
#include "quicksearch/HotKeyRegistration.h"

#include "foundation/PrintfFormat.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

void CHotKeyRegistration::AddAtoms() {
  m_deEn.m_nId = m_hotKeys.AddAtom("KelmoradOfficeIntegrationDEEN");
  m_enDe.m_nId = m_hotKeys.AddAtom("KelmoradOfficeIntegrationENDE");
}

void CHotKeyRegistration::RegisterStored() {
  for (CDirectionKey* key : {&m_deEn, &m_enDe}) {
    // The combination is remembered even if its registration fails, so that Change has something
    // to write back when a later one is refused too.
    key->m_combination = ReadHotKeySetting(key->m_direction);
    key->m_bWorking = RegisterOne(key->m_nId, key->m_combination);
  }
}

void CHotKeyRegistration::Register(const CHotKeyCombination& deEn, const CHotKeyCombination& enDe) {
  // The directions are handled independently: a refusal of the first does not stop the second.
  Change(m_deEn, EffectiveHotKey(HotKeyDirection::DeEn, deEn));
  Change(m_enDe, EffectiveHotKey(HotKeyDirection::EnDe, enDe));
}

void CHotKeyRegistration::Change(CDirectionKey& key, const CHotKeyCombination& wanted) {
  if (RegisterOne(key.m_nId, wanted)) {
    key.m_combination = wanted;
    key.m_bWorking = true;
    return;
  }
  // Refused (and reported): the combination from before stays, stored in
  // place of the refused one, and working again when it worked.
  m_host.Trace("the hot key from before is kept");
  WriteHotKeySetting(key.m_direction, key.m_combination);
  // A renewed registration that fails shows its own message and clears m_bWorking.
  if (key.m_bWorking && key.m_combination != wanted) key.m_bWorking = RegisterOne(key.m_nId, key.m_combination);
}

// m_bWorking keeps its value here, because Change uses it later to decide whether the earlier
// combination is to be registered again.
void CHotKeyRegistration::Unregister() {
  m_hotKeys.UnregisterHotKey(m_deEn.m_nId);
  m_hotKeys.UnregisterHotKey(m_enDe.m_nId);
}

bool CHotKeyRegistration::RegisterOne(int id, const CHotKeyCombination& combination) {
  CHotKeyError error;
  const bool ok = m_hotKeys.RegisterHotKey(id, combination.Modifiers(), combination.m_nKey, error);
  m_host.Trace(FormatPrintf<unsigned, int, unsigned, int, int>("RegisterHotKey(0x%x, %d, %d, '%c') returned %d",
                                                               static_cast<unsigned>(m_view.GetWindowId()), id,
                                                               combination.Modifiers(), combination.m_nKey,
                                                               ok ? 1 : 0));
  if (ok) return true;
  std::string text;
  FormatPrintfRuntime(m_host.LoadString(IDS_HOTKEY_FAILED), text, FailureReason(combination, error));
  m_host.Trace(text + " (" + error.m_strDetail + ")");
  m_host.ShowMessage(text, 0, "");
  return false;
}

std::string CHotKeyRegistration::FailureReason(const CHotKeyCombination& combination,
                                               const CHotKeyError& error) const {
  std::string modifiers, key;
  FormatHotKey(combination.m_nAlt, combination.m_nCtrl, combination.m_nShift, combination.m_nKey,
               m_host.GetLanguage(), modifiers, key);
  // "[Strg] + [Alt]" and "K" become "[Strg] + [Alt] + K"; without modifiers the key stands alone,
  // with no leading plus sign.
  const std::string keys = modifiers.empty() ? key : modifiers + " + " + key;
  std::uint32_t id = IDS_HOTKEY_REFUSED;
  switch (error.m_kind) {
    case CHotKeyError::Kind::Taken: id = IDS_HOTKEY_TAKEN; break;
    case CHotKeyError::Kind::NoKey: id = IDS_HOTKEY_NO_KEY; break;
    // This text names no keys, so it is returned without the formatting step below.
    case CHotKeyError::Kind::NoDisplay: return m_host.LoadString(IDS_HOTKEY_NO_DISPLAY);
    default: break;
  }
  std::string reason;
  FormatPrintfRuntime(m_host.LoadString(id), reason, keys);
  return reason;
}
