#pragma once
// The abstract dictionary engine: an error list (the hosts read the reasons of
// a failed set-up there) and the engine operations the hosts call, with the
// default bodies a concrete engine overrides.
#include <string>

#include "foundation/ErrorList.h"

class CUserDicStore;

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
  virtual bool GetUserWords(const std::string& request, std::string& reply) {
    (void)request, (void)reply;
    return true;
  }
  virtual bool ChangeUserWords(const std::string& request, std::string& reply) {
    (void)request, (void)reply;
    return true;
  }
  virtual void SetUserDicEnabled(int enabled) { (void)enabled; }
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
