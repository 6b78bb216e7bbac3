#pragma once
// The dictionary engines and the user-dictionary store a host runs, built
// from its configuration (DictHost.xml, KelmoradAccessor.xml): the store from
// <userdic>, one engine per <language id="ID" file="FILE">TEXT</language>,
// each engine attached to the store. DictHost and the accessor's local
// backend both build theirs here; they differ only in the Options.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DictionaryBase.h"
#include "engine/UserDicStore.h"
#include "foundation/ErrorList.h"

struct CEngineSet {
  std::unique_ptr<CUserDicStore> store;
  std::map<std::string, std::unique_ptr<CDictionaryBase>> engines;  // by language id
  // With CEngineSetupOptions::keepStoreThatCannotLoad: why the store's file
  // could not be loaded (the store's error text, then its own problem, which
  // names the file); empty when it loaded.
  std::vector<std::string> storeProblems;
};

struct CEngineSetupOptions {
  // Makes the engine of a language id; null skips the language.
  std::function<std::unique_ptr<CDictionaryBase>(const std::string& languageId)> makeEngine;
  // The store's set-up document; empty: the configuration itself.
  std::string storeSetup;
  // Added to each engine's <language> element (e.g. ` userdic=""`).
  std::string engineAttributes;
  // Error codes of a store that cannot start, of a language that cannot
  // start, and of a language named twice (0: a language that is set up
  // already is skipped, as hosts that add languages later want).
  std::uint32_t userDicInitCode = 0;
  std::uint32_t languageInitCode = 0;
  std::uint32_t languageTwiceCode = 0;
  // Stop at the first language that fails (else the others are still made).
  bool stopAtFirstFailure = true;
  // A store whose set-up document is fine but whose file cannot be loaded
  // (too large to read, unreadable) is kept and the engines are made all
  // the same; the reasons go to CEngineSet::storeProblems instead of the
  // error list. The store then serves what it holds and refuses changes
  // while its file must not be overwritten (CUserDicStore::AcceptsChanges).
  bool keepStoreThatCannotLoad = false;
};

// Makes what `set` still lacks: the store when it has none, then an engine
// for each <language> of `configuration` (in document order) that set.engines
// does not hold yet. The engine's set-up document is
//   <xml><language id="ID" file="FILE"ATTRIBUTES nostaticdicts="1">TEXT</language></xml>
// False when the store or a language failed, with the reasons appended to
// `errors`: the store's (userDicInitCode, followed by the store's own
// problem, which names the file), or the language's (languageInitCode,
// followed by the engine's own errors), or languageTwiceCode. A store that
// fails leaves every engine unmade (unless keepStoreThatCannotLoad keeps it).
bool SetUpEngines(const std::string& configuration, const CEngineSetupOptions& options, CEngineSet& set,
                  CErrorList& errors);
