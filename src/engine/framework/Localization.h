#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

// The system languages the engine tells apart. Names (LanguageName) are the identifiers
// spelled as written, and are what content uses to switch a language on ("English",
// "ChineseTraditional").
enum class Language {
  Unknown,
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hindi,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

// The framework's current language: the device's system language (from the locale
// environment, overridable), the language the game currently shows, and a notification on
// every change of it. Process-wide state, like Paths; main thread only.
class Localization {
 public:
  using ListenerId = uint64_t;
  using Listener = std::function<void(Language)>;

  static std::string_view LanguageName(Language language);
  // Exact, case-sensitive match of a LanguageName; nothing for other text.
  static std::optional<Language> ParseLanguage(std::string_view name);
  // A POSIX locale name ("fr_FR.UTF-8", "pt_BR", "zh_TW", "C") to its language; Unknown for
  // a language code the engine does not know.
  static Language LanguageFromLocale(std::string_view locale);

  // The override when set, else the first of LC_ALL, LC_MESSAGES, LANG that is set and not
  // empty, read as a locale name; Unknown when none is set.
  static Language SystemLanguage();
  static void SetSystemLanguageOverride(std::optional<Language> language);

  // The language the game shows; the system language until SetCurrLanguage is called.
  static Language CurrLanguage();
  // Sets the current language and tells every listener at once, also when the value does
  // not change (every setting counts as a refresh).
  static void SetCurrLanguage(Language language);

  static ListenerId AddLanguageChangedListener(Listener listener);
  static bool RemoveLanguageChangedListener(ListenerId id);

  // Forgets the override, the current language and every listener (tests, shutdown).
  static void Reset();
};

}  // namespace engine
