#include "game/autopilot/AutopilotPlanner.h"

#include <limits>

namespace game {
namespace {

using Kind = AutopilotStation::Kind;
using Action = AutopilotGoal::Action;

float GroundDistance2(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

AutopilotGoal GoalAt(Action action, const AutopilotStation& s) {
  AutopilotGoal goal;
  goal.action = action;
  goal.kind = s.kind;
  goal.id = s.id;
  goal.goods = s.goods;
  return goal;
}

// Keeps the best station by a score (lower wins), then by distance; earlier entries win ties.
class Best {
 public:
  explicit Best(const engine::Vector3& from) : m_from(from) {}
  void Offer(const AutopilotStation& s, long long score) {
    const float d = GroundDistance2(m_from, s.spot);
    if (m_best && (score > m_score || (score == m_score && d >= m_distance))) return;
    m_best = &s;
    m_score = score;
    m_distance = d;
  }
  const AutopilotStation* Get() const { return m_best; }

 private:
  engine::Vector3 m_from;
  const AutopilotStation* m_best = nullptr;
  long long m_score = std::numeric_limits<long long>::max();
  float m_distance = std::numeric_limits<float>::max();
};

bool IsUnlockKind(Kind kind) {
  return kind == Kind::UnlockPoint || kind == Kind::AreaGoldPoint;
}

bool IsAdvancedOutput(const AutopilotStation& s) {
  return s.kind == Kind::Machine && s.goods == AutopilotStation::Goods::Advanced;
}

// Some station of the player's area takes advanced goods: a gate that still wants them, or a
// receiver of advanced goods. Else fetching them only fills the stack with goods nobody takes.
bool AdvancedWanted(const AutopilotWorld& world) {
  for (const AutopilotStation& s : world.stations) {
    if (s.blocked || s.area != world.playerArea) continue;
    if (s.kind == Kind::AreaItemPoint && s.count > 0) return true;
    if (s.kind == Kind::ItemReceiver && s.goods == AutopilotStation::Goods::Advanced) return true;
  }
  return false;
}

// The input of the advanced machine whose output is `output`, or null.
const AutopilotStation* InputOf(const AutopilotWorld& world, const AutopilotStation& output) {
  for (const AutopilotStation& s : world.stations)
    if (s.kind == Kind::ItemReceiver && s.makesAdvanced && s.id == output.id) return &s;
  return nullptr;
}

// Unlocks area by area (an earlier area's point may open the way on, whatever it adds), then
// by what they add, then by price: in one area a comfort point never goes before an income one.
long long UnlockScore(const AutopilotStation& s) {
  constexpr long long kGains = 3;
  return (s.area * kGains + static_cast<long long>(s.gain)) * (1LL << 32) + s.price;
}

}  // namespace

const AutopilotStation* AutopilotPlanner::Find(const AutopilotWorld& world,
                                               const AutopilotGoal& goal) {
  for (const AutopilotStation& s : world.stations)
    if (goal.Targets(s)) return &s;
  return nullptr;
}

bool AutopilotPlanner::CanDeliverTo(const AutopilotWorld& world, const AutopilotStation& s) {
  return s.kind == Kind::ItemReceiver && !s.blocked && s.area == world.playerArea &&
         world.Carried(s.goods) > 0 && (s.capacity <= 0 || s.count < s.capacity);
}

const AutopilotStation* AutopilotPlanner::UnlockTarget(const AutopilotWorld& world) {
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (IsUnlockKind(s.kind) && !s.blocked) best.Offer(s, UnlockScore(s));
  return best.Get();
}

// What the target adds is worth waiting for: nothing that adds less is bought meanwhile.
AutopilotGoal AutopilotPlanner::ChooseUnlock(const AutopilotWorld& world) {
  const AutopilotStation* target = UnlockTarget(world);
  return target && target->price <= world.gold ? GoalAt(Action::Unlock, *target) : AutopilotGoal{};
}

// A tutorial arrow on screen says where to go next, before anything the bot would choose.
AutopilotGoal AutopilotPlanner::ChooseGuideArrow(const AutopilotWorld& world) {
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (s.kind == Kind::GuideArrow && !s.blocked) best.Offer(s, 0);
  return best.Get() ? GoalAt(Action::FollowGuide, *best.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::ChooseWake(const AutopilotWorld& world) {
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (s.kind == Kind::LazyStaff && !s.blocked && s.area == world.playerArea) best.Offer(s, 0);
  return best.Get() ? GoalAt(Action::WakeStaff, *best.Get()) : AutopilotGoal{};
}

bool AutopilotPlanner::InGateRun(const AutopilotWorld& world) {
  bool gateWants = false;
  for (const AutopilotStation& s : world.stations) {
    // Anything still to buy that adds income keeps the money flowing first; comfort waits
    // for the next area.
    if (IsUnlockKind(s.kind) && !s.blocked && s.gain != AutopilotStation::Gain::Comfort)
      return false;
    if (s.kind == Kind::AreaItemPoint && !s.blocked && s.count > 0 && s.area == world.playerArea)
      gateWants = true;
  }
  return gateWants;
}

AutopilotGoal AutopilotPlanner::ChooseGateRun(const AutopilotWorld& world) {
  Best ready(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (IsAdvancedOutput(s) && !s.blocked && s.area == world.playerArea && s.count > 0)
      ready.Offer(s, -s.count);
  const AutopilotStation* out = ready.Get();
  if (world.carriedAdvanced > 0 && (world.full || !out)) return ChooseHandOver(world);
  if (out && !world.full) {
    const AutopilotStation* input = InputOf(world, *out);
    if (world.carriedAdvanced > 0 || out->count >= kAdvancedWorthWalk || !input ||
        input->count == 0)
      return GoalAt(Action::Collect, *out);
  }
  // A trickle of advanced goods is not worth the walk yet: more normal goods to feed with.
  if (!world.full) return ChooseCollect(world, true, false);
  Best feed(world.playerPos);
  for (const AutopilotStation& s : world.stations) {
    if (!s.makesAdvanced || !CanDeliverTo(world, s)) continue;
    if (s.capacity > 0 && s.count + world.carriedNormal > s.capacity) continue;
    feed.Offer(s, s.count);
  }
  return feed.Get() ? GoalAt(Action::Deliver, *feed.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::ChooseDrop(const AutopilotWorld& world) {
  if (world.carriedAdvanced <= 0 || AdvancedWanted(world)) return {};
  // Crossing drops the whole stack: the normal goods in it are handed over here first.
  if (world.carriedNormal > 0)
    for (const AutopilotStation& s : world.stations)
      if (CanDeliverTo(world, s) && s.goods == AutopilotStation::Goods::Normal) return {};
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (s.kind == Kind::Machine && !s.blocked && s.area != world.playerArea) best.Offer(s, 0);
  return best.Get() ? GoalAt(Action::DropGoods, *best.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::ChooseHandOver(const AutopilotWorld& world) {
  if (world.carriedAdvanced <= 0) return {};
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (s.kind == Kind::AreaItemPoint && !s.blocked && s.count > 0 && s.area == world.playerArea)
      best.Offer(s, 0);
  return best.Get() ? GoalAt(Action::HandOverAdvanced, *best.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::ChooseDelivery(const AutopilotWorld& world) {
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (CanDeliverTo(world, s)) best.Offer(s, s.count);
  return best.Get() ? GoalAt(Action::Deliver, *best.Get()) : AutopilotGoal{};
}

int AutopilotPlanner::UpgradePriceCap(const AutopilotWorld& world) {
  const AutopilotStation* target = UnlockTarget(world);
  if (!target || target->price <= world.gold) return std::numeric_limits<int>::max();
  return target->price / kUnlockShare;
}

AutopilotGoal AutopilotPlanner::ChooseUpgrade(const AutopilotWorld& world) {
  const int cap = UpgradePriceCap(world);
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations) {
    if (s.kind != Kind::UpgradePoint || s.blocked || s.price < 0) continue;
    // Crossing into another area drops the carried stack.
    if (s.area != world.playerArea && world.carriedNormal + world.carriedAdvanced > 0) continue;
    const int wanted = s.price > 0 ? kUpgradeGoldFactor * s.price : kFirstUpgradeGold;
    // Saving up for an unlock: only upgrades that are small beside it (a form never seen is
    // looked at to learn its prices).
    if (s.price > cap) continue;
    if (world.gold >= wanted) best.Offer(s, 0);
  }
  return best.Get() ? GoalAt(Action::Upgrade, *best.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::ChooseMoney(const AutopilotWorld& world, int minCount) {
  const bool emptyHanded = world.carriedNormal + world.carriedAdvanced == 0;
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations) {
    if (s.kind != Kind::MoneySource || s.blocked || s.count < minCount) continue;
    // Another area's pile is worth the trip (and the work left undone here) only once it is
    // big, and crossing drops the carried stack.
    if (s.area != world.playerArea && (!emptyHanded || s.count < kFarMoneyWorthWalk)) continue;
    best.Offer(s, -s.count);
  }
  return best.Get() ? GoalAt(Action::CollectMoney, *best.Get()) : AutopilotGoal{};
}

int AutopilotPlanner::WorkArea(const AutopilotWorld& world) {
  int latest = -1;
  for (const AutopilotStation& machine : world.stations) {
    if (machine.kind != Kind::Machine || IsAdvancedOutput(machine) || machine.area <= latest)
      continue;
    for (const AutopilotStation& s : world.stations)
      if (s.kind == Kind::ItemReceiver && s.area == machine.area && !s.makesAdvanced &&
          !s.stalled && s.goods == AutopilotStation::Goods::Normal)
        latest = machine.area;
  }
  return latest;
}

AutopilotGoal AutopilotPlanner::ChooseGoToWork(const AutopilotWorld& world) {
  const int work = WorkArea(world);
  if (work < 0 || world.playerArea == work) return {};
  // Goods in hand are handed over here first, unless nothing here takes them.
  if (world.carriedNormal + world.carriedAdvanced > 0)
    for (const AutopilotStation& s : world.stations)
      if (CanDeliverTo(world, s)) return {};
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations)
    if (s.kind == Kind::Machine && !s.blocked && s.area == work && !IsAdvancedOutput(s))
      best.Offer(s, -s.count);
  return best.Get() ? GoalAt(Action::Collect, *best.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::ChooseCollect(const AutopilotWorld& world, bool waitIfEmpty,
                                              bool advancedToo) {
  if (world.full) return {};
  const bool advancedWanted = advancedToo && AdvancedWanted(world);
  Best best(world.playerPos);
  for (const AutopilotStation& s : world.stations) {
    if (s.kind != Kind::Machine || s.blocked || s.area != world.playerArea) continue;
    if (IsAdvancedOutput(s) && !advancedWanted) continue;
    if (s.count > 0)
      best.Offer(s, -s.count);
    else if (waitIfEmpty && !IsAdvancedOutput(s))
      best.Offer(s, 0);
  }
  return best.Get() ? GoalAt(Action::Collect, *best.Get()) : AutopilotGoal{};
}

AutopilotGoal AutopilotPlanner::Choose(const AutopilotWorld& world) {
  AutopilotGoal goal = ChooseGuideArrow(world);
  if (goal.IsNone()) goal = ChooseUnlock(world);
  if (goal.IsNone()) goal = ChooseUpgrade(world);
  if (goal.IsNone() && InGateRun(world)) goal = ChooseGateRun(world);
  if (goal.IsNone()) goal = ChooseDrop(world);
  if (goal.IsNone()) goal = ChooseWake(world);
  if (goal.IsNone()) goal = ChooseGoToWork(world);
  if (goal.IsNone()) goal = ChooseHandOver(world);
  if (goal.IsNone() && world.full) goal = ChooseDelivery(world);
  if (goal.IsNone()) goal = ChooseMoney(world, kMoneyWorthWalk);
  if (goal.IsNone()) goal = ChooseCollect(world, false);
  if (goal.IsNone()) goal = ChooseDelivery(world);
  if (goal.IsNone()) goal = ChooseMoney(world, 1);
  if (goal.IsNone()) goal = ChooseCollect(world, true);
  return goal;
}

bool AutopilotPlanner::StillValid(const AutopilotWorld& world, const AutopilotGoal& goal) {
  const AutopilotStation* s = Find(world, goal);
  if (!s || s->blocked) return false;
  switch (goal.action) {
    case Action::None:
      return false;
    case Action::Collect:
      // Machines keep making: stay until the stack is full (the autopilot gives up on a machine
      // that hands nothing out for a while). Advanced goods come slowly: take what is ready.
      if (IsAdvancedOutput(*s) && s->count == 0) return false;
      return !world.full;
    case Action::Deliver:
      return world.Carried(goal.goods) > 0;
    case Action::CollectMoney:
      return s->count > 0;
    case Action::Unlock:
      return world.gold > 0 || s->price == 0;
    case Action::HandOverAdvanced:
      return world.carriedAdvanced > 0 && s->count > 0;
    case Action::WakeStaff:
      return true;  // listed only while lazy
    case Action::DropGoods:
      return world.carriedAdvanced > 0 && !AdvancedWanted(world);
    case Action::Upgrade:
      return true;  // until the form has been dealt with (the station is then blocked)
    case Action::FollowGuide:
      return true;  // while the arrow shows
  }
  return false;
}

}  // namespace game
