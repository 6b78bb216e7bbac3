#pragma once
// CHotKeyRegistration: the quick-search tool's two hot keys on the desktop.
// Their identifiers are the atoms of "KelmoradOfficeIntegrationDEEN" and
// "KelmoradOfficeIntegrationENDE"; their combinations are the stored ones
// (ReadHotKeySetting) or those the settings dialog gives, a combination
// without key taking the direction's default. Each registration writes a
// trace line; one that fails is reported (message 11000) with the reason in
// the tool's own words and the user's language (the display's own words go
// to the trace only), and the tool runs on without that hot key. A
// combination the settings dialog gives that cannot be registered is
// reported the same way, and the direction keeps its combination from
// before: registered again when it worked, and stored again in place of the
// refused one.
//
// CQuickSearchModel owns one; the hot keys, the window and the host (trace,
// texts, language, messages) must outlive it.
#include <functional>
#include <string>

#include "quicksearch/Desktop.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchView.h"
#include "quicksearch/SearchBackend.h"

class CHotKeyRegistration {
 public:
  CHotKeyRegistration(IHotKeys& hotKeys, IQuickSearchView& view, CSearchHost& host)
      : m_hotKeys(hotKeys), m_view(view), m_host(host) {}
  // The hot keys no longer call the handler.
  ~CHotKeyRegistration() { m_hotKeys.SetHandler(nullptr); }
  CHotKeyRegistration(const CHotKeyRegistration&) = delete;
  CHotKeyRegistration& operator=(const CHotKeyRegistration&) = delete;

  // Who is told of a pressed hot key (its identifier), while this lives.
  void SetHandler(std::function<void(int id)> handler) { m_hotKeys.SetHandler(std::move(handler)); }

  // Takes the identifiers (the atoms).
  void AddAtoms();
  // Registers both stored combinations.
  void RegisterStored();
  // Registers these combinations (EffectiveHotKey applied); a direction
  // whose combination is refused keeps the one from before (see above).
  void Register(const CHotKeyCombination& deEn, const CHotKeyCombination& enDe);
  // Gives both back.
  void Unregister();

  int GetDeEn() const { return m_deEn.m_nId; }
  int GetEnDe() const { return m_enDe.m_nId; }

  // Why `combination` could not be registered, in the tool's words.
  std::string FailureReason(const CHotKeyCombination& combination, const CHotKeyError& error) const;

 private:
  // One direction's hot key: its identifier, the combination last stored
  // for it and whether that one is registered (was, while the settings
  // dialog has them given back).
  struct CDirectionKey {
    HotKeyDirection m_direction;
    int m_nId = 0;
    CHotKeyCombination m_combination;
    bool m_bWorking = false;
  };

  // Registers one direction's combination, reporting a failure; true when it worked.
  bool RegisterOne(int id, const CHotKeyCombination& combination);
  // The settings dialog's `wanted` combination for `key` (see Register).
  void Change(CDirectionKey& key, const CHotKeyCombination& wanted);

  IHotKeys& m_hotKeys;
  IQuickSearchView& m_view;
  CSearchHost& m_host;
  CDirectionKey m_deEn{HotKeyDirection::DeEn, 0, {}, false};
  CDirectionKey m_enDe{HotKeyDirection::EnDe, 0, {}, false};
};
