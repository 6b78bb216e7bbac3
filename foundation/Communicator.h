#pragma once
// The base of the XML transport: the registered observers and the connection
// configuration. A configuration is an XML text such as
//   <xml><connection><type port="46048" server="host1" maxretry="5">socket</type></connection></xml>
// Other children of <xml> are ignored, so a program's whole configuration
// file can be passed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CommObserver.h"
#include "foundation/ErrorList.h"
#include "foundation/XmlDoc.h"

class CCommunicator : public CErrorList {
 public:
  CCommunicator() = default;
  virtual ~CCommunicator() = default;
  CCommunicator(const CCommunicator&) = delete;
  CCommunicator& operator=(const CCommunicator&) = delete;

  // Server side: starts listening. The base does nothing and answers true.
  virtual bool Listen() { return true; }
  // Client side: connects. The base does nothing and answers true.
  virtual bool Connect() { return true; }
  // Stores the configuration text and parses it. Always true (a text that is
  // no XML reads as a configuration without a connection element).
  virtual bool SetConfig(std::string_view text);
  virtual std::string GetConfig() const { return m_config; }
  // Reads the file (Windows-1252 path) line by line, strips CR, LF, tabs and
  // blanks from both ends of every line, joins the lines without separator
  // and passes the result to SetConfig. False, leaving the configuration as it
  // was, when the file cannot be read.
  virtual bool LoadConfigFile(std::string_view path);
  // Appends an observer (not owned; it must outlive this object or be
  // registered no more); returns its index. Registering one twice makes it
  // hear every event twice.
  virtual int AddObserver(CCommObserver* observer);
  virtual int GetConnectionCount() const { return 0; }
  virtual bool OnAccept() { return true; }
  // Passes a copy of `text` to OnMessage of every observer in order; true.
  virtual bool DispatchMessage(CConnection* connection, const std::string& text);
  virtual void RemoveConnection(CConnection* connection) { (void)connection; }

 protected:
  // The <type> element of <xml><connection>, when the configuration has one.
  struct ConnectionSettings {
    bool hasType = false;
    int port = 0;
    std::string server;
    int maxRetry = 0;
  };
  ConnectionSettings ReadConnectionSettings();
  // Calls `notify` for each observer in order, stopping early when an
  // observer destroyed this object. Returns false in that case.
  template <class Notify>
  bool NotifyObservers(Notify notify) {
    const std::weak_ptr<int> alive = m_alive;
    const std::vector<CCommObserver*> observers = m_observers;  // one may register another meanwhile
    for (CCommObserver* observer : observers) {
      notify(observer);
      if (alive.expired()) return false;
    }
    return true;
  }

  std::vector<CCommObserver*> m_observers;
  std::string m_config;
  CXmlDoc m_configDoc;

 private:
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
