#pragma once
// The abstract dictionary engine: an error list (the hosts read the reasons of
// a failed set-up there) and the engine operations the hosts call, with the
// default bodies a concrete engine overrides.
#include <string>

#include "foundation/ErrorList.h"

class CUserDicStore;
class CXmlDoc;

class CDictionaryBase : public CErrorList {
 public:
  CDictionaryBase() = default;
  ~CDictionaryBase() override = default;
  CDictionaryBase(const CDictionaryBase&) = delete;
  CDictionaryBase& operator=(const CDictionaryBase&) = delete;

  // Sets the engine up from its set-up document; true when the dictionary
  // loaded.
  virtual bool Init(const std::string& setupDocument) {
    (void)setupDocument;
    return true;
  }
  // Search requests (XML text in, reply text out); true when handled.
  virtual bool Search(const std::string& request, std::string& reply, int mergeUserEntries) {
    (void)request, (void)reply, (void)mergeUserEntries;
    return true;
  }
  virtual bool SearchMW(const std::string& request, std::string& reply, int mergeUserEntries) {
    (void)request, (void)reply, (void)mergeUserEntries;
    return true;
  }
  // The same two requests already parsed: `request` is the document read
  // from `text` (its position may be anywhere), so a host that read it
  // itself does not have it read again. By default the text is searched.
  virtual bool SearchParsed(CXmlDoc& request, const std::string& text, std::string& reply, int mergeUserEntries) {
    (void)request;
    return Search(text, reply, mergeUserEntries);
  }
  virtual bool SearchMWParsed(CXmlDoc& request, const std::string& text, std::string& reply,
                              int mergeUserEntries) {
    (void)request;
    return SearchMW(text, reply, mergeUserEntries);
  }
  virtual bool GetUserWords(const std::string& request, std::string& reply) {
    (void)request, (void)reply;
    return true;
  }
  virtual bool ChangeUserWords(const std::string& request, std::string& reply) {
    (void)request, (void)reply;
    return true;
  }
  virtual void SetUserDicEnabled(int enabled) { (void)enabled; }

  // Change detection driven by the host. By default every request checks for
  // itself whether what it depends on changed on disk (the dictionary's entry
  // text file, the user dictionary, the registry switches). A host with its
  // own event loops calls SetHostDrivenRefresh(true) and promises instead to
  // call PollChanges at least once per loop round, before it serves that
  // round's requests, and ApplyChanges, with no request of this engine
  // running, whenever PollChanges returned true. A change another process
  // made before it sent a request is then seen by that request.
  //
  // Threads: Search, SearchMW and GetUserWords may run at the same time on
  // several threads (the host holds its shared lock); so may ChangeUserWords,
  // beside them and beside itself (the user-dictionary store makes one change
  // at a time). ApplyChanges and set-up run alone (the host's exclusive
  // lock). PollChanges may be called at any time from any thread.
  virtual void SetHostDrivenRefresh(bool on) { (void)on; }
  // Cheap and never blocking: true when something the requests depend on may
  // have changed since the last ApplyChanges.
  virtual bool PollChanges() { return false; }
  // Brings what the engine keeps in memory up to date with the disk.
  virtual void ApplyChanges() {}
  // Attaches the user-dictionary store (not owned; null detaches).
  virtual void SetUserDic(CUserDicStore* store) { (void)store; }
  // The dictionary's name (empty before it was loaded).
  virtual std::string GetDicName() const = 0;
  // An answer about the loaded dictionary, named by a key text.
  virtual std::string GetDicInfo(const std::string& key) const = 0;
  // Reply converters of the intranet host; the defaults hand the text back.
  virtual std::string SearchResultToJs(const std::string& reply, int mode) {
    (void)mode;
    return reply;
  }
  virtual std::string UserWordsToJs(const std::string& reply) { return reply; }
  virtual std::string SearchResultToXml(const std::string& reply) { return reply; }
};
