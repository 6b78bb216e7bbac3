/*
 * Builds the parts a host lacks from its XML configuration: one shared user-dictionary store, then
 * an engine per language element, each initialised from a small XML document composed here.
 * Engines get a raw pointer to the store, so it must be in place before the language loop. What
 * `set` already holds is kept, and a later call adds to it. Its own failure messages hold German,
 * English and French in one string, divided by '|'.
 */
#include "engine/EngineSetup.h"

#include "foundation/XmlDoc.h"

namespace {

// The French part is split after \xE9 because a hex escape takes in every hex digit that follows,
// and 'c' is one.
constexpr const char* kUserDicInitText =
    "Initialisierung des Benutzerw\xF6rterbuches fehlgeschlagen!|Init of user dictionary failed!|L'initialisation "
    "du dictionnaire personnel a \xE9" "chou\xE9.";

std::string LanguageInitText(const std::string& id) {
  return "Die Initialisierung der Sprache " + id +
         " ist fehlgeschlagen! Bitte stellen Sie den urspr\xFCnglichen Zustand wieder her oder installieren Sie "
         "das Programm erneut!|Init of language " +
         id + " failed. Please restore original state or reinstall the whole program!|L'initialisation de la "
              "langue " +
         id + " a \xE9" "chou\xE9! Veuillez restaurer l'\xE9tat d'origine ou bien r\xE9installer le programme!";
}

std::string LanguageTwiceText(const std::string& id) {
  return "Die Sprache " + id +
         " wurde doppelt definiert! Bitte stellen Sie den urspr\xFCnglichen Zustand wieder her oder installieren "
         "Sie das Programm erneut!|Language " +
         id + " was defined twice. Please restore original state or reinstall the whole program!|Double "
              "d\xE9" "finition de la langue " +
         id + "! Veuillez restaurer l'\xE9tat d'origine ou bien r\xE9installer le programme!";
}

}  // namespace

bool SetUpEngines(const std::string& configuration, const CEngineSetupOptions& options, CEngineSet& set,
                  CErrorList& errors) {
  if (!set.store) {
    // Held locally until it is usable: when Init fails and the store is not kept, `set.store`
    // stays null and a later call tries again.
    auto store = std::make_unique<CUserDicStore>();
    if (!store->Init(options.storeSetup.empty() ? configuration : options.storeSetup)) {
      if (options.keepStoreThatCannotLoad && !store->FilePath().empty()) {
        set.storeProblems.push_back(kUserDicInitText);
        if (!store->LastProblem().empty()) set.storeProblems.push_back(store->LastProblem());
      } else {
        errors.AddErrorText(kUserDicInitText, options.userDicInitCode);
        // Which file and why, for the administrator (the same text in every language).
        if (!store->LastProblem().empty()) errors.AddErrorText(store->LastProblem(), options.userDicInitCode);
        return false;
      }
    }
    set.store = std::move(store);
  }

  bool result = true;
  CXmlDoc doc;
  doc.SetDoc(configuration);
  if (!doc.FindElem("xml")) return result;
  doc.ResetChildPos();
  while (doc.FindChildElem("language")) {
    const std::string id = doc.GetChildAttrib("id");
    const std::string file = doc.GetChildAttrib("file");
    const std::string text = doc.GetChildData();
    if (set.engines.count(id) != 0 && options.languageTwiceCode == 0) continue;
    std::unique_ptr<CDictionaryBase> engine = options.makeEngine ? options.makeEngine(id) : nullptr;
    if (!engine) continue;
    // These values go back into markup and are escaped for it; engineAttributes goes in as it is,
    // so it must start with a blank.
    const std::string setup = "<xml><language id=\"" + XmlEscape(id) + "\" file=\"" + XmlEscape(file) + "\"" +
                              options.engineAttributes + " nostaticdicts=\"1\">" + XmlEscape(text) +
                              "</language></xml>";
    if (!engine->Init(setup)) {
      errors.AddErrorText(LanguageInitText(id), options.languageInitCode);
      while (engine->HasErrors()) {
        errors.AddErrorText(engine->GetFirstError(), engine->GetFirstErrorCode());
        engine->RemoveFirstError();
      }
      result = false;
      if (options.stopAtFirstFailure) break;
      continue;
    }
    // Reached only with a nonzero languageTwiceCode. The duplicate has already run Init, so one
    // that cannot start is reported as an init failure instead; here it is dropped and the first
    // engine stays.
    if (set.engines.count(id) != 0) {
      errors.AddErrorText(LanguageTwiceText(id), options.languageTwiceCode);
      result = false;
      if (options.stopAtFirstFailure) break;
      continue;
    }
    // CEngineSet declares `store` before `engines`, so its destruction removes the engines first
    // and none outlives the store it points to.
    engine->SetUserDic(set.store.get());
    set.engines.emplace(id, std::move(engine));
  }
  return result;
}
