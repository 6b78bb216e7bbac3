#pragma once
// How a COMConnection object does its dictionary work: a backend takes XML
// command documents and hands each reply back to its owner through
// CResultSink. The owner never waits: a reply is queued and the owner is
// told; it then takes the oldest reply with GetReply and RemoveReply.
//
// Two backends exist: CLocalBackend runs the engine in this process (the
// workstation edition), CNetworkBackend is a TCP client of DictHost.
// Everything runs on the accessor's one thread.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "foundation/ErrorList.h"

// The owner's side of a backend.
class CResultSink {
 public:
  virtual ~CResultSink() = default;
  // A reply has been queued on the backend.
  virtual void OnResultAvailable() {}
  // The backend's start could not reach its server.
  virtual void OnConnectFailed() {}
};

class CBackend {
 public:
  // `owner` (not owned) hears of every queued reply; it must outlive the backend.
  explicit CBackend(CResultSink* owner) : m_owner(owner) {}
  virtual ~CBackend() = default;
  CBackend(const CBackend&) = delete;
  CBackend& operator=(const CBackend&) = delete;

  // Starts the backend for `sessionId` with the accessor's configuration
  // text. The base stores the id and answers true.
  virtual bool Init(const std::string& sessionId, const std::string& configuration);
  // Hands one command document to the backend; false when it cannot be
  // carried out at all (no connection), so no reply will come.
  virtual bool Execute(const std::string& command) = 0;
  // The oldest queued reply; empty when none is queued.
  virtual std::string GetReply();
  // Removes the oldest queued reply (nothing when none is queued).
  virtual void RemoveReply();
  // The backend's error list (start failures), oldest first.
  virtual bool HasErrors() = 0;
  virtual std::string GetFirstError() = 0;
  virtual std::uint32_t GetFirstErrorCode() = 0;
  virtual void RemoveFirstError() = 0;

  const std::string& GetSessionId() const { return m_sessionId; }
  // Replies waiting to be taken.
  std::size_t GetReplyCount();

 protected:
  // Appends `reply` to the queue and tells the owner.
  void QueueReply(std::string reply);
  CResultSink* Owner() const { return m_owner; }

 private:
  std::mutex m_lock;
  std::deque<std::string> m_replies;
  CResultSink* m_owner;
  std::string m_sessionId;
};
