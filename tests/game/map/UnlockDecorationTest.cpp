/*
 * Checks what surrounds an unlock: a door that swings, lock models that turn, the effect shown
 * over a bought position, and the flag that holds back interstitial ads. Each test first builds an
 * UnlockWorld, then either adds objects to its persistent scene or uses the unlock points it was
 * given. Time moves only when the test asks for it through Walk, RunFrames and RunSeconds, while
 * direct PlayerStay calls make payments without running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UnlockWorld.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Random.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/ads/InterstitialAdMgr.h"
#include "game/map/DoorBev.h"
#include "game/map/LockModelRotBev.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/map/UnlockEffectData.h"
#include "game/map/UnlockEffectLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using unlocktest::PointDef;
using unlocktest::UnlockWorld;

// Needs a running UnlockWorld, because it takes the scene from GameEntry. That scene owns the
// object, so callers do not delete it.
engine::GameObject* AddObject(const char* name, const engine::Vector3& at) {
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  engine::GameObject* object = scene.CreateGameObject(name);
  object->transform()->SetPosition(at);
  return object;
}

class UnlockDecorationTest : public testing::Test {
 protected:
  testsupport::TempDir dir{"unlock-decoration"};
};

TEST_F(UnlockDecorationTest, DoorSwingsOpenWhilePassedAndClosesBehind) {
  UnlockWorld w(dir.path(), {});
  // With a size of 2 in each direction the trigger covers x 2 to 4, across the path of a player
  // who walks along +x.
  engine::GameObject* door = AddObject("Door", engine::Vector3(3.0f, 1.0f, 2.0f));
  auto* box = door->AddComponent<engine::BoxCollider>();
  box->SetSize(engine::Vector3(2.0f, 2.0f, 2.0f));
  box->SetTrigger(true);
  auto* bev = door->AddComponent<game::DoorBev>();
  bev->openRot = engine::Vector3(0.0f, 90.0f, 0.0f);
  bev->closeRot = engine::Vector3(0.0f, 0.0f, 0.0f);
  engine::GameObject* leaf = game::GameEntry::Scene().PersistentScene().CreateGameObject("Leaf");
  // The door component turns its child, so the angles are read from the leaf and not from the door
  // object.
  leaf->transform()->SetParent(door->transform(), false);

  w.Walk(engine::Vector2(1.0f, 0.0f), 0.5f);  // into the volume
  // The walk must stop while the swing is still running, so a change to the walking speed or to
  // the door's place can break this check.
  EXPECT_TRUE(bev->currTween.IsActive()) << "swinging";
  // 0.3 s outlasts the 0.2 s swing, so the leaf is at rest when its angle is read.
  w.RunSeconds(0.3);
  EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 90.0f, 0.01f);
  EXPECT_FALSE(bev->currTween.IsActive()) << "a 0.2 s swing";
  w.Walk(engine::Vector2(1.0f, 0.0f), 1.0f);  // through and out
  w.RunSeconds(0.3);
  EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 0.0f, 0.01f);
}

TEST_F(UnlockDecorationTest, LockModelsStartAtTheirOwnHeadingAndSpeed) {
  UnlockWorld w(dir.path(), {});
  // A fixed seed gives the same headings and speeds on every run. Otherwise the comparison of
  // headings below would depend on luck.
  engine::Random::InitState(7);
  std::vector<game::LockModelRotBev*> locks;
  for (int i = 0; i < 8; ++i) {
    auto* lock = AddObject("Lock", engine::Vector3(0.0f, 0.0f, -8.0f))
                     ->AddComponent<game::LockModelRotBev>();
    lock->rotSpeed = 100;
    locks.push_back(lock);
  }
  // The first frame is when each lock picks its heading and changes its speed. From 100 the speed
  // may move by a tenth either way, hence 90 to 110.
  w.RunFrames(1);
  std::vector<float> headings;
  for (game::LockModelRotBev* lock : locks) {
    EXPECT_GE(lock->rotSpeed, 90);
    EXPECT_LE(lock->rotSpeed, 110);
    headings.push_back(lock->transform()->localEulerAngles().y);
  }
  EXPECT_NE(headings.front(), headings.back()) << "not all in step";
  // One second turns each by its own speed (whole degrees, modulo a full turn).
  const float before = locks[0]->transform()->localEulerAngles().y;
  w.RunSeconds(1.0);
  // Adding 720 before fmod keeps the result positive when the angle has wrapped. From 350 to 90
  // this gives 90 - 350 + 720 = 460, and so a turn of 100 degrees.
  const float turned =
      std::fmod(locks[0]->transform()->localEulerAngles().y - before + 720.0f, 360.0f);
  EXPECT_NEAR(turned, static_cast<float>(locks[0]->rotSpeed), 2.0f);
}

// Unlocking a position shows the effect one unit above its point and plays its particles; the
// effect is hidden once it has played for its total time.
TEST_F(UnlockDecorationTest, UnlockEffectPlaysAboveThePointAndGoesAfterItsTime) {
  const engine::Vector3 at(-6.0f, 0.0f, -6.0f);
  UnlockWorld w(dir.path(), {PointDef(7, {0, 10}, at)});
  w.normal().AddGold(100);
  game::MapUnLockUiBev* point = w.Point(7);
  // A price of 10 is paid at 1 gold a step, so ten steps finish it exactly.
  for (int i = 0; i < 10; ++i) point->PlayerStay(w.player(), 0.02f);
  ASSERT_TRUE(w.unlock().PosIsUnlock(7));
  // The effect is an entity of its own and needs frames to appear after the unlock.
  w.RunFrames(2);
  game::UnlockEffectLogic* effect = nullptr;
  for (engine::EntityLogic* e : game::GameEntry::Entity().GetAllLoadedEntities())
    if (auto* candidate = dynamic_cast<game::UnlockEffectLogic*>(e)) effect = candidate;
  ASSERT_NE(effect, nullptr);
  const engine::Vector3 pos = effect->transform()->position();
  EXPECT_NEAR(pos.x, at.x, 1e-4f);
  EXPECT_NEAR(pos.y, at.y + 1.0f, 1e-4f);
  EXPECT_NEAR(pos.z, at.z, 1e-4f);
  auto* particles = effect->GetComponentInChildren<engine::ParticleSystem>();
  ASSERT_NE(particles, nullptr);
  EXPECT_TRUE(particles->isPlaying());
  // The id is kept because the effect object may be gone after the run below, while HasEntity can
  // still be asked.
  const int id = effect->Id();
  // Stops half a second before the end, when the effect must still exist. The next full second
  // then passes the end with time to spare.
  w.RunSeconds(game::UnlockEffectData::playTotalTime - 0.5);
  EXPECT_TRUE(game::GameEntry::Entity().HasEntity(id));
  EXPECT_GT(effect->entityData()->playTime, 2.0f);
  w.RunSeconds(1.0);
  EXPECT_FALSE(game::GameEntry::Entity().HasEntity(id));
}

// No interstitial may interrupt a purchase: the flag is up while paying and down after the
// player leaves or the unlock completes.
TEST_F(UnlockDecorationTest, PayingHoldsBackInterstitials) {
  UnlockWorld w(dir.path(), {PointDef(7, {0, 10}, engine::Vector3(-6.0f, 0.0f, -6.0f)),
                             PointDef(8, {0, 1000}, engine::Vector3(-6.0f, 0.0f, 6.0f))});
  game::InterstitialAdMgr interstitial;
  interstitial.Init();
  // One step at the big point leaves 79 gold, which is still enough for the small point's price of
  // 10.
  w.normal().AddGold(100);  // the big point takes 21 a step
  game::MapUnLockUiBev* small = w.Point(7);
  game::MapUnLockUiBev* big = w.Point(8);
  big->PlayerStay(w.player(), 0.02f);
  EXPECT_TRUE(interstitial.isMapUnlockUI_ing());
  big->PlayerLeave();
  EXPECT_FALSE(interstitial.isMapUnlockUI_ing());
  // Deletion is checked again after each step, because the step that pays the last gold also
  // lowers the flag.
  for (int i = 0; i < 10 && !small->IsDeleted(); ++i) {
    small->PlayerStay(w.player(), 0.02f);
    if (!small->IsDeleted()) {
      EXPECT_TRUE(interstitial.isMapUnlockUI_ing());
    }
  }
  ASSERT_TRUE(w.unlock().PosIsUnlock(7));
  EXPECT_FALSE(interstitial.isMapUnlockUI_ing()) << "cleared by the unlock";
  interstitial.UnInit();
}

}  // namespace
