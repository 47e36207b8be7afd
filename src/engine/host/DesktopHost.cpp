/*
 * Plays the part of a mobile host on the desktop, taking calls by method name and simulating ads,
 * banners, vibration and tracking. Each of the two ad formats runs through idle, loading, loaded
 * and showing; calls start a step, and OnUpdate counts down the timer that ends it. Results go to
 * the receiver named by the latest load or show call for that format. Vibration and tracker calls
 * become JSON lines stamped with m_clock, the sum of the update times.
 */
#include "engine/host/DesktopHost.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/host/JsonLineWriter.h"

namespace engine {

namespace {

const char* const kAlreadyShowing = "An ad is already showing";
const char* const kNothingLoaded = "No ad is loaded yet";

std::string JoinArgs(const HostActivity::Args& args) {
  std::string joined;
  for (const std::string& arg : args) {
    if (!joined.empty()) joined += ", ";
    joined += arg;
  }
  return joined;
}

}  // namespace

// The answer names the game's ad receiver handles.
const DesktopHost::FormatNames DesktopHost::kRewardedNames{"onRewardLoaded", "onRewardFailedToLoad",
                                                           "onRewardShow", "onRewardShowFailed",
                                                           "onRewardClose"};
// The earned reward has no name in these tables, as only the rewarded format reports one;
// FinishShow names it directly.
const DesktopHost::FormatNames DesktopHost::kInterstitialNames{
    "onInterstitialLoaded", "onInterstitialFailedToLoad", "onInterstitialShow",
    "onInterstitialShowFailed", "onInterstitialClose"};

DesktopHost::DesktopHost(const std::filesystem::path& dataDir) : DesktopHost(dataDir, Config{}) {}

DesktopHost::DesktopHost(const std::filesystem::path& dataDir, Config config)
    : m_config(std::move(config)),
      m_tracker(dataDir / "tracker.jsonl"),
      m_vibrate(dataDir / "vibrate.jsonl") {
  m_rewarded.names = &kRewardedNames;
  m_interstitial.names = &kInterstitialNames;
  constexpr size_t kLineRoom = 512;
  m_line.reserve(kLineRoom);
}

void DesktopHost::Call(const std::string& method, const Args& args) {
  // Recorded before any check, so unknown methods and calls with bad arguments are kept too.
  Record(method, args);
  // Vibration comes many times a second during play; its file is its log.
  if (method != "Vibrate" && Log::EngineLogEnabled())
    Log::EngineInfo("host call {}({})", method, fmt::join(args, ", "));

  std::string receiver;
  if (method == "loadReward") {
    if (ReceiverArg(method, args, receiver)) Load(m_rewarded, receiver);
  } else if (method == "showReward") {
    if (ReceiverArg(method, args, receiver)) {
      Show(m_rewarded, receiver, m_config.rewardedOutcome);
    }
  } else if (method == "loadInterstitial") {
    if (ReceiverArg(method, args, receiver)) Load(m_interstitial, receiver);
  } else if (method == "showInterstitial") {
    if (ReceiverArg(method, args, receiver)) {
      // An interstitial has no reward: it is shown and then closes, or fails to show.
      Show(m_interstitial, receiver,
           m_config.interstitialFailsToShow ? ShowOutcome::FailedToShow
                                            : ShowOutcome::ClosedWithoutReward);
    }
  } else if (method == "showBanner") {
    if (!ReceiverArg(method, args, receiver)) return;
    if (m_config.bannerLoads) {
      m_bannerShown = true;
      Answer(receiver, "onBannerLoaded");
    } else {
      Answer(receiver, "onBannerFailedToLoad", m_config.bannerError);
    }
  } else if (method == "closeBanner") {
    // Needs no receiver and sends no answer, whether or not a banner was shown.
    m_bannerShown = false;
  } else if (method == "Vibrate") {
    Vibrate(args);
  } else if (method == "trackerData") {
    TrackerData(args);
  } else {
    Log::EngineWarning("host: unknown method \"{}\" ignored", method);
  }
}

void DesktopHost::Record(const std::string& method, const Args& args) {
  if (m_recordCalls) m_calls.push_back(HostCall{method, args});
}

bool DesktopHost::CallBool(const std::string& method, const Args& args) {
  Record(method, args);
  // The one yes-or-no question answered here; others fall through to the base class.
  if (method == "isInterstitialReady") return IsInterstitialReady();
  return HostActivity::CallBool(method, args);
}

std::string DesktopHost::CallString(const std::string& method, const Args& args) {
  Record(method, args);
  return HostActivity::CallString(method, args);
}

// Only the first argument is looked at. On false the receiver is left untouched and the caller
// must do nothing more.
bool DesktopHost::ReceiverArg(const std::string& method, const Args& args,
                              std::string& receiver) const {
  if (args.empty() || args[0].empty()) {
    Log::EngineWarning("host: {} needs the name of the answers' receiver as its argument; ignored",
                       method);
    return false;
  }
  receiver = args[0];
  return true;
}

// Tells the formats apart by address, so it must be given the member itself; a copy of m_rewarded
// would get the interstitial settings.
const DesktopHost::AdFormatConfig& DesktopHost::ConfigOf(const AdFormat& format) const {
  return &format == &m_rewarded ? m_config.rewarded : m_config.interstitial;
}

void DesktopHost::Load(AdFormat& format, const std::string& receiver) {
  // Replaced even when a load is already under way, so its answer goes to the latest caller.
  format.receiver = receiver;
  // Loading, loaded or showing already: the provider keeps what it has.
  if (format.state == State::Idle) StartLoad(format);
}

void DesktopHost::StartLoad(AdFormat& format) {
  format.state = State::Loading;
  format.timer = ConfigOf(format).loadSeconds;
  // A load time of zero or less finishes within the call, without waiting for an update.
  if (format.timer <= 0.0) FinishLoad(format);
}

void DesktopHost::FinishLoad(AdFormat& format) {
  if (ConfigOf(format).ready) {
    format.state = State::Loaded;
    Answer(format.receiver, format.names->loaded, std::string_view());
  } else {
    // Back to idle with no retry of its own: the next load call, or a refused show, starts another
    // load.
    format.state = State::Idle;
    Answer(format.receiver, format.names->failedToLoad);
  }
}

// Only a loaded ad can be shown; in the other states the receiver gets the show-failed answer with
// the reason.
void DesktopHost::Show(AdFormat& format, const std::string& receiver, ShowOutcome outcome) {
  format.receiver = receiver;
  switch (format.state) {
    case State::Showing:
      Answer(receiver, format.names->showFailed, kAlreadyShowing);
      return;
    case State::Idle:
      Answer(receiver, format.names->showFailed, kNothingLoaded);
      // The refusal also starts a load, so a later show can succeed. With a load time of 0 the
      // receiver is sent the show failure first and the load result right after.
      StartLoad(format);
      return;
    case State::Loading:
      Answer(receiver, format.names->showFailed, kNothingLoaded);
      return;
    case State::Loaded:
      break;
  }
  if (outcome == ShowOutcome::FailedToShow) {
    // The state stays loaded: a failed show does not use up the ad, and it can be tried again
    // without a new load.
    Answer(receiver, format.names->showFailed, m_config.showError);
    return;
  }
  format.state = State::Showing;
  format.timer = m_config.adSeconds;
  // Kept with the ad because it is needed only when the ad closes, in FinishShow.
  format.outcome = outcome;
  Answer(receiver, format.names->shown);
}

// Sends the closing answers in the order the outcome asks for, so a game can be tried with the
// reward coming before or after the close.
void DesktopHost::FinishShow(AdFormat& format) {
  const bool rewarded = &format == &m_rewarded;
  const std::string& receiver = format.receiver;
  switch (format.outcome) {
    case ShowOutcome::EarnedThenClosed:
      if (rewarded) Answer(receiver, "onRewardUserEarned");
      Answer(receiver, format.names->closed);
      break;
    case ShowOutcome::ClosedThenEarned:
      Answer(receiver, format.names->closed);
      if (rewarded) Answer(receiver, "onRewardUserEarned");
      break;
    case ShowOutcome::ClosedWithoutReward:
    // Show turns this outcome away before an ad starts; it is listed to complete the switch.
    case ShowOutcome::FailedToShow:
      Answer(receiver, format.names->closed);
      break;
  }
  // The provider keeps the next ad ready by itself.
  StartLoad(format);
}

// Makes at most one step per call and drops leftover time: with 1 second of loading left, a dt of
// 3 finishes the load but takes nothing off a later ad.
void DesktopHost::Advance(AdFormat& format, double dt) {
  if (format.state != State::Loading && format.state != State::Showing) return;
  format.timer -= dt;
  if (format.timer > 0.0) return;
  if (format.state == State::Showing && m_config.closedByViewer) {
    // Zero is also what CloseAd checks for, so from here on the viewer may close the ad.
    format.timer = 0.0;  // waits for CloseAd
    return;
  }
  if (format.state == State::Loading) {
    FinishLoad(format);
  } else {
    FinishShow(format);
  }
}

void DesktopHost::OnUpdate(float unscaledDt) {
  // A negative or NaN step counts as zero, so the clock never runs backwards.
  const double dt = unscaledDt > 0.0f ? unscaledDt : 0.0;
  m_clock += dt;
  Advance(m_rewarded, dt);
  Advance(m_interstitial, dt);
}

// The rewarded format is looked at first and wins if both are showing. The time left is never
// reported below zero.
std::optional<DesktopHost::ShowingAd> DesktopHost::CurrentAd() const {
  for (const AdFormat* f : {&m_rewarded, &m_interstitial}) {
    if (f->state == State::Showing)
      return ShowingAd{f == &m_rewarded, f->timer > 0.0 ? f->timer : 0.0};
  }
  return std::nullopt;
}

bool DesktopHost::CloseAd() {
  for (AdFormat* f : {&m_rewarded, &m_interstitial}) {
    if (f->state != State::Showing) continue;
    // An ad cannot be closed before its time has run out; the caller gets false and may try again
    // later.
    if (f->timer > 0.0) return false;
    FinishShow(*f);
    return true;
  }
  return false;
}

void DesktopHost::Vibrate(const Args& args) {
  int milliseconds = 0;
  // Stands in for a missing argument, so that the parse below has something to read; the count
  // check then rejects the call.
  const std::string text = args.empty() ? std::string() : args[0];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  // The whole text must be a number: "50" passes, while "50ms" stops at the m, and an empty text,
  // "-5" or a number too large for an int is refused too.
  if (args.size() != 1 || error != std::errc() || end != text.data() + text.size() ||
      milliseconds < 0) {
    Log::EngineWarning("host: Vibrate needs one whole number of milliseconds, got ({}); ignored",
                       JoinArgs(args));
    return;
  }
  // The buffer is shared with TrackerData and keeps its room between lines, so it has to be
  // emptied before each one.
  m_line.clear();
  JsonLineWriter line(m_line);
  line.BeginObject();
  line.Key("time");
  line.Double(m_clock);
  line.Key("milliseconds");
  line.Int(milliseconds);
  line.EndObject();
  m_vibrate.Append(m_line);  // fire and forget: a failure is only logged
  // Counts accepted calls only, as the refused ones have returned above.
  ++m_pendingVibrations;
}

void DesktopHost::TrackerData(const Args& args) {
  // The count must be exact, but an empty text is accepted and written as it is.
  if (args.size() != 3) {
    Log::EngineWarning(
        "host: trackerData needs three texts (action, param1, param2), got {}; "
        "ignored",
        args.size());
    return;
  }
  // Texts from scripts may hold broken UTF-8; such bytes are written as U+FFFD, never thrown on.
  m_line.clear();
  JsonLineWriter line(m_line);
  line.BeginObject();
  line.Key("time");
  line.Double(m_clock);
  line.Key("action");
  line.String(args[0]);
  line.Key("param1");
  line.String(args[1]);
  line.Key("param2");
  line.String(args[2]);
  line.EndObject();
  m_tracker.Append(m_line);
}

}  // namespace engine
