#pragma once
// What the users of the XML transport see: a connection they can name and
// send on, and the observer interface through which the transport reports
// accepted, connected and closed connections and received messages.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/ErrorList.h"

// One connection as the observers see it. The transport owns it; an observer
// may keep the pointer until its OnClose for the connection returns.
class CConnection {
 public:
  virtual ~CConnection() = default;
  virtual void SetName(std::string_view name) { m_name = std::string(name); }
  virtual std::string GetName() const { return m_name; }
  // Queues `text` and its terminating NUL for sending; never blocks. True
  // when the whole message was taken. This plain connection sends nothing.
  virtual bool Send(std::string_view text) {
    (void)text;
    return true;
  }
  // The peer's address as text ("127.0.0.1", "::1"); empty when unknown.
  virtual std::string GetPeerAddress() const { return std::string(); }
  // True when the peer is on this machine (127.0.0.0/8, ::1, or IPv4-mapped loopback).
  virtual bool IsLoopback() const { return false; }
  // The longest message accepted from the peer (see CSocketManager).
  virtual void SetMaxMessageSize(std::size_t bytes) { (void)bytes; }
  // With `close`, text that is no message (see CMessageFramer) closes the
  // connection as an overlong message does, instead of being dropped: for
  // peers that have no reason ever to send such text.
  virtual void SetCloseOnNonMessage(bool close) { (void)close; }
  // For a handler whose answer takes long: the reply to the message being
  // handled will come later, from another thread. The transport holds the
  // connection's further messages back (its other connections are served
  // on) until the returned function is called, once, with that reply (the
  // empty text for none), which it sends before it goes on. Call it on the
  // thread the message came on, while handling it. Null when the transport
  // cannot do this: the handler then answers at once.
  using DeferredReply = std::function<void(std::string reply)>;
  virtual DeferredReply DeferReply() { return nullptr; }
  // Marks the host keeps on the connection, bits of its own meaning (the
  // server's: what the peer logged in as); 0 for a new connection. The host
  // guards them as it guards its own state.
  // They may be read on another thread than the one that sets them.
  unsigned GetHostMarks() const { return m_hostMarks.load(std::memory_order_relaxed); }
  void SetHostMarks(unsigned marks) { m_hostMarks.store(marks, std::memory_order_relaxed); }

 private:
  std::string m_name;
  std::atomic<unsigned> m_hostMarks{0};
};

// Receives the transport's notifications, on the thread that runs the
// transport's event loop, in the order the observers were registered.
class CCommObserver : public CErrorList {
 public:
  virtual ~CCommObserver() = default;
  // A listening manager accepted `connection`.
  virtual void OnAccept(CConnection* connection) { (void)connection; }
  // A connecting manager made `connection`.
  virtual void OnConnect(CConnection* connection) { (void)connection; }
  // `connection` closed (by the peer, by an error, or because it broke a
  // limit); it is deleted after the notification returns.
  virtual void OnClose(CConnection* connection) { (void)connection; }
  // One whole message `text` (without its NUL) came in on `connection`.
  virtual void OnMessage(CConnection* connection, const std::string& text) {
    (void)connection;
    (void)text;
  }
  // The same for the last observer of a transport that hands the message
  // over: an observer that keeps it (to work on elsewhere) need not copy it.
  virtual void OnMessageToKeep(CConnection* connection, std::string&& text) { OnMessage(connection, text); }
};
