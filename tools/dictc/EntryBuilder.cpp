/*
 * Turns the lines of a source list into the entries and base forms of one direction. BuildEntries
 * fixes the languages of an EntrySet, then hands every line to a Builder, which picks the
 * sub-entries that become headwords and joins the other side's synonyms into one translation text.
 * Grammar is read from the German side in both directions, since word class and gender are derived
 * there. Add and AddBaseForm are the gates into the set: they refuse unusable sort keys and drop
 * repeats through two hash sets that live as long as the Builder, so the first occurrence in
 * source order wins.
 */
#include "tools/dictc/EntryBuilder.h"

#include <functional>
#include <unordered_set>

#include "engine/FileSetFormat.h"
#include "engine/SortKeyBuilder.h"
#include "engine/SortwordIni.h"

namespace dictc {
namespace {

enum class WordClass { kNone, kNoun, kVerb, kAdjective, kAdverb, kNumeral, kInterjection,
                       kPronoun, kConjunction, kPreposition, kAbbreviation };

struct CategoryText {
  WordClass wordClass;
  const char* german;
  const char* english;
};

// There is no row for kNone, so CategoryOf gives it an empty text. The umlauts are single
// Windows-1252 bytes; a hex escape runs on through following hex digits, so a letter a to f
// directly after one would need a split literal.
constexpr CategoryText kCategories[] = {
    {WordClass::kNoun, "Substantiv", "noun"},
    {WordClass::kVerb, "Verb", "verb"},
    {WordClass::kAdjective, "Adjektiv", "adjective"},
    {WordClass::kAdverb, "Adverb", "adverb"},
    {WordClass::kNumeral, "Zahlwort", "numeral"},
    {WordClass::kInterjection, "Interjektion", "interjection"},
    {WordClass::kPronoun, "Pronomen", "pronoun"},
    {WordClass::kConjunction, "Konjunktion", "conjunction"},
    {WordClass::kPreposition, "Pr\xE4position", "preposition"},
    {WordClass::kAbbreviation, "Abk\xFCrzung", "abbreviation"},
};

std::string CategoryOf(WordClass wordClass, bool german) {
  for (const auto& c : kCategories)
    if (c.wordClass == wordClass)
      return german ? std::string(c.german) + " - " + c.english
                    : std::string(c.english) + " - " + c.german;
  return {};
}

// The gender letter of a noun annotation ("m", "f", "n", "pl", "m,f" ...).
std::string GenderOf(const SourceTerm& term) {
  // The first marker that fits decides: "m,f" gives "m". The test of the second character keeps
  // "num", which also begins with n, from passing as a neuter noun.
  for (const auto& g : term.grammar) {
    if (g == "pl") return "pl";
    if (!g.empty() && (g[0] == 'm' || g[0] == 'f' || g[0] == 'n') &&
        (g.size() == 1 || g[1] == ',')) return g.substr(0, 1);
  }
  return {};
}

// A gender outranks the other markers, so a term with both "f" and "adj" is a noun. A bare "pl"
// counts as a gender here too.
WordClass ClassOf(const SourceTerm& term) {
  if (!GenderOf(term).empty()) return WordClass::kNoun;
  for (const auto& g : term.grammar) {
    if (g == "vt" || g == "vi" || g == "vr" || g == "v") return WordClass::kVerb;
    if (g == "adj") return WordClass::kAdjective;
    if (g == "adv") return WordClass::kAdverb;
    if (g == "num") return WordClass::kNumeral;
    if (g == "interj") return WordClass::kInterjection;
    if (g == "pron" || g == "ppron") return WordClass::kPronoun;
    if (g == "conj") return WordClass::kConjunction;
    // Matched by prefix, unlike the markers above, so text after "prp" in the same marker does not
    // matter.
    if (g.rfind("prp", 0) == 0) return WordClass::kPreposition;
  }
  return WordClass::kNone;
}

WordClass ClassOfSub(const SourceSubEntry& sub) {
  for (const auto& t : sub.terms) {
    const WordClass c = ClassOf(t);
    if (c != WordClass::kNone) return c;
  }
  return WordClass::kNone;
}

// Each marker brings its own leading space, so the result can be appended directly to a word.
// Labels not listed here are dropped.
std::string LabelMarkers(const SourceTerm& term) {
  std::string out;
  for (const auto& label : term.labels) {
    if (label == "Br.") out += " {bGB}b";
    else if (label == "Am.") out += " {bUS}b";
    else if (label == "obs." || label == "veraltet") out += " {bobs.}b";
  }
  return out;
}

// `grammar` overrides the term's own gender marker: "mpl" for the plural of a
// masculine noun, "part" for a participle.
std::string GermanHeadword(const SourceTerm& term, const std::string& grammar) {
  const std::string gender = grammar.empty() ? GenderOf(term) : grammar;
  std::string out = term.display;
  if (!gender.empty()) out += " {g" + gender + "}g";
  return out + LabelMarkers(term);
}

// A plural lookup of "npl" gives " [npl]". A participle gets no bracket, because "part" exists
// only as headword markup.
std::string GermanTranslationLine(const SourceTerm& term, const std::string& grammar) {
  const std::string gender = grammar.empty() ? GenderOf(term) : grammar;
  std::string out = term.display;
  if (!gender.empty() && gender != "part") out += " [" + gender + "]";
  return out + LabelMarkers(term);
}

// Limited to verbs so that other terms beginning with "to " keep it: the verb "to go" becomes
// "go".
std::string StripTo(const std::string& text, WordClass wordClass) {
  if (wordClass == WordClass::kVerb && text.rfind("to ", 0) == 0) return text.substr(3);
  return text;
}

std::string EnglishHeadword(const SourceTerm& term, WordClass wordClass) {
  return StripTo(term.display, wordClass) + LabelMarkers(term);
}

// One term with a singular gender is enough, even when others in the group are plural.
bool IsSingularNoun(const SourceSubEntry& sub) {
  for (const auto& t : sub.terms) {
    const std::string g = GenderOf(t);
    if (!g.empty() && g != "pl") return true;
  }
  return false;
}

// The gender letter of the first singular noun of a sub-entry ("" if none).
std::string MainGender(const SourceSubEntry& sub) {
  for (const auto& t : sub.terms) {
    const std::string g = GenderOf(t);
    if (!g.empty() && g != "pl") return g;
  }
  return {};
}

// The gender of the plural `plurals.terms[t]`: that of the singular at the
// same place when both groups list as many synonyms ("Anstalt {f}; Haus {n} |
// Anstalten {pl}; Häuser {pl}"), else that of the first singular noun.
std::string PluralGender(const SourceSubEntry& singulars, const SourceSubEntry& plurals, std::size_t t) {
  // Equal sizes also make the index t valid for the singulars. The result may be empty when the
  // main entry has no singular noun; the caller then ends up with plain "pl".
  if (singulars.terms.size() == plurals.terms.size()) {
    const std::string g = GenderOf(singulars.terms[t]);
    if (!g.empty() && g != "pl") return g;
  }
  return MainGender(singulars);
}

using GrammarLookup = std::function<std::string(std::size_t)>;

bool IsPlural(const SourceSubEntry& sub) {
  for (const auto& t : sub.terms)
    if (GenderOf(t) == "pl") return true;
  return false;
}

// Also true for a sub-entry without terms.
bool HasNoGrammar(const SourceSubEntry& sub) {
  for (const auto& t : sub.terms)
    if (!t.grammar.empty()) return false;
  return true;
}

class Builder {
 public:
  Builder(EntrySet& set) : m_set(set), m_german(set.language == "DE") {}

  void AddLine(const SourceLine& line) {
    const auto& source = m_german ? line.german : line.english;
    const auto& target = m_german ? line.english : line.german;
    if (source.empty() || target.empty()) return;
    // Sub-entries are paired by position. When the sides differ in number, only the main pair is
    // used and no base forms are derived.
    const bool parallel = source.size() == target.size();
    // Safe only after the check above that both sides have a first sub-entry.
    const WordClass mainClass = ClassOfSub(line.german[0]);
    for (std::size_t s = 0; s < source.size(); ++s) {
      // Besides the main entry: nouns of their own, plurals (marked with the
      // gender of the main noun) and the present participle of a verb. The
      // other inflected forms only feed the base forms.
      GrammarLookup grammar = [](std::size_t) { return std::string(); };
      if (s > 0) {
        if (!parallel) continue;
        // The empty branch keeps the default lookup, so each term shows its own gender. It is
        // tested before the plural case, so a group mixing singular and plural nouns is not given
        // the main noun's gender.
        if (IsSingularNoun(line.german[s])) {
        } else if (mainClass == WordClass::kNoun && IsPlural(line.german[s])) {
          // The gender comes from the German side even when English is the source. The main noun
          // "n" makes the marker "npl".
          grammar = [&line, s](std::size_t t) { return PluralGender(line.german[0], line.german[s], t) + "pl"; };
        } else if (mainClass == WordClass::kVerb && s == 1 && HasNoGrammar(line.german[s])) {
          grammar = [](std::size_t) { return std::string("part"); };
        } else {
          continue;
        }
      }
      AddSubEntry(line.german[s], source[s], target[s], line.deselected, grammar);
    }
    // Runs over all sub-entries again, including those the loop passed over, such as a past
    // participle.
    if (parallel) AddBaseForms(line, mainClass);
  }

  void AddExplicitBaseForm(const SourceBaseForm& form) {
    if (form.language != m_set.language) return;
    AddBaseForm(form.word, form.baseWord, form.descriptionGerman, form.descriptionEnglish);
  }

 private:
  // `grammar` gives the grammar marker of the German sub-entry's t-th term.
  void AddSubEntry(const SourceSubEntry& germanSub, const SourceSubEntry& sourceSub,
                   const SourceSubEntry& targetSub, bool deselected, const GrammarLookup& grammar) {
    const WordClass subClass = ClassOfSub(germanSub);
    std::string translation;
    // Skipped terms leave no empty line between separators, but i still counts them, so grammar(i)
    // keeps pointing at the German term in that position.
    for (std::size_t i = 0; i < targetSub.terms.size(); ++i) {
      const SourceTerm& t = targetSub.terms[i];
      if (t.display.empty()) continue;
      if (!translation.empty()) translation += "|";
      translation += m_german ? t.display + LabelMarkers(t) : GermanTranslationLine(t, grammar(i));
    }
    if (translation.empty()) return;
    for (std::size_t i = 0; i < sourceSub.terms.size(); ++i) {
      const SourceTerm& term = sourceSub.terms[i];
      // German headwords may differ in class within a group, so each uses its own where it has
      // one. English headwords take the class of the German sub-entry.
      const WordClass termClass = m_german && ClassOf(term) != WordClass::kNone ? ClassOf(term)
                                                                                 : subClass;
      if (!term.display.empty()) {
        const std::string headword =
            m_german ? GermanHeadword(term, grammar(i)) : EnglishHeadword(term, termClass);
        // The key must lose "to " just as the English headword does, so that "to go" is filed
        // under "go".
        const std::string keyText = StripTo(term.keySource, m_german ? WordClass::kNone : termClass);
        Add(KeyOfHeadword(m_set.keyLanguage, keyText), headword, translation,
            CategoryOf(termClass, m_german), !deselected);
      }
      // Outside the check above, so abbreviations become entries even when the term has no display
      // text.
      for (const auto& abbreviation : term.abbreviations)
        Add(KeyOfHeadword(m_set.keyLanguage, abbreviation), abbreviation, translation,
            CategoryOf(WordClass::kAbbreviation, m_german), !deselected);
    }
  }

  void AddBaseForms(const SourceLine& line, WordClass mainClass) {
    const auto& side = m_german ? line.german : line.english;
    const auto& baseTerms = side[0].terms;
    if (baseTerms.empty()) return;
    for (std::size_t s = 1; s < side.size(); ++s) {
      const char* descGerman = nullptr;
      const char* descEnglish = nullptr;
      if (mainClass == WordClass::kNoun && IsPlural(line.german[s])) {
        descGerman = "Plural von";
        descEnglish = "plural of";
      } else if ((mainClass == WordClass::kVerb || mainClass == WordClass::kAdjective) &&
                 s <= 2 && HasNoGrammar(line.german[s])) {
        // Position tells the forms apart: for a verb, group 1 is the present participle and group
        // 2 the past participle; for an adjective they are comparative and superlative.
        const bool verb = mainClass == WordClass::kVerb;
        descGerman = s == 1 ? (verb ? "Partizip Pr\xE4sens von" : "Komparativ von")
                            : (verb ? "Partizip Perfekt von" : "Superlativ von");
        descEnglish = s == 1 ? (verb ? "present participle of" : "comparative of")
                             : (verb ? "past participle of" : "superlative of");
      } else {
        continue;
      }
      // Synonyms stand in the same order in every group ("Anstalt; Haus |
      // Anstalten; Häuser"), so a form belongs to the base at its own place;
      // only when the groups differ in length is that unknown.
      const auto& forms = side[s].terms;
      for (std::size_t t = 0; t < forms.size(); ++t) {
        const auto& baseTerm = forms.size() == baseTerms.size() ? baseTerms[t] : baseTerms[0];
        AddBaseForm(StripTo(forms[t].display, mainClass), StripTo(baseTerm.display, mainClass), descGerman,
                    descEnglish);
      }
    }
  }

  void AddBaseForm(const std::string& word, const std::string& base, const std::string& descGerman,
                   const std::string& descEnglish) {
    const std::string sortWord = KeyOfHeadword(m_set.keyLanguage, word);
    // A form with the same key as its base would add nothing to a lookup, and one equal to the end
    // marker would collide with the marker the writer puts after the last record.
    if (sortWord.empty() || sortWord.size() > fileset::kMaxSearchWordLength ||
        sortWord == KeyOfHeadword(m_set.keyLanguage, base) || sortWord == fileset::kBaseFormsEnd)
      return;
    // One base form per sort word: a second form with the same key is dropped even if its base
    // differs.
    if (!m_baseSortWords.insert(sortWord).second) return;
    m_set.baseForms.push_back({sortWord, word, base, descGerman, descEnglish});
  }

  void Add(const std::string& key, const std::string& headword, const std::string& translation,
           const std::string& category, bool selected) {
    if (key.empty() || key.size() > fileset::kMaxSearchWordLength) {
      // Never left out unnoticed: named as the writer names what it cannot encode.
      ++m_set.skippedTerms;
      m_set.leftOut.push_back("entry \"" + headword + "\" (search word \"" + key + "\"): " +
                              (key.empty() ? std::string("it has no search word")
                                           : "the search word is longer than " +
                                                 std::to_string(fileset::kMaxSearchWordLength) + " bytes"));
      return;
    }
    // The NUL separators keep "ab" + "c" distinct from "a" + "bc". Category and selection are not
    // part of the identity, so a repeat changes neither in the entry already stored.
    std::string identity = key;
    identity += '\0';
    identity += headword;
    identity += '\0';
    identity += translation;
    if (!m_seen.insert(std::move(identity)).second) return;
    m_set.entries.push_back({key, headword, translation, category, selected});
  }

  EntrySet& m_set;
  const bool m_german;
  std::unordered_set<std::string> m_seen;
  std::unordered_set<std::string> m_baseSortWords;
};

}  // namespace

std::string KeyOfHeadword(const std::string& language, const std::string& text) {
  // The sort-key rules do not know the grammar spans; drop them first.
  std::string stripped;
  for (std::size_t i = 0; i < text.size();) {
    // "Haus {gn}g" becomes "Haus " with its space kept. An opening without its closing marker is
    // copied as ordinary text, and label markers such as "{bGB}b" are not handled here.
    if (text[i] == '{' && i + 1 < text.size() &&
        (text[i + 1] == 'g' || text[i + 1] == 'i' || text[i + 1] == 'f')) {
      const std::string close = std::string("}") + text[i + 1];
      const auto end = text.find(close, i + 2);
      if (end != std::string::npos) {
        i = end + 2;
        continue;
      }
    }
    stripped += text[i++];
  }
  // The delivered rules, the same the engine's programs carry.
  static const CSortKeyBuilder builder(CSortRules::FromIniText(SortwordIniText()));
  return builder.MakeSortKey(stripped, language);
}

EntrySet BuildEntries(const SourceList& source, const std::string& language, const std::string& keyLanguage) {
  EntrySet set;
  set.language = language;
  set.keyLanguage = keyLanguage.empty() ? language : keyLanguage;
  // The language must be set before this, since the constructor derives the direction from it.
  Builder builder(set);
  for (const auto& line : source.lines) builder.AddLine(line);
  // Explicit forms come after the lines, so a form derived from a line takes precedence over an
  // explicit one with the same sort word.
  for (const auto& form : source.baseForms) builder.AddExplicitBaseForm(form);
  return set;
}

}  // namespace dictc
