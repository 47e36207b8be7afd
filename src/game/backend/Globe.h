#pragma once

#include <optional>

namespace game {

// Run-wide start-up facts: whether this is the app's first start, and the interstitial
// intervals the version check sets.
class Globe {
 public:
  // Framework-settings key: Unix seconds (UTC) of the first app start as decimal text; empty
  // when the app never started before.
  static constexpr const char* kFirstAppStartKey = "FirstAppStart";
  static constexpr int kDefaultAdInterval = 120;

  // Cache of the first-start answer, filled by the first query of the run.
  static inline std::optional<bool> _IsFirstAppStart;
  // Interstitial interval in force now, in seconds.
  static inline int AdOut_Interval_Curr = kDefaultAdInterval;
  // Regular interstitial interval, in seconds.
  static inline int AdOut_Interval = kDefaultAdInterval;
  // Interstitial interval of a first-start run, in seconds.
  static inline int AdOut_Interval_NewUser = kDefaultAdInterval;

  // True when "FirstAppStart" was empty at the first query of this run; the answer holds for
  // the whole run, also after SaveFirstAppStart has written the setting.
  static bool IsFirstAppStart();
  // Writes the current Unix time into "FirstAppStart" and saves the settings, when it is still
  // empty; otherwise does nothing.
  static void SaveFirstAppStart();

  // Back to the start-of-run values (a new run; tests).
  static void Reset();
};

}  // namespace game
