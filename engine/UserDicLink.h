#pragma once
// CUserDicLink: how a dictionary engine reaches the user dictionary. It
// keeps the attached store (not owned; it must outlive the link), the side
// of the store the engine presents as the word (reversed), how long each
// operation waits for the user's store, the save-held flag, the bounds that
// changes keep and the clock new ids are made with.
//
// Every operation of the engine takes the store that serves the request's
// user through a CUserDicLink::Lock, which holds it locked for as long as it
// lives.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/UserDicFormat.h"

class CUserDicBase;
class CUserDicStore;

class CUserDicLink {
 public:
  // How a request uses the store: reading its entries, or changing them.
  enum class Use { kRead, kChange };

  // The store that serves one request, locked for as long as this object
  // lives: for reading, turned to the link's side; for changing, with the
  // side left to the changes (CUserDicBase::ApplyChanges), as readers may go
  // on meanwhile. False when there is no store, no store for the user, or
  // no lock within the link's time-out.
  class Lock {
   public:
    Lock(const CUserDicLink& link, const std::string& userDocument, Use use);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    explicit operator bool() const { return m_store != nullptr; }
    CUserDicBase* operator->() const { return m_store; }
    CUserDicBase& operator*() const { return *m_store; }

   private:
    Use m_use;
    CUserDicBase* m_store = nullptr;
  };

  CUserDicLink() = default;
  CUserDicLink(const CUserDicLink&) = delete;
  CUserDicLink& operator=(const CUserDicLink&) = delete;

  // Attaches the store (null detaches).
  void Attach(CUserDicStore* store) { m_store = store; }
  CUserDicStore* Store() const { return m_store; }

  // Whether readers see side B of the store as the word.
  void SetReversed(bool reversed) { m_reversed = reversed; }
  bool IsReversed() const { return m_reversed; }

  // While the save-held flag is not 0, changes leave saving to later.
  void SetSaveHeld(int held) { m_saveHeld = held; }
  int SaveHeld() const { return m_saveHeld; }

  // How long a Lock waits for the user's store (5000 ms unless set).
  void SetLockTimeout(std::uint32_t milliseconds) { m_lockTimeoutMs = milliseconds; }
  std::uint32_t LockTimeout() const { return m_lockTimeoutMs; }

  // The bounds a change command keeps (userdic_format::Bounds).
  void SetBounds(const userdic_format::Bounds& bounds) { m_bounds = bounds; }
  const userdic_format::Bounds& Bounds() const { return m_bounds; }

  // The 12 digits "%y%m%d%H%M%S" that new ids start with: from the source
  // when one is set, else the local time now.
  void SetIdTimeSource(std::function<std::string()> source) { m_idTimeSource = std::move(source); }
  std::string IdTime() const;

 private:
  CUserDicStore* m_store = nullptr;
  bool m_reversed = false;
  int m_saveHeld = 0;
  std::uint32_t m_lockTimeoutMs = 5000;
  userdic_format::Bounds m_bounds;
  std::function<std::string()> m_idTimeSource;
};
