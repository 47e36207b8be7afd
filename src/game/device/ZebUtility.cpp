/*
 * Holds the helpers behind ZebUtility, most of which keep no state; the exception is the
 * replaceable clock that the time functions read through CurrentUnixMilliseconds. Text conversions
 * run in one line: Split cuts the text into views, ParseNumber checks and converts each piece, and
 * the first bad piece throws out of the whole call. Delayed calls go to the game's tween manager
 * or routine runner, and the two bound to an object set an ObjectTaskGuard on it first. Hierarchy
 * and bounds helpers take null pointers and answer with null, false or no action.
 */
#include "game/device/ZebUtility.h"

#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Bounds.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/device/Md5Digest.h"
#include "game/device/ObjectTaskGuard.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

int64_t SystemUnixMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Returns a reference so that SetClock can assign through it. The static inside the function is
// built on first use, so the clock is ready even for a caller that runs during static
// initialisation.
ZebUtility::UnixMillisClock& ClockInUse() {
  static ZebUtility::UnixMillisClock clock = SystemUnixMilliseconds;
  return clock;
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // Both ends are positions of kept characters, hence the + 1: for " 12 " they are 1 and 2, which
  // gives a length of 2.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The whole text (blanks around it and a leading '+' allowed) as a T, else an error naming it.
template <typename T>
T ParseNumber(std::string_view text, const char* kind) {
  std::string_view digits = TrimBlanks(text);
  // std::from_chars takes a minus but no plus, so one plus is dropped here. "+-5" keeps its plus
  // and is therefore rejected instead of being read as -5; a lone "+" fails as well.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  T value{};
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars stops at the first character it can't use and still reports success, so "12x" is
  // caught only by comparing ptr with the end. A value out of range for T arrives as an error in
  // ec.
  if (digits.empty() || ec != std::errc() || ptr != end) {
    throw std::invalid_argument(engine::Format("\"{0}\" is not {1}", text, kind));
  }
  return value;
}

// Two boxes overlap when, on all three axes, the distance between centres is at most the sum of
// the half sizes. Centres 3 apart with half sizes 1 and 2 just touch, and the <= counts that as a
// hit.
bool Intersects(const engine::Bounds& a, const engine::Bounds& b) {
  const engine::Vector3 gap = glm::abs(a.center - b.center);
  const engine::Vector3 reach = a.extents + b.extents;
  return gap.x <= reach.x && gap.y <= reach.y && gap.z <= reach.z;
}

const engine::MeshRenderer* RendererOf(const engine::GameObject* object) {
  return object ? object->GetComponent<engine::MeshRenderer>() : nullptr;
}

// Compares addresses first and calls into the component only after finding it on the object, so a
// pointer to a component that has since gone is not dereferenced. Keep that order.
bool IsAttached(const engine::GameObject& object, const engine::Component* component) {
  for (int i = 0; i < object.componentCount(); ++i)
    if (object.GetComponentAt(i) == component) return !component->IsDestroyed();
  return false;
}

// Parameters are copied into the coroutine frame, so the body owns what it uses.
engine::Routine DelayedCall(const engine::GameObject* object, const engine::Component* component,
                            float delayTime, std::function<void()> action) {
  if (delayTime > 0.0f) co_await engine::WaitSeconds{delayTime};
  // Checked after the wait, since the component may have been removed in the meantime. The object
  // itself is used unchecked, so the routine must not outlive it; DelayAction_ByCo starts it on
  // that same object.
  if (IsAttached(*object, component)) action();
}

void DestroyActiveBelow(engine::GameObject& object) {
  // The index moves on after each destroy, so the loop reaches every child only while Destroy
  // leaves the child list as it is until later. ClearChild relies on the same thing.
  for (int i = 0; i < object.childCount(); ++i) {
    engine::GameObject* child = object.GetChild(i);
    if (child->activeInHierarchy()) engine::Scene::Destroy(child);
  }
}

}  // namespace

int64_t ZebUtility::CurrentUnixMilliseconds() {
  return ClockInUse()();
}

void ZebUtility::SetClock(UnixMillisClock clock) {
  ClockInUse() = clock ? std::move(clock) : UnixMillisClock(SystemUnixMilliseconds);
}

int64_t ZebUtility::GetCurrentTimeSeconds() {
  // Rounds to nearest, with exact halves going to the even second in the default rounding mode:
  // 1500 ms gives 2 and 2500 ms gives 2 as well. The result can thus be a second ahead of
  // LocalNowText, which rounds down.
  const double seconds = std::nearbyint(static_cast<double>(CurrentUnixMilliseconds()) / 1000.0);
  // The cast through uint32_t wraps modulo 2^32, so the result stays within 0 to 4294967295; -1
  // would come out as 4294967295.
  return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int64_t>(seconds)));
}

std::tm ZebUtility::TimestampToDatetime(std::string_view text) {
  // "1700000000123" becomes "1700000000". At most ten characters remain, so the value can't
  // overflow int64. Blanks and a leading plus are refused here, because the text doesn't pass
  // through ParseNumber.
  const std::string_view digits = text.substr(0, 10);
  int64_t seconds = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, seconds);
  if (digits.empty() || ec != std::errc() || ptr != end) {
    throw std::invalid_argument(
        engine::Format("TimestampToDatetime: \"{0}\" is not a Unix timestamp", text));
  }
  return LocalDateTime(seconds);
}

std::tm ZebUtility::LocalDateTime(int64_t unixSeconds) {
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // localtime_r fills the caller's struct, whereas localtime would share one static buffer between
  // calls. The time zone is that of the process.
  localtime_r(&time, &local);
  return local;
}

std::string ZebUtility::FormatDateTime(const std::tm& dateTime) {
  std::array<char, 32> text{};
  // A four-digit year needs 19 characters and a terminator, well within 32. If the text did not
  // fit, strftime would return 0 and the result would be empty.
  const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &dateTime);
  return std::string(text.data(), length);
}

std::string ZebUtility::LocalNowText() {
  const int64_t millis = CurrentUnixMilliseconds();
  // Integer division cuts toward zero, so times before 1970 are shifted first to round down: -1 ms
  // gives -1000 / 1000 = -1, not 0.
  const int64_t seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  return FormatDateTime(LocalDateTime(seconds));
}

std::string ZebUtility::Md5(std::string_view text) {
  Md5Digest digest;
  digest.Update(text);
  return digest.HexDigest();
}

engine::Tween ZebUtility::DelayAction_ByTweenerGlobe(float time, std::function<void()> action,
                                                     bool isIndependentUpdate) {
  return GameEntry::Tween().DelayedCall(time, std::move(action), isIndependentUpdate);
}

engine::Tween ZebUtility::DelayAction_ByTweener(engine::Transform* transform, float time,
                                                std::function<void()> action,
                                                bool isIndependentUpdate) {
  // Tested before the transform, so an immediate call runs its action even when the transform is
  // null.
  if (time <= 0.0f) {
    if (action) action();
    return {};
  }
  if (transform == nullptr) {
    engine::Log::Warning("DelayAction_ByTweener: no transform to bind a {}-second delay to", time);
    return {};
  }
  engine::GameObject* object = transform->gameObject();
  ObjectTaskGuard::On(*object);
  return GameEntry::Tween()
      .DelayedCall(time, std::move(action), isIndependentUpdate)
      .SetTarget(object);
}

engine::RoutineHandle ZebUtility::DelayAction_ByCo(engine::Component* component,
                                                   std::function<void()> action, float delayTime) {
  // Here the action is dropped when the component is null or its object inactive, even with no
  // delay to wait for.
  if (component == nullptr || !component->gameObject()->activeInHierarchy()) return {};
  engine::GameObject* object = component->gameObject();
  ObjectTaskGuard::On(*object);
  return GameEntry::Routines().Start(object,
                                     DelayedCall(object, component, delayTime, std::move(action)));
}

engine::Transform* ZebUtility::FindChild_ByLoop(engine::Transform* transform,
                                                std::string_view name) {
  if (transform == nullptr) return nullptr;
  const int count = transform->childCount();
  // All direct children are compared before any is searched deeper, so a direct match beats one
  // nested under an earlier sibling. The second loop finishes one branch before the next: B/C/X is
  // found before D/X when B precedes D. The starting transform itself is not compared.
  for (int i = 0; i < count; ++i) {
    engine::Transform* child = transform->GetChild(i);
    if (child->name() == name) return child;
  }
  for (int i = 0; i < count; ++i) {
    if (engine::Transform* found = FindChild_ByLoop(transform->GetChild(i), name)) return found;
  }
  return nullptr;
}

void ZebUtility::DestroyAllChildren(engine::Transform* transform, bool includeSelf) {
  if (transform == nullptr) return;
  engine::GameObject* object = transform->gameObject();
  // This return comes before includeSelf is looked at, so an inactive object is kept too.
  if (!object->activeInHierarchy()) return;
  // Destroying an active child takes its whole subtree with it, inactive parts included.
  DestroyActiveBelow(*object);
  if (includeSelf) engine::Scene::Destroy(object);
}

void ZebUtility::ClearChild(engine::Transform* parent) {
  if (parent == nullptr) return;
  engine::GameObject* object = parent->gameObject();
  for (int i = 0; i < object->childCount(); ++i) engine::Scene::Destroy(object->GetChild(i));
}

bool ZebUtility::IsCollide_ByBounds(const engine::MeshRenderer* render1,
                                    const engine::MeshRenderer* render2) {
  if (render1 == nullptr || render2 == nullptr) return false;
  return Intersects(render1->worldBounds(), render2->worldBounds());
}

bool ZebUtility::IsCollide_ByBounds(const engine::GameObject* go1, const engine::GameObject* go2) {
  return IsCollide_ByBounds(RendererOf(go1), RendererOf(go2));
}

bool ZebUtility::IsCollide_ByPosBounds(const engine::Vector3& position,
                                       const engine::GameObject* object) {
  const engine::MeshRenderer* renderer = RendererOf(object);
  return renderer != nullptr && renderer->worldBounds().Contains(position);
}

// The pieces are views into the text and are valid only as long as its storage. Empty pieces are
// kept: "1,,2" gives "1", "" and "2", and a trailing separator adds an empty last piece.
std::vector<std::string_view> ZebUtility::Split(std::string_view text, std::string_view separator) {
  // An empty separator would be found at the same position each time and the loop would not end.
  if (separator.empty()) throw std::invalid_argument("list separator is empty");
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + separator.size();
  }
}

std::optional<std::vector<int>> ZebUtility::String2IntArr(std::string_view text,
                                                          std::string_view separator) {
  if (text.empty()) return std::nullopt;
  return String2IntList(text, separator);
}

std::vector<int> ZebUtility::String2IntList(std::string_view text, std::string_view separator) {
  std::vector<int> values;
  // Without this return, Split would give one empty piece and ParseNumber would throw on it.
  if (text.empty()) return values;
  for (std::string_view piece : Split(text, separator))
    values.push_back(ParseNumber<int>(piece, "an integer"));
  return values;
}

std::vector<float> ZebUtility::String2FloatList(std::string_view text, std::string_view separator) {
  std::vector<float> values;
  if (text.empty()) return values;
  for (std::string_view piece : Split(text, separator))
    values.push_back(ParseNumber<float>(piece, "a number"));
  return values;
}

std::string ZebUtility::IntList2String(const std::vector<int>& list, std::string_view separator) {
  return IntArr2String(list, separator);
}

std::string ZebUtility::IntArr2String(std::span<const int> array, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < array.size(); ++i) {
    if (i > 0) text.append(separator);
    text += std::to_string(array[i]);
  }
  return text;
}

int ZebUtility::ToInt(std::optional<std::string_view> text) {
  // Only an absent text gives 0; a text that is present but empty throws.
  return text ? ParseNumber<int>(*text, "an integer") : 0;
}

float ZebUtility::ToFloat(std::optional<std::string_view> text) {
  return text ? ParseNumber<float>(*text, "a number") : 0.0f;
}

std::string ZebUtility::ToVersionName(int appVersion, int resVersion) {
  const int major = appVersion / 100;
  const int minor = appVersion % 100 / 10;
  const int patch = appVersion % 10;
  if (resVersion >= 0) return engine::Format("{0}.{1}.{2}.{3}", major, minor, patch, resVersion);
  return engine::Format("{0}.{1}.{2}", major, minor, patch);
}

int ZebUtility::ToVersionCode(std::string_view versionName) {
  const std::vector<std::string_view> pieces = Split(versionName, ".");
  if (pieces.size() < 3) return 0;
  return ToInt(pieces[0]) * 100 + ToInt(pieces[1]) * 10 + ToInt(pieces[2]);
}

int ZebUtility::GetRandomIndex(std::span<const int> weights) {
  // Summed in 64 bits so that the total can be checked before it is narrowed to int.
  int64_t total = 0;
  for (int weight : weights) total += weight;
  if (total > INT_MAX) {
    throw std::invalid_argument(
        engine::Format("GetRandomIndex: the weights add up to {0}, beyond an int", total));
  }
  // Walks the weights, taking each one off r until r falls inside one. With weights 2, 0, 3 the
  // draw is 0 to 4: 0 and 1 pick index 0, while 2 to 4 become 0 to 2 and pick index 2. This needs
  // weights of zero or more.
  int r = engine::Random::Range(0, static_cast<int>(total));
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] == 0) continue;
    if (r < weights[i]) return static_cast<int>(i);
    r -= weights[i];
  }
  return 0;
}

}  // namespace game
