/*
 * Checks how the CameraFollow component loads from JSON, from two sides. Small broken components
 * must fail with an error that names the offending field, and the component taken from the shipped
 * game scene must load and cover every view type. Both sides use the one registry that
 * CameraRegistry() fills, so only the camera components need to be known. The scene test reads the
 * content file from the source tree, so editing that scene can make it fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "game/camera/CameraComponents.h"
#include "game/camera/InfoType.h"
#include "support/ComponentFieldCases.h"

namespace {

using testsupport::BrokenFieldCase;

// The registry is built once per process, but the registration runs again on each call, so it has
// to accept being repeated on the same registry.
engine::ComponentRegistry& CameraRegistry() {
  static engine::ComponentRegistry registry;
  game::RegisterCameraComponents(registry);
  return registry;
}

class CameraFollowBrokenField : public testing::TestWithParam<BrokenFieldCase> {};

TEST_P(CameraFollowBrokenField, FailsTheLoadNamingTheField) {
  testsupport::ExpectFailsNamingTheField(CameraRegistry(), GetParam(), "Main Camera");
}

// Each case gives a name, the component JSON, the path the error must name and a piece of its
// message. A case must break one rule only: all but NoNormalView include an entry with infoType 0,
// since a list without it is refused for that reason. UnknownView puts the bad entry second to
// show that the path carries its index, [1].
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFollowBrokenField,
    testing::Values(
        BrokenFieldCase{"NoNormalView",
                        R"({"type": "CameraFollow", "listSpecialCameraInfo": [
                            {"infoType": 1, "offsetPos": [0, 1, 0], "rot": [0, 0, 0]}]})",
                        "CameraFollow.listSpecialCameraInfo", "normal view"},
        BrokenFieldCase{"UnknownView",
                        R"({"type": "CameraFollow", "listSpecialCameraInfo": [
                            {"infoType": 0, "offsetPos": [0, 1, 0], "rot": [0, 0, 0]},
                            {"infoType": 8, "offsetPos": [0, 1, 0], "rot": [0, 0, 0]}]})",
                        "CameraFollow.listSpecialCameraInfo[1].infoType", "unknown view 8"},
        BrokenFieldCase{"OffsetNotAVector",
                        R"({"type": "CameraFollow", "listSpecialCameraInfo": [
                            {"infoType": 0, "offsetPos": 3, "rot": [0, 0, 0]}]})",
                        "CameraFollow.listSpecialCameraInfo[0].offsetPos", "expected"},
        BrokenFieldCase{"UnknownEase",
                        R"({"type": "CameraFollow", "Ease": "Wobbly", "listSpecialCameraInfo": [
                            {"infoType": 0, "offsetPos": [0, 1, 0], "rot": [0, 0, 0]}]})",
                        "CameraFollow.Ease", "Wobbly"},
        BrokenFieldCase{"NegativeDuration",
                        R"({"type": "CameraFollow", "durationTime": -1, "listSpecialCameraInfo": [
                            {"infoType": 0, "offsetPos": [0, 1, 0], "rot": [0, 0, 0]}]})",
                        "CameraFollow.durationTime", "0 or more"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped game scene's main camera carries a view for every view type, and its component
// loads.
TEST(CameraFollowContent, TheGameSceneHasEveryView) {
  std::ifstream in(std::string(STACKWORKS_SOURCE_DIR) + "/content/Scenes/Game.json");
  // Checked before parsing, because the JSON parser throws on an unreadable stream and would hide
  // the real cause.
  ASSERT_TRUE(in.good());
  const nlohmann::json scene = nlohmann::json::parse(in);
  // Points into scene, which must stay alive and unchanged while follow is used.
  const nlohmann::json* follow = nullptr;
  for (const auto& object : scene.at("objects")) {
    // The default "" lets objects without an id be passed over instead of throwing.
    if (object.value("id", "") != "camera") continue;
    for (const auto& component : object.at("components"))
      if (component.at("type") == "CameraFollow") follow = &component;
  }
  ASSERT_NE(follow, nullptr) << "the main camera has no CameraFollow";

  std::set<int> types;
  for (const auto& view : follow->at("listSpecialCameraInfo"))
    types.insert(view.at("infoType").get<int>());
  // The types must be exactly 0 to kInfoTypeCount - 1. A missing view or a number outside that
  // range fails, while a repeated view does not show in a set.
  std::set<int> every;
  for (int t = 0; t < game::kInfoTypeCount; ++t) every.insert(t);
  EXPECT_EQ(types, every);

  // The component is written back to text and wrapped in a prefab of its own, so the other
  // components of the scene need no registration here.
  const engine::PrefabLoadResult loaded = engine::Prefab::Parse(
      testsupport::OneObjectPrefab("Main Camera", follow->dump()), "Game.json", CameraRegistry());
  EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
}

}  // namespace
