/*
 * Turns locale names and language names into Language values and holds the process's language
 * choice. Lookups scan two constant tables; the choice, the override and the listeners sit in one
 * State reached through GetState(). CurrLanguage() prefers the language that was set, then the
 * override, then the locale environment, which is read anew at each call. SetCurrLanguage() stores
 * the value before it calls the listeners, so a listener asking for CurrLanguage() sees the new
 * one. Nothing here locks.
 */
#include "engine/framework/Localization.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LanguageInfo {
  Language language;
  std::string_view name;
  std::string_view isoCode;  // ISO 639-1 code of the locale name; empty when none
};

// A Language without a row here would be named "Unknown" and could not be parsed from its name.
// The two Chinese variants have no code because ChineseVariant() picks them from the rest of the
// locale name.
constexpr std::array kLanguages = {
    LanguageInfo{Language::Unknown, "Unknown", ""},
    LanguageInfo{Language::Afrikaans, "Afrikaans", "af"},
    LanguageInfo{Language::Arabic, "Arabic", "ar"},
    LanguageInfo{Language::Basque, "Basque", "eu"},
    LanguageInfo{Language::Belarusian, "Belarusian", "be"},
    LanguageInfo{Language::Bulgarian, "Bulgarian", "bg"},
    LanguageInfo{Language::Catalan, "Catalan", "ca"},
    LanguageInfo{Language::Chinese, "Chinese", "zh"},
    LanguageInfo{Language::ChineseSimplified, "ChineseSimplified", ""},
    LanguageInfo{Language::ChineseTraditional, "ChineseTraditional", ""},
    LanguageInfo{Language::Czech, "Czech", "cs"},
    LanguageInfo{Language::Danish, "Danish", "da"},
    LanguageInfo{Language::Dutch, "Dutch", "nl"},
    LanguageInfo{Language::English, "English", "en"},
    LanguageInfo{Language::Estonian, "Estonian", "et"},
    LanguageInfo{Language::Faroese, "Faroese", "fo"},
    LanguageInfo{Language::Finnish, "Finnish", "fi"},
    LanguageInfo{Language::French, "French", "fr"},
    LanguageInfo{Language::German, "German", "de"},
    LanguageInfo{Language::Greek, "Greek", "el"},
    LanguageInfo{Language::Hebrew, "Hebrew", "he"},
    LanguageInfo{Language::Hindi, "Hindi", "hi"},
    LanguageInfo{Language::Hungarian, "Hungarian", "hu"},
    LanguageInfo{Language::Icelandic, "Icelandic", "is"},
    LanguageInfo{Language::Indonesian, "Indonesian", "id"},
    LanguageInfo{Language::Italian, "Italian", "it"},
    LanguageInfo{Language::Japanese, "Japanese", "ja"},
    LanguageInfo{Language::Korean, "Korean", "ko"},
    LanguageInfo{Language::Latvian, "Latvian", "lv"},
    LanguageInfo{Language::Lithuanian, "Lithuanian", "lt"},
    LanguageInfo{Language::Norwegian, "Norwegian", "no"},
    LanguageInfo{Language::Polish, "Polish", "pl"},
    LanguageInfo{Language::Portuguese, "Portuguese", "pt"},
    LanguageInfo{Language::Romanian, "Romanian", "ro"},
    LanguageInfo{Language::Russian, "Russian", "ru"},
    LanguageInfo{Language::SerboCroatian, "SerboCroatian", "sh"},
    LanguageInfo{Language::Slovak, "Slovak", "sk"},
    LanguageInfo{Language::Slovenian, "Slovenian", "sl"},
    LanguageInfo{Language::Spanish, "Spanish", "es"},
    LanguageInfo{Language::Swedish, "Swedish", "sv"},
    LanguageInfo{Language::Thai, "Thai", "th"},
    LanguageInfo{Language::Turkish, "Turkish", "tr"},
    LanguageInfo{Language::Ukrainian, "Ukrainian", "uk"},
    LanguageInfo{Language::Vietnamese, "Vietnamese", "vi"},
};

// Codes that share a language with another entry of the table above.
constexpr std::array<std::pair<std::string_view, Language>, 6> kExtraCodes = {{
    {"nb", Language::Norwegian},
    {"nn", Language::Norwegian},
    {"sr", Language::SerboCroatian},
    {"hr", Language::SerboCroatian},
    {"bs", Language::SerboCroatian},
    {"iw", Language::Hebrew},  // the old code some systems still report
}};

struct State {
  std::optional<Language> systemOverride;
  std::optional<Language> current;
  std::vector<std::pair<Localization::ListenerId, Localization::Listener>> listeners;
  // Starts at 1, and Reset() leaves it alone, so an id from before a Reset does not match a
  // listener added later.
  Localization::ListenerId nextId = 1;
};

// Built on first use, so it also works when called while other static objects are being
// constructed.
State& GetState() {
  static State state;
  return state;
}

// Changes ASCII letters only, so the result does not depend on the C locale; other bytes pass
// through.
std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Chinese is told apart by region or script: mainland and Singapore write simplified
// characters, Taiwan, Hong Kong and Macao traditional ones.
Language ChineseVariant(std::string_view rest) {
  // The script is tested before the region and so wins over it: "Hant_CN" gives traditional. A
  // region must be the whole tail, and anything else, even an empty tail, gives plain Chinese.
  const std::string tail = ToLower(rest);
  if (tail.find("hant") != std::string::npos) return Language::ChineseTraditional;
  if (tail.find("hans") != std::string::npos) return Language::ChineseSimplified;
  if (tail == "tw" || tail == "hk" || tail == "mo") return Language::ChineseTraditional;
  if (tail == "cn" || tail == "sg") return Language::ChineseSimplified;
  return Language::Chinese;
}

}  // namespace

std::string_view Localization::LanguageName(Language language) {
  for (const LanguageInfo& info : kLanguages)
    if (info.language == language) return info.name;
  return "Unknown";
}

std::optional<Language> Localization::ParseLanguage(std::string_view name) {
  for (const LanguageInfo& info : kLanguages)
    if (info.name == name) return info.language;
  return std::nullopt;
}

// Cuts the name down in steps: "pt_BR.UTF-8" loses its codeset to become "pt_BR", then splits into
// code "pt" and rest "BR", and the table gives Portuguese. A hyphen separates as well as an
// underscore.
Language Localization::LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const size_t end = locale.find_first_of(".@");
  std::string_view base = locale.substr(0, end);
  // Compared before lowercasing, so only these exact spellings count; "C.UTF-8" matches too, its
  // codeset being gone by now.
  if (base == "C" || base == "POSIX") return Language::English;
  const size_t sep = base.find_first_of("_-");
  const std::string code = ToLower(base.substr(0, sep));
  // Without a separator, sep + 1 would wrap to 0 and hand back the whole name as the rest.
  const std::string_view rest = sep == std::string_view::npos ? "" : base.substr(sep + 1);
  if (code.empty()) return Language::Unknown;
  if (code == "zh") return ChineseVariant(rest);
  // Rows without a code are skipped; codes not found here, such as "nb", get a second chance in
  // kExtraCodes.
  for (const LanguageInfo& info : kLanguages)
    if (!info.isoCode.empty() && info.isoCode == code) return info.language;
  for (const auto& [extra, language] : kExtraCodes)
    if (extra == code) return language;
  return Language::Unknown;
}

Language Localization::SystemLanguage() {
  if (GetState().systemOverride) return *GetState().systemOverride;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides even if its language is not known: LC_ALL "xx_YY" with
    // LANG "fr_FR" gives Unknown, not French.
    if (value && *value) return LanguageFromLocale(value);
  }
  return Language::Unknown;
}

void Localization::SetSystemLanguageOverride(std::optional<Language> language) {
  GetState().systemOverride = language;
}

Language Localization::CurrLanguage() {
  const State& state = GetState();
  return state.current ? *state.current : SystemLanguage();
}

void Localization::SetCurrLanguage(Language language) {
  State& state = GetState();
  state.current = language;
  // A listener may add or remove listeners: walk a snapshot, and skip any listener removed
  // by an earlier one; listeners added meanwhile hear the next change.
  const auto snapshot = state.listeners;
  for (const auto& [id, listener] : snapshot) {
    bool present = false;
    // Looks the id up in the live list, not the snapshot, since an earlier listener may have
    // removed it.
    for (const auto& entry : state.listeners) present = present || entry.first == id;
    // Runs the snapshot's copy, so a listener that removes itself does not destroy the function
    // being executed.
    if (present) listener(language);
  }
}

Localization::ListenerId Localization::AddLanguageChangedListener(Listener listener) {
  State& state = GetState();
  const ListenerId id = state.nextId++;
  state.listeners.emplace_back(id, std::move(listener));
  return id;
}

// False when the id is unknown or already removed. Erasing keeps the others in the order they were
// added, which is the order they are called in.
bool Localization::RemoveLanguageChangedListener(ListenerId id) {
  auto& listeners = GetState().listeners;
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if (it->first == id) {
      listeners.erase(it);
      return true;
    }
  }
  return false;
}

void Localization::Reset() {
  State& state = GetState();
  state.systemOverride.reset();
  state.current.reset();
  state.listeners.clear();
}

}  // namespace engine
