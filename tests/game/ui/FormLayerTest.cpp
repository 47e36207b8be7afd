// The form layer on small purpose-made forms: the order of a script's steps, depth shifts of a
// form's canvases, fades, and what a script error leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/script/LuaState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UGuiFormLua.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIMemberMark.h"
#include "game/ui/UIRootMark.h"
#include "support/FormLayer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent directories first, because an output stream does not make them. Binary mode
// and the string's own length keep each byte as given, which the PNG headers below need: they hold
// zero bytes and a "\r\n" that text mode could alter.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A form: a root canvas (authored order 0), a nested canvas (order 5) and a full-screen button.
std::string Layout(const std::string& name) {
  // The name goes in twice, as the root object's name and in the script path, so the layout
  // "Probe" runs Probe.lua. The member entry "btn" is what the probe scripts reach as the global
  // `btn`.
  return R"({"objects": [{"id": "root", "name": ")" + name + R"(", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas"}, {"type": "CanvasGroup"},
    {"type": "UIRootMark", "uiPrefabDir": "Res/UI", "codeDir": "ui", "luaDir": "LuaFiles/ui"},
    {"type": "UGuiFormLua", "luaPath": "Assets/Res/LuaFiles/ui/)" +
         name + R"(.lua",
     "arrUiMemberToObj": [{"uiNmae": "btn", "uiObj": {"ref": "btn"}, "uiType": "Button"}],
     "arrCombiMemberToObj": [{"combiName": "inner", "arrMember": [
        {"uiNmae": "canvas", "uiObj": {"ref": "inner"}}]}]}],
   "children": [
    {"id": "inner", "name": "Inner", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Canvas", "sortingOrder": 5}],
     "children": [{"id": "btn", "name": "Btn", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image"}, {"type": "Button"},
       {"type": "UIMemberMark", "quantityMode": 0,
        "singleMemberInfo": {"memberObj": {"ref": "btn"}, "memberName": "btn"}}]}]}]}]})";
}

// Records each step the form calls in the global list `calls`.
const char* kProbeScript = R"(_G.calls = _G.calls or {}
local calls = _G.calls
local function note(what) calls[#calls + 1] = what end
function init(data) note("init:" .. tostring(data)) end
function onOpen(data) note("open:" .. tostring(data)) end
function on_show_ani_complete() note("shown") end
function onClose() note("close") end
btn.onClick:AddListener(function() note("click") end)
)";

// Fails while running (line 3), after binding its click; its click fails (line 2). The other
// fails in its update (line 5), every frame.
const char* kBrokenScript = R"(local x = 1
btn.onClick:AddListener(function() error("click broke") end)
local y = x + nil
)";
const char* kBrokenUpdateScript = R"(function init() end
function onOpen() end
ticks = 0
function update() ticks = ticks + 1
  error("update broke") end
)";

// Each test gets its own application on its own temporary directory, so script globals, cached
// forms and the log file start out fresh.
class FormLayerTest : public ::testing::Test {
 protected:
  // The order matters: the content files are on disk before the application is built on them, the
  // game's components are set up on its services, and only then come the form layer and the
  // driver, which both work on the application.
  void SetUp() override {
    const fs::path root = m_dir.path() / "content";
    // The probe forms share the group "Middle", so they stack on each other and the depth tests
    // can watch one move. The broken ones go to "Top", outside that stack.
    WriteFile(root / "Setting" / "UIFormCfg.json", R"({"uiFormCfgs": [
      {"AssetName": "Probe", "AssetPath": "Assets/Res/UI/Probe", "UIGroupName": "Middle"},
      {"AssetName": "Probe2", "AssetPath": "Assets/Res/UI/Probe2", "UIGroupName": "Middle",
       "AllowMultiInstance": true},
      {"AssetName": "Broken", "AssetPath": "Assets/Res/UI/Broken", "UIGroupName": "Top"},
      {"AssetName": "BrokenUpdate", "AssetPath": "Assets/Res/UI/BrokenUpdate",
       "UIGroupName": "Top"}]})");
    for (const char* name : {"Probe", "Probe2", "Broken", "BrokenUpdate"})
      WriteFile(root / "Res" / "UI" / (std::string(name) + ".json"), Layout(name));
    const fs::path scripts = root / "Res" / "LuaFiles" / "ui";
    // Both probe forms run the same script and append to the one global `calls`, so with both open
    // the list mixes their steps in the order they happened.
    WriteFile(scripts / "Probe.lua", kProbeScript);
    WriteFile(scripts / "Probe2.lua", kProbeScript);
    WriteFile(scripts / "Broken.lua", kBrokenScript);
    WriteFile(scripts / "BrokenUpdate.lua", kBrokenUpdateScript);
    engine::ApplicationOptions options;
    options.dataDir = m_dir.path();
    options.contentRoot = root;
    options.consoleLog = false;
    m_app = std::make_unique<engine::Application>(options);
    game::GameEntry::InitBuiltinComponents(m_app->Services());
    m_forms = std::make_unique<testsupport::FormLayer>(*m_app, /*keepOpen=*/true);
    m_driver = std::make_unique<engine::HeadlessDriver>(*m_app);
  }

  // The form layer and the driver were built on the application, so they go before it, and the log
  // is shut down once the application can no longer write to it. The temporary directory is a
  // member and outlives all of these steps.
  void TearDown() override {
    engine::UIInput::Reset();
    m_forms.reset();
    m_driver.reset();
    game::GameEntry::Clear();
    m_app.reset();
    engine::Log::Shutdown();
    engine::Paths::Reset();
  }

  engine::UIManager& Ui() { return *m_app->Services().ui; }
  // Null when no form with that asset path is open, which the tests use as the sign that a form
  // has closed.
  game::UGuiFormLua* Form(const std::string& name) {
    return dynamic_cast<game::UGuiFormLua*>(Ui().GetUIForm("Assets/Res/UI/" + name));
  }
  // Copies the script's list out one entry at a time through the Lua global `result`, and stops at
  // the first value that is not a string. With two entries, indexes 1 and 2 are strings and 3 is
  // nil, which ends the loop. The `calls and` guard gives nil, so an empty list, before a probe
  // script has made the table.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    engine::LuaState& lua = game::GameEntry::Lua()->GlobalLuaEnv();
    for (int i = 1;; ++i) {
      std::vector<engine::LuaValue> r;
      lua.Run("result = calls and calls[" + std::to_string(i) + "]", "probe");
      const engine::LuaValue v = lua.GetGlobal("result");
      if (!std::holds_alternative<std::string>(v)) break;
      out.push_back(std::get<std::string>(v));
    }
    return out;
  }
  // Counts lines that contain the text, not occurrences, over the whole log of this test so far.
  // The flush comes first because the file is read back through a separate stream.
  int LogLines(const std::string& text) {
    engine::Log::Flush();
    std::ifstream in(m_dir.path() / "stackworks.log");
    int count = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }
  // The root canvas comes first and the nested one second, so an untouched layout would read {0,
  // 5}.
  std::vector<int> Orders(game::UGuiFormLua& form) {
    std::vector<int> out;
    for (auto* c : form.gameObject()->GetComponentsInChildren<engine::Canvas>(true))
      out.push_back(c->sortingOrder);
    return out;
  }

  // Declared first and so destroyed last, after the objects that keep files in it.
  testsupport::TempDir m_dir{"stackworks-formlayer"};
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<testsupport::FormLayer> m_forms;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
};

TEST_F(FormLayerTest, OpenBeforeTheScriptLoadedRunsOnOpenAfterInitAndReopenRunsNoScript) {
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe", 7));
  // One frame is enough to create the form but not to load its script; the half second further
  // down covers the load and the show state.
  m_driver->RunFrames(1);
  ASSERT_NE(Form("Probe"), nullptr) << "open, its script still loading";
  EXPECT_FALSE(Form("Probe")->luaLoaded);
  EXPECT_TRUE(Calls().empty());
  m_driver->RunSeconds(0.5);
  // Both hooks get the user data of the open request, although the request came before the script
  // existed.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"init:7", "open:7", "shown"}));

  Form("Probe")->CloseUIForm();
  m_driver->RunSeconds(0.5);
  EXPECT_EQ(Form("Probe"), nullptr) << "closed after its hide state";
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe", 8));
  m_driver->RunSeconds(0.5);
  // There is no "init:8": the second open reaches only onOpen, with the new user data.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"init:7", "open:7", "shown", "close", "open:8", "shown"}))
      << "the cached instance opens again without running its script";
}

// A PNG file's first bytes: the signature and the header chunk with the picture's size.
std::string PngHeader(uint32_t width, uint32_t height) {
  // The explicit length is needed because the literal holds zero bytes, at which a plain C string
  // would end. 8 signature bytes, 4 for the chunk length (13) and 4 for "IHDR" make 16.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores numbers with the highest byte first: 64 becomes 00 00 00 40. The cast keeps only
  // the low byte of each shifted value.
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0. The
  // result is 29 bytes with no checksum and no pixels, so these tests can check sizes but not
  // picture content.
  bytes.append("\x08\x06\0\0\0", 5);
  return bytes;
}

// Pictures from the art resources: the image takes the picture's size and keeps the pin of
// the override it replaces; a sprite renderer gets the whole picture centred; a missing file
// is logged and changes nothing; a target gone before the picture arrives is left alone.
TEST_F(FormLayerTest, PicturesFromTheArtResourcesGoToImagesAndSpriteRenderers) {
  WriteFile(m_dir.path() / "content" / "artres" / "UI" / "wide.png", PngHeader(64, 32));
  WriteFile(m_dir.path() / "content" / "artres" / "UI" / "tall.png", PngHeader(20, 90));
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe"));
  m_driver->RunSeconds(0.5);
  game::UGuiFormLua& form = *Form("Probe");
  engine::Image& image = *form.gameObject()->GetComponentsInChildren<engine::Image>(true).at(0);
  auto& rect = *image.gameObject()->GetComponent<engine::RectTransform>();
  int imageCalls = 0;
  // A call with a different image adds 100, so it cannot pass for one of the expected single
  // calls.
  const auto countImage = [&](engine::Image* got) { imageCalls += got == &image ? 1 : 100; };

  form.SetImage(&image, "Assets/artres/UI/wide.png", countImage);
  EXPECT_EQ(imageCalls, 0) << "the picture arrives on a later frame";
  m_driver->RunFrames(2);
  EXPECT_EQ(imageCalls, 1);
  EXPECT_EQ(image.overrideSprite, "Assets/artres/UI/wide.png");
  EXPECT_EQ(rect.sizeDelta, engine::Vector2(64.0f, 32.0f));
  EXPECT_EQ(image.overrideSpritePivot, engine::Vector2(0.5f, 0.5f));

  // Moves the pin to a corner, since the first picture left it at the centre and a kept pin would
  // otherwise look the same as a reset one.
  image.overrideSpritePivot = {0.0f, 1.0f};
  form.SetImage(&image, "Assets/artres/UI/tall.png", countImage);
  m_driver->RunFrames(2);
  EXPECT_EQ(imageCalls, 2);
  EXPECT_EQ(rect.sizeDelta, engine::Vector2(20.0f, 90.0f));
  EXPECT_EQ(image.overrideSpritePivot, engine::Vector2(0.0f, 1.0f)) << "the old override's pin";

  engine::GameObject& holder = *form.gameObject();
  auto* sprite = holder.AddComponent<engine::SpriteRenderer>();
  // An off-centre start value, so that the centring done by SetSprite shows.
  sprite->pivot = {1.0f, 0.0f};
  engine::SpriteRenderer* spriteGot = nullptr;
  form.SetSprite(sprite, "Assets/artres/UI/wide.png",
                 [&](engine::SpriteRenderer* got) { spriteGot = got; });
  m_driver->RunFrames(2);
  EXPECT_EQ(spriteGot, sprite);
  EXPECT_EQ(sprite->sprite, "Assets/artres/UI/wide.png");
  EXPECT_EQ(sprite->size, engine::Vector2(64.0f, 32.0f));
  EXPECT_EQ(sprite->pivot, engine::Vector2(0.5f, 0.5f)) << "a whole-picture sprite is centred";

  // The callback must stay silent on a failed load, so the count remains 2 and the previous
  // picture stays in place.
  form.SetImage(&image, "Assets/artres/UI/missing.png", countImage);
  m_driver->RunFrames(2);
  EXPECT_EQ(imageCalls, 2);
  EXPECT_EQ(image.overrideSprite, "Assets/artres/UI/tall.png") << "a failed load changes nothing";
  EXPECT_EQ(LogLines("LoadAsset Err Assets/artres/UI/missing.png"), 1);

  form.SetSprite(sprite, "Assets/artres/UI/tall.png",
                 [&](engine::SpriteRenderer*) { spriteGot = nullptr; });
  // Destroyed before a frame has run, so the load is still pending. A late callback would set
  // spriteGot to null; the pointer itself is stale from here on and is only compared, not
  // followed.
  engine::Scene::Destroy(sprite);
  m_driver->RunFrames(3);
  EXPECT_NE(spriteGot, nullptr) << "no call for a renderer destroyed before the picture came";

  form.SetImage(&image, "Assets/artres/UI/wide.png", countImage);
  engine::Scene::Destroy(image.gameObject());
  m_driver->RunFrames(3);
  EXPECT_EQ(imageCalls, 2) << "nor for an image whose object went";
}

// The authoring marks of a layout leave the instance as soon as it is made.
TEST_F(FormLayerTest, EditorMarksRemoveThemselves) {
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe"));
  m_driver->RunFrames(2);
  // The layout carries a root mark on the root and a member mark on the button, so empty lists
  // mean they were removed, not that they were absent from the start.
  engine::GameObject& root = *Form("Probe")->gameObject();
  EXPECT_TRUE(root.GetComponentsInChildren<game::UIMemberMark>(true).empty());
  EXPECT_TRUE(root.GetComponentsInChildren<game::UIRootMark>(true).empty());
  EXPECT_EQ(root.GetComponentsInChildren<engine::Button>(true).size(), 1u) << "the rest stays";
}

TEST_F(FormLayerTest, ButtonClickReachesTheScriptThroughPointerRouting) {
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe"));
  m_driver->RunSeconds(0.5);
  // The button fills the screen, so a point near the corner hits it at whatever resolution is set.
  // The half second before lets the script bind its listener.
  engine::UIInput::Click({10.0f, 10.0f});
  EXPECT_EQ(Calls().back(), "click");
}

// Group "Middle" has depth 1: the bottom form's base is 1100, the next one's 1200; when the
// bottom form closes the other moves down and every canvas of it shifts by -100.
TEST_F(FormLayerTest, DepthChangesShiftEveryCanvasByTheChangeOfBase) {
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe"));
  m_driver->RunFrames(1);
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe2"));
  m_driver->RunFrames(1);
  EXPECT_EQ(Orders(*Form("Probe")), (std::vector<int>{1100, 1105})) << "first: the full base";
  EXPECT_EQ(Orders(*Form("Probe2")), (std::vector<int>{1200, 1205}));
  // No frame runs between this close and the check, so the remaining form has to be shifted within
  // the call itself. The nested canvas keeps its distance of 5: 1205 - 100 = 1105.
  Ui().CloseUIForm(Form("Probe"));
  EXPECT_EQ(Orders(*Form("Probe2")), (std::vector<int>{1100, 1105}));
}

TEST_F(FormLayerTest, DepthFromBase1200To1300ShiftsBy100) {
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe"));
  m_driver->RunFrames(1);
  game::UGuiFormLua& form = *Form("Probe");
  // Clearing the flag makes the next depth change count as the form's first, which adds the full
  // base to the authored orders; the modulo below restores those, 1105 to 5.
  form.isDone_OnDepthChanged = false;
  for (auto* c : form.gameObject()->GetComponentsInChildren<engine::Canvas>(true))
    c->sortingOrder %= 100;  // back to the authored orders
  form.OnDepthChanged(1, 2);
  EXPECT_EQ(Orders(form), (std::vector<int>{1200, 1205}));
  // A later change adds only the difference of the bases, 1300 - 1200 = 100. Adding the full base
  // again would give 2500.
  form.OnDepthChanged(1, 3);
  EXPECT_EQ(Orders(form), (std::vector<int>{1300, 1305}));
  EXPECT_EQ(form.ruleDepth_Last, 1300);
}

TEST_F(FormLayerTest, ScriptErrorIsLoggedWithChunkAndLineAndTheGameGoesOn) {
  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Broken"));
  m_driver->RunSeconds(0.5);
  EXPECT_EQ(LogLines("Lua error: Assets/Res/LuaFiles/ui/Broken.lua:3:"), 1) << "logged once";
  ASSERT_NE(Form("Broken"), nullptr);
  EXPECT_TRUE(Form("Broken")->luaLoaded) << "the form goes on without the rest of its script";
  engine::UIInput::Click({10.0f, 10.0f});
  engine::UIInput::Click({10.0f, 10.0f});
  EXPECT_EQ(LogLines(": Assets/Res/LuaFiles/ui/Broken.lua:2: click broke"), 1)
      << "the same failure again is not logged again";

  ASSERT_TRUE(game::UIExtension::OpenUIForm(Ui(), "BrokenUpdate"));
  m_driver->RunSeconds(1.0);
  EXPECT_EQ(LogLines("(update): Assets/Res/LuaFiles/ui/BrokenUpdate.lua:5: update broke"), 1)
      << "a failing update stops";
  EXPECT_TRUE(game::UIExtension::OpenUIForm(Ui(), "Probe")) << "the game goes on";
  m_driver->RunSeconds(0.5);
  // Opened without user data, so init notes "nil". It is the first entry because the broken
  // scripts do not write to `calls`.
  EXPECT_EQ(Calls().front(), "init:nil");
}

// The fades move linearly to the target and end exactly on it; a duration of 0 sets it at once.
TEST_F(FormLayerTest, FadeToAlphaAndSmoothValue) {
  struct Case {
    float duration;
    float halfway;  // value after half the duration
  };
  engine::Scene& scene = m_app->Services().scene->PersistentScene();
  for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, 0.5f}}) {
    SCOPED_TRACE(c.duration);
    engine::GameObject* object = scene.CreateGameObject("Fading");
    auto* group = object->AddComponent<engine::CanvasGroup>();
    auto* slider = object->AddComponent<engine::Slider>();
    group->SetAlpha(0.0f);
    slider->SetValue(0.0f);
    engine::Routines& routines = *m_app->Services().routines;
    // Each routine runs up to its first wait inside Start, which is why a duration of 0 can be
    // checked before a frame has passed.
    routines.Start(this, game::UIExtension::FadeToAlpha(group, 1.0f, c.duration));
    routines.Start(this, game::UIExtension::SmoothValue(slider, 1.0f, c.duration));
    if (c.duration == 0.0f) {
      EXPECT_EQ(group->alpha(), 1.0f) << "at once";
      EXPECT_EQ(slider->value(), 1.0f);
    }
    m_driver->RunSeconds(c.duration / 2);
    // The tolerance leaves room for one frame: at 60 frames a second a fade of one second moves
    // about 0.017 per frame.
    EXPECT_NEAR(group->alpha(), c.halfway, 0.02f);
    EXPECT_NEAR(slider->value(), c.halfway, 0.02f);
    // Brings the total to one and a half durations, well past the end, so the values must now
    // equal the target exactly.
    m_driver->RunSeconds(c.duration);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(slider->value(), 1.0f);
    engine::Scene::Destroy(object);
  }
}

}  // namespace
