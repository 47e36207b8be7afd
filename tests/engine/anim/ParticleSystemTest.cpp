/*
 * Plays and stops particle systems on a small object tree and advances game time through scene
 * updates. Play and Stop reach the systems below an object unless passed false, while each system
 * keeps its own duration, loop setting and clock. Activity in the hierarchy decides whether a
 * system may run, and playOnAwake whether it restarts on activation. The systems now playing are
 * also held in one static list, which has to follow each of these changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/anim/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Scene;

// Adds a system and leaves it stopped, with playOnAwake off so that later activation does not
// start it. The object must be active when this is called, because the new system is expected to
// be playing at first. The object owns the component; the returned pointer is just a view of it.
ParticleSystem* AddSystem(GameObject* object, float duration, bool loop) {
  auto* p = object->AddComponent<ParticleSystem>();
  EXPECT_TRUE(p->isPlaying()) << "playOnAwake is on by default";
  p->Stop(false);
  p->playOnAwake = false;
  p->loop = loop;
  EXPECT_TRUE(p->SetDuration(duration));
  return p;
}

// Effect
//   Sparks          (system)
//     Embers        (system)
//   Smoke           (inactive, system)
//   Holder          (no system)
//     Glow          (system)
// Outside           (system, a sibling root)
class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() {
    GameObject* effect = scene.CreateGameObject("Effect");
    root = AddSystem(effect, 1.0f, false);
    GameObject* sparksObject = scene.CreateGameObject("Sparks", effect->transform());
    sparks = AddSystem(sparksObject, 2.0f, false);
    embers = AddSystem(scene.CreateGameObject("Embers", sparksObject->transform()), 0.5f, true);
    GameObject* smokeObject = scene.CreateGameObject("Smoke", effect->transform());
    smoke = AddSystem(smokeObject, 1.0f, false);
    // Deactivated after AddSystem, whose check that the new system plays would fail on an inactive
    // object.
    smokeObject->SetActive(false);
    GameObject* holder = scene.CreateGameObject("Holder", effect->transform());
    glow = AddSystem(scene.CreateGameObject("Glow", holder->transform()), 1.0f, false);
    outside = AddSystem(scene.CreateGameObject("Outside"), 1.0f, false);
  }

  // Steps the scene until `seconds` have passed. The 1e-4 margin keeps rounding in the summed
  // floats from adding a step: 0.9 s at 0.1 s takes nine updates, even if the sum lands just under
  // 0.9.
  void Advance(float seconds, float step = 0.1f) {
    for (float t = 0; t < seconds - 1e-4f; t += step) scene.Update(step);
  }

  Scene scene{"effects"};
  ParticleSystem* root = nullptr;
  ParticleSystem* sparks = nullptr;
  ParticleSystem* embers = nullptr;
  ParticleSystem* smoke = nullptr;
  ParticleSystem* glow = nullptr;
  ParticleSystem* outside = nullptr;
};

TEST_F(ParticleSystemTest, PlayWithChildrenReachesActiveDescendantsOnly) {
  root->Play();
  EXPECT_TRUE(root->isPlaying());
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_TRUE(embers->isPlaying()) << "grandchildren play too";
  EXPECT_TRUE(glow->isPlaying()) << "below an object without a system";
  EXPECT_FALSE(smoke->isPlaying()) << "an inactive system cannot run";
  EXPECT_FALSE(outside->isPlaying());

  // Stop also takes the children by default. Smoke is left out of the loop because it never
  // started.
  root->Stop();
  for (ParticleSystem* p : {root, sparks, embers, glow}) EXPECT_TRUE(p->isStopped());
}

TEST_F(ParticleSystemTest, WithoutChildrenOnlyThisSystem) {
  sparks->Play(false);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_FALSE(embers->isPlaying());
  root->Play();
  // Embers was started by the root's Play just above, so stopping its parent alone must leave it
  // running.
  sparks->Stop(false);
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_TRUE(embers->isPlaying());
}

TEST_F(ParticleSystemTest, NonLoopingSystemsStopAfterTheirDurationOfGameTime) {
  root->Play();
  Advance(0.9f);
  EXPECT_TRUE(root->isPlaying());
  EXPECT_NEAR(root->time(), 0.9f, 1e-4f);
  // The checks fall at 0.9 s and 1.1 s, on either side of the 1 s duration, so float rounding at
  // the boundary cannot decide them.
  Advance(0.2f);
  EXPECT_FALSE(root->isPlaying()) << "1 s duration passed";
  EXPECT_TRUE(sparks->isPlaying()) << "each system keeps its own duration";
  Advance(1.0f);
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_TRUE(embers->isPlaying()) << "a looping system keeps going";
  // 2.1 s have passed in all. At 0.5 s a cycle that makes four full loops, with about 0.1 s of the
  // fifth gone.
  EXPECT_EQ(embers->loopCount(), 4);
  EXPECT_LT(embers->time(), 0.5f);
}

TEST_F(ParticleSystemTest, PlayingAgainKeepsTheRunningCycle) {
  root->Play(false);
  Advance(0.5f);
  // Play on a running system does not rewind it; Stop is what returns the time to 0.
  root->Play(false);
  EXPECT_NEAR(root->time(), 0.5f, 1e-4f);
  root->Stop(false);
  EXPECT_FLOAT_EQ(root->time(), 0.0f);
}

TEST_F(ParticleSystemTest, DeactivationStopsAndPlayOnAwakeRestarts) {
  root->playOnAwake = true;
  root->Play();
  GameObject* effect = root->gameObject();
  effect->SetActive(false);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_FALSE(sparks->isPlaying()) << "inactive in the hierarchy";
  root->Play();
  EXPECT_FALSE(root->isPlaying()) << "an inactive system refuses to play";
  // The restart through playOnAwake does not spread to children the way a call to Play does, so
  // Sparks stays stopped.
  effect->SetActive(true);
  EXPECT_TRUE(root->isPlaying()) << "playOnAwake";
  EXPECT_FALSE(sparks->isPlaying()) << "its own playOnAwake is off";
}

TEST(ParticleSystemSetupTest, DurationMustBePositive) {
  ParticleSystem p;
  EXPECT_FALSE(p.SetDuration(0.0f));
  EXPECT_FALSE(p.SetDuration(-1.0f));
  // NaN compares false with everything, so a test for `<= 0` alone would let it through.
  EXPECT_FALSE(p.SetDuration(std::numeric_limits<float>::quiet_NaN()));
  // Refused values leave the default of 5 s in place.
  EXPECT_FLOAT_EQ(p.duration(), 5.0f);
  p.Play();  // not attached: nothing happens, nothing crashes
  EXPECT_FALSE(p.isPlaying());
}

// The renderer's list of what plays: a system joins it when it starts, once however often it
// is played, and leaves it when it stops, runs out, is deactivated or destroyed.
TEST_F(ParticleSystemTest, ThePlayingListHoldsExactlyTheSystemsThatPlay) {
  // Counts the entries instead of searching for one, so a system listed twice by a repeated Play
  // would show up as 2.
  auto listed = [](const ParticleSystem* p) {
    const auto& playing = ParticleSystem::PlayingSystems();
    return std::count(playing.begin(), playing.end(), p);
  };
  root->Play(true);
  root->Play(true);
  EXPECT_EQ(listed(root), 1);
  EXPECT_EQ(listed(sparks), 1);
  EXPECT_EQ(listed(smoke), 0) << "inactive";
  EXPECT_EQ(listed(outside), 0);
  // Past the root's 1 s but short of the 2 s of Sparks, which is therefore still playing when it
  // is stopped below.
  Advance(1.2f);
  EXPECT_EQ(listed(root), 0) << "ran out";
  EXPECT_EQ(listed(embers), 1) << "loops on";
  sparks->Stop(false);
  EXPECT_EQ(listed(sparks), 0);
  glow->gameObject()->SetActive(false);
  EXPECT_EQ(listed(glow), 0);
  outside->Play();
  Scene::Destroy(outside->gameObject());
  // Destroy is followed by ProcessDestroyed to carry the removal out. From here on `outside`
  // serves just as an address to look for in the list.
  scene.ProcessDestroyed();
  EXPECT_EQ(listed(outside), 0);
  root->Stop(true);
  // Embers was the last one running and stops with the root. The list is static, so this also
  // needs systems from earlier tests in the same process to have left it.
  EXPECT_TRUE(ParticleSystem::PlayingSystems().empty());
}

}  // namespace
