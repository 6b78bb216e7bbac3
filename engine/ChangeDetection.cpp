// Change detection of CRVMediumMemory: what a search reads from disk (the
// .TRN, the replacement switch, the user dictionary) is checked by each
// search itself, or, host-driven, by a watcher the host polls.
#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "platform/registry/Registry.h"

bool CRVMediumMemory::ReplaceCompTextsOn() {
  return IsHostDrivenRefresh() ? m_replaceOn.load(std::memory_order_relaxed) : m_replaceSwitch.IsOn();
}

void CRVMediumMemory::SetHostDrivenRefresh(bool on) {
  m_hostDriven = on;
  if (m_userDic.Store() != nullptr) m_userDic.Store()->SetHostDrivenRefresh(on);
  if (on) {
    StartWatching();
  } else {
    m_watcher.Stop();
  }
}

void CRVMediumMemory::StartWatching() {
  CUserDicStore* const store = m_userDic.Store();
  std::vector<std::filesystem::path> files{m_entryTexts.Path(),
                                           platform::RegistryHiveFile(platform::HKEY_CURRENT_USER),
                                           platform::RegistryHiveFile(platform::HKEY_LOCAL_MACHINE)};
  if (store != nullptr && !store->FilePath().empty()) files.push_back(store->FilePath());
  // Watching starts before the files are read (and the reported changes are
  // forgotten), so a change that comes in while they are read is reported
  // by the next poll.
  m_watcher.Watch(files);
  m_watcher.TakeChanged();
  m_entryTexts.Reopen();
  m_replaceOn = m_replaceSwitch.IsOn();
  if (store != nullptr) store->Refresh(m_userDic.LockTimeout());
}

bool CRVMediumMemory::PollChanges() { return IsHostDrivenRefresh() && m_watcher.Poll(); }

void CRVMediumMemory::ApplyChanges() {
  // Watching again also reaches a folder that was made since the last time.
  if (IsHostDrivenRefresh()) StartWatching();
}
