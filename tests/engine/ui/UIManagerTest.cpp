/*
 * Drives a UIManager through JSON layouts written to a temporary folder and checks the exact hooks
 * and events that come out. RecordingForm writes its lifecycle hooks into a log owned by the
 * fixture, while event handlers fill a second list, fired. Frame advances the manager, events,
 * tweens and scene in a fixed order, so a typical test asks for something, runs a Frame, then
 * compares the lists. FormStateTest starts from a form that is already open and checks the Show
 * and Hide animations, and the last test runs a state with no tween manager.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CloseUIFormCompleteEventArgs.h"
#include "engine/ui/OpenUIFormFailureEventArgs.h"
#include "engine/ui/OpenUIFormSuccessEventArgs.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UiComponents.h"
#include "support/TempDir.h"

namespace {

using engine::UIFormLogic;
using engine::UIManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A form logic that writes every hook it gets into a shared log, "<layout>:<hook>".
class RecordingForm : public UIFormLogic {
 public:
  // Static because the component registry creates the forms, so a test has no chance to hand each
  // one its log. The fixture points it at its own vector and must clear it before that vector
  // dies.
  static inline std::vector<std::string>* log = nullptr;

  void OnInit(const std::any& userData) override {
    UIFormLogic::OnInit(userData);
    Write("init");
  }
  void OnOpen(const std::any& userData) override {
    UIFormLogic::OnOpen(userData);
    // The pointer form of any_cast gives null instead of throwing when the data is not an int.
    // User data 7 logs "open 7"; an empty any or a string logs plain "open".
    const int* n = std::any_cast<int>(&userData);
    Write("open" + (n ? " " + std::to_string(*n) : std::string()));
  }
  void OnClose(bool isShutdown, const std::any& userData) override {
    UIFormLogic::OnClose(isShutdown, userData);
    Write(isShutdown ? "close(shutdown)" : "close");
  }
  void OnCover() override { Write("cover"); }
  void OnReveal() override { Write("reveal"); }
  void OnPause() override { Write("pause"); }
  void OnResume() override { Write("resume"); }
  void OnRefocus(const std::any&) override { Write("refocus"); }
  void OnUpdate(float, float) override { ++updates; }
  void OnDepthChanged(int groupDepth, int depthInGroup) override {
    Write("depth " + std::to_string(groupDepth) + "/" + std::to_string(depthInGroup));
  }

  // Counted rather than logged, so the exact hook lists in the tests do not depend on how many
  // frames were run.
  int updates = 0;

 private:
  void Write(const std::string& what) {
    if (log) log->push_back(name + ":" + what);
  }

 public:
  // Filled from the component's "name" field by the reader the fixture registers, so it is already
  // set when the first hook writes its log prefix.
  std::string name;
};

// One form layout: a canvas root carrying the recording logic, with a panel below it.
std::string Layout(const std::string& name) {
  // The name is spliced in twice: as the root object's name, which scene lookups use, and as the
  // RecordingForm's field, which prefixes its log entries.
  return R"({"objects": [{"name": ")" + name + R"(", "components": [
      {"type": "RectTransform"}, {"type": "Canvas"},
      {"type": "RecordingForm", "name": ")" +
         name + R"("}],
    "children": [{"name": "Panel", "components": [{"type": "RectTransform"},
                                                  {"type": "Image"}]}]}]})";
}

class UIManagerTest : public ::testing::Test {
 protected:
  // The component types, content root and layout files have to be in place before a test opens a
  // form, since opening resolves the asset under this root and builds the types it names.
  UIManagerTest() {
    RecordingForm::log = &log;
    engine::RegisterUiComponents(registry);
    registry.Register<RecordingForm>(
        "RecordingForm", [](RecordingForm& f, engine::FieldReader& r) { r.Read("name", f.name); });
    engine::Paths::SetContentRoot(content.path());
    std::filesystem::create_directories(content / "Res/UI");
    for (const char* name : {"UIMain", "UIShop", "UIMsg"}) Write(name, Layout(name));
    // NoLogic is a well-formed layout whose only component is a Canvas, so it fails for want of a
    // form logic. Broken fails earlier, on a component type nobody registered.
    Write("NoLogic", R"({"objects": [{"name": "NoLogic", "components": [{"type": "Canvas"}]}]})");
    Write("Broken", R"({"objects": [{"name": "Broken", "components": [{"type": "Nope"}]}]})");
    events.Subscribe(engine::OpenUIFormSuccessEventArgs::EventId, [this](void*, const auto& e) {
      const auto& s = static_cast<const engine::OpenUIFormSuccessEventArgs&>(e);
      fired.push_back("opened " + std::to_string(s.serialId) + " " + s.uiFormAssetName);
    });
    // The message goes to its own string, so fired can be compared exactly while the wording is
    // matched only by a substring.
    events.Subscribe(engine::OpenUIFormFailureEventArgs::EventId, [this](void*, const auto& e) {
      const auto& f = static_cast<const engine::OpenUIFormFailureEventArgs&>(e);
      fired.push_back("failed " + std::to_string(f.serialId));
      failure = f.errorMessage;
    });
    events.Subscribe(engine::CloseUIFormCompleteEventArgs::EventId, [this](void*, const auto& e) {
      const auto& c = static_cast<const engine::CloseUIFormCompleteEventArgs&>(e);
      fired.push_back("closed " + std::to_string(c.serialId));
    });
    // EXPECT and not ASSERT, because a fatal assertion contains a return statement that a
    // constructor does not allow.
    EXPECT_TRUE(ui.AddUIGroup("Middle", 1));
  }
  // Shutdown closes the open forms, and their hooks still write to the log, so it has to run
  // before the log pointer is cleared and while the content root is still set.
  ~UIManagerTest() override {
    ui.Shutdown();
    RecordingForm::log = nullptr;
    engine::Paths::Reset();
  }

  void Write(const std::string& name, const std::string& json) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read straight away.
    std::ofstream(content / ("Res/UI/" + name + ".json")) << json;
  }
  // One frame of the parts the forms use.
  void Frame(float dt = 1.0f / 60.0f) {
    // The manager goes first so that an open it completes can have its event delivered in this
    // same Frame. Destroyed objects are cleared last, after the forms and tweens have had their
    // turn.
    ui.Update(dt, dt);
    events.Update();
    tweens.Update(dt, dt);
    scene.ProcessDestroyed();
  }
  // The asset path carries an "Assets/" prefix and no extension: "Assets/Res/UI/UIMain" is the
  // file Res/UI/UIMain.json under the content root. The trailing 0 is the user data, which is why
  // these forms log "open 0".
  int Open(const std::string& name, bool pauseCovered = false, int priority = 0) {
    return ui.OpenUIForm("Assets/Res/UI/" + name, "Middle", priority, pauseCovered, 0);
  }
  // Gives null when the form is gone or is not a RecordingForm. Most tests dereference the result
  // directly, so use it only for a form known to be open.
  RecordingForm* Form(int serialId) const {
    return dynamic_cast<RecordingForm*>(ui.GetUIForm(serialId));
  }

  testsupport::TempDir content{"ui-forms"};
  std::vector<std::string> log;
  std::vector<std::string> fired;
  std::string failure;
  engine::ComponentRegistry registry;
  engine::EventPool events;
  engine::Scene scene{"ui"};
  engine::TweenManager tweens;
  // Declared last because it is built from the members above, and so it is also destroyed before
  // them. The log and fired lists likewise outlive the event pool whose handlers write to them.
  UIManager ui{events, scene, &tweens, registry};
};

// OpenUIForm hands back a serial id at once, but no hook runs until ui.Update. Meanwhile the
// request can be looked up as loading, by id or by asset path.
TEST_F(UIManagerTest, AnOpenIsLoadingUntilTheNextUpdate) {
  const int id = Open("UIMain");
  EXPECT_TRUE(ui.IsLoadingUIForm(id));
  EXPECT_TRUE(ui.IsLoadingUIForm("Assets/Res/UI/UIMain"));
  EXPECT_FALSE(ui.HasUIForm("Assets/Res/UI/UIMain"));
  EXPECT_TRUE(log.empty());

  Frame();
  EXPECT_FALSE(ui.IsLoadingUIForm("Assets/Res/UI/UIMain"));
  ASSERT_TRUE(ui.HasUIForm("Assets/Res/UI/UIMain"));
  EXPECT_EQ(ui.GetUIForm(id)->SerialId(), id);
  EXPECT_TRUE(ui.GetUIForm(id)->gameObject()->activeInHierarchy());
  // The depth hook comes after open. "1/1" reads as group depth 1, the value Middle was added
  // with, then place 1 within the group.
  EXPECT_THAT(log, ElementsAre("UIMain:init", "UIMain:open 0", "UIMain:depth 1/1"));
  EXPECT_THAT(fired, ElementsAre("opened " + std::to_string(id) + " Assets/Res/UI/UIMain"));
}

TEST_F(UIManagerTest, ASecondOpenMakesASecondInstanceWithItsOwnSerialId) {
  // Keeping a form single is the caller's check, on the loading / showing state by asset path.
  const int first = Open("UIMain");
  const int second = Open("UIMain");
  EXPECT_NE(first, second);
  EXPECT_TRUE(ui.IsLoadingUIForm(first) && ui.IsLoadingUIForm(second));
  Frame();
  ASSERT_TRUE(ui.HasUIForm(first) && ui.HasUIForm(second));
  EXPECT_NE(ui.GetUIForm(first), ui.GetUIForm(second));
  EXPECT_EQ(ui.LoadedUIFormCount(), 2);
  // Both opens complete in one Frame in the order asked, so the second lies on top and is the
  // group's current form.
  EXPECT_EQ(ui.GetUIGroup("Middle")->CurrentUIForm(), ui.GetUIForm(second));
}

// A failing open still returns a serial id, and the failure arrives later as an event carrying
// that id. The cases cover a missing file, a layout without logic, an unknown component, an
// unknown group and an empty path.
TEST_F(UIManagerTest, FailedOpensFireTheFailureEventAndOpenNothing) {
  const struct {
    std::string asset, group, error;
  } cases[] = {
      {"Assets/Res/UI/Missing", "Middle", "Missing"},
      {"Assets/Res/UI/NoLogic", "Middle", "no form logic"},
      {"Assets/Res/UI/Broken", "Middle", "Nope"},
      {"Assets/Res/UI/UIMain", "Top", "UI group 'Top' does not exist"},
      {"", "Middle", "empty"},
  };
  for (const auto& c : cases) {
    // Both are reset for each case, so the exact match below proves one failure event and no
    // success event for this open alone.
    fired.clear();
    failure.clear();
    const int id = ui.OpenUIForm(c.asset, c.group, 0, false, {});
    Frame();
    EXPECT_THAT(fired, ElementsAre("failed " + std::to_string(id))) << c.asset;
    EXPECT_THAT(failure, HasSubstr(c.error)) << c.asset;
    EXPECT_FALSE(ui.IsLoadingUIForm(id));
    EXPECT_FALSE(ui.HasUIForm(id));
  }
  EXPECT_EQ(ui.LoadedUIFormCount(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(UIManagerTest, DepthsFollowTheStackAndTheGroupDepth) {
  const int main = Open("UIMain");
  Frame();
  const int shop = Open("UIShop");
  Frame();
  const int msg = Open("UIMsg");
  Frame();
  // At this point main, shop and msg hold depths 1, 2 and 3. Clearing the log leaves only what the
  // next two calls cause.
  log.clear();

  ui.CloseUIForm(main);                  // the two above move down by one
  ui.GetUIGroup("Middle")->SetDepth(2);  // both hear of the new group depth
  // Closing main takes msg from 3 to 2 and shop from 2 to 1, and the form on top hears first. The
  // new group depth then changes just the first number, from 1 to 2.
  EXPECT_THAT(log, ElementsAre("UIMain:close", "UIMsg:depth 1/2", "UIShop:depth 1/1",
                               "UIMsg:depth 2/2", "UIShop:depth 2/1"));
  EXPECT_TRUE(Form(shop)->IsCovered());  // still under the message
  EXPECT_EQ(Form(shop)->DepthInUIGroup(), 1);
  EXPECT_EQ(Form(msg)->DepthInUIGroup(), 2);
  EXPECT_FALSE(ui.HasUIForm(main));
}

TEST_F(UIManagerTest, APauseCoveredFormPausesTheFormsBelowUntilItCloses) {
  const int main = Open("UIMain");
  Frame();
  const int shop = Open("UIShop", /*pauseCovered=*/true);
  Frame();
  EXPECT_TRUE(Form(main)->IsCovered() && Form(main)->IsPaused());
  // Taken after the Frame that opened the shop, so it is a fixed base whether or not main was
  // still updated during that Frame.
  const int updatesWhilePaused = Form(main)->updates;
  Frame();
  Frame();
  EXPECT_EQ(Form(main)->updates, updatesWhilePaused);
  // One update in the opening Frame plus one in each of the two Frames after it makes 3.
  EXPECT_EQ(Form(shop)->updates, 3);  // from the frame it opened in

  const int msg = Open("UIMsg");  // above the pausing form: covers it, pauses nothing more
  Frame();
  EXPECT_TRUE(Form(shop)->IsCovered());
  EXPECT_FALSE(Form(shop)->IsPaused());
  log.clear();
  ui.CloseUIForm(msg);
  ui.CloseUIForm(shop);
  // Closing the message only reveals the shop, which was covered but never paused. Closing the
  // shop ends main's pause as well, and main hears resume before reveal.
  EXPECT_THAT(log, ElementsAre("UIMsg:close", "UIShop:reveal", "UIShop:close", "UIMain:resume",
                               "UIMain:reveal"));
  Frame();
  EXPECT_EQ(Form(main)->updates, updatesWhilePaused + 1);
}

TEST_F(UIManagerTest, AClosedFormIsCachedAndReopenedWithoutASecondInit) {
  const int first = Open("UIShop");
  Frame();
  // Kept to compare identity later: a reopened form must be this very object, not a fresh copy of
  // the layout.
  engine::GameObject* object = ui.GetUIForm(first)->gameObject();
  ui.CloseUIForm(first, std::string("bye"));
  EXPECT_FALSE(object->activeInHierarchy());
  EXPECT_EQ(ui.CachedInstanceCount(), 1);
  log.clear();

  // The value 7 differs from the 0 of the first open, so the log shows that a cached form receives
  // the new user data although its init hook is skipped.
  const int again = ui.OpenUIForm("Assets/Res/UI/UIShop", "Middle", 0, false, 7);
  EXPECT_NE(again, first);
  Frame();
  ASSERT_TRUE(ui.HasUIForm(again));
  EXPECT_EQ(ui.GetUIForm(again)->gameObject(), object);
  EXPECT_TRUE(object->activeInHierarchy());
  EXPECT_EQ(ui.CachedInstanceCount(), 0);
  EXPECT_THAT(log, ElementsAre("UIShop:open 7", "UIShop:depth 1/1"));
  EXPECT_THAT(fired, ElementsAre("opened " + std::to_string(first) + " Assets/Res/UI/UIShop",
                                 "closed " + std::to_string(first),
                                 "opened " + std::to_string(again) + " Assets/Res/UI/UIShop"));
}

TEST_F(UIManagerTest, TheCacheKeepsAtMostItsCapacity) {
  ui.SetInstanceCapacity(1);
  const int main = Open("UIMain");
  const int shop = Open("UIShop");
  Frame();
  // An ObjectRef and not a raw pointer, because this object is about to be destroyed and the
  // reference then reads as null.
  engine::ObjectRef<engine::GameObject> mainObject = ui.GetUIForm(main)->gameObject();
  ui.CloseUIForm(main);
  // With room for one instance, main is cached first and shop second, so the older one gives way.
  // The Frame that follows lets the scene finish destroying it.
  ui.CloseUIForm(shop);  // pushes the main form out
  Frame();
  EXPECT_EQ(ui.CachedInstanceCount(), 1);
  EXPECT_EQ(mainObject.get(), nullptr);
  log.clear();
  Open("UIMain");
  Frame();
  EXPECT_THAT(log, ElementsAre("UIMain:init", "UIMain:open 0", "UIMain:depth 1/1"));
}

// Preloading returns its result directly instead of waiting for an update or firing an event. The
// instance sits in the cache, so HasUIForm does not count it as open.
TEST_F(UIManagerTest, APreloadedFormIsBuiltInactiveAndInitialisedByItsFirstOpen) {
  std::string error;
  ASSERT_TRUE(ui.PreloadUIForm("Assets/Res/UI/UIShop", error)) << error;
  ASSERT_TRUE(ui.PreloadUIForm("Assets/Res/UI/UIShop", error)) << "a second preload is a no-op";
  EXPECT_EQ(ui.CachedInstanceCount(), 1);
  EXPECT_FALSE(ui.HasUIForm("Assets/Res/UI/UIShop"));
  Frame();
  EXPECT_TRUE(log.empty()) << "no hook before the first open";
  EXPECT_TRUE(fired.empty());
  // Found by its path in the scene, which fixes where cached forms are parented and that the built
  // object is named after the layout with "(Clone)" added.
  engine::GameObject* built = scene.Find("UI Form Instances/UI Form Cache/UIShop(Clone)");
  ASSERT_NE(built, nullptr);
  EXPECT_FALSE(built->activeInHierarchy());

  const int shop = ui.OpenUIForm("Assets/Res/UI/UIShop", "Middle", 0, false, 5);
  Frame();
  ASSERT_TRUE(ui.HasUIForm(shop));
  EXPECT_EQ(ui.GetUIForm(shop)->gameObject(), built);
  EXPECT_TRUE(built->activeInHierarchy());
  EXPECT_EQ(ui.CachedInstanceCount(), 0);
  // The first open's user data reaches OnInit, as for a form built on open.
  EXPECT_THAT(log, ElementsAre("UIShop:init", "UIShop:open 5", "UIShop:depth 1/1"));
  EXPECT_THAT(fired, ElementsAre("opened " + std::to_string(shop) + " Assets/Res/UI/UIShop"));
}

TEST_F(UIManagerTest, APreloadThatCannotBuildSaysWhyAndCachesNothing) {
  struct Case {
    const char* asset;
    const char* why;
  };
  const Case cases[] = {{"Assets/Res/UI/Missing", "Missing"},
                        {"Assets/Res/UI/NoLogic", "no form logic"},
                        {"", "empty"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ui.PreloadUIForm(c.asset, error)) << c.asset;
    EXPECT_THAT(error, HasSubstr(c.why)) << c.asset;
  }
  EXPECT_EQ(ui.CachedInstanceCount(), 0);
  Frame();
  // NoLogic is the case whose layout parses, so it is the one that could leave a half-accepted
  // instance under the cache.
  EXPECT_EQ(scene.Find("UI Form Instances/UI Form Cache/NoLogic(Clone)"), nullptr);
}

// An open dropped before its update fires neither success, failure nor close, so code waiting for
// an answer to that serial id gets none.
TEST_F(UIManagerTest, ClosingALoadingFormCancelsItQuietly) {
  const int id = Open("UIMain");
  ui.CloseUIForm(id);
  EXPECT_FALSE(ui.IsLoadingUIForm(id));
  Frame();
  EXPECT_FALSE(ui.HasUIForm(id));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(fired.empty());
}

// The higher number goes first: the shop, with 5, completes before main, with 0, although it was
// asked for later. That puts main on top, and the shop is covered within the same Frame.
TEST_F(UIManagerTest, OpensOfOneFrameCompleteByPriority) {
  Open("UIMain", false, 0);
  Open("UIShop", false, 5);
  Frame();
  // The bottom form keeps depth 1; the one opened over it takes 2.
  EXPECT_THAT(log, ElementsAre("UIShop:init", "UIShop:open 0", "UIShop:depth 1/1", "UIMain:init",
                               "UIMain:open 0", "UIMain:depth 1/2", "UIShop:cover"));
}

TEST_F(UIManagerTest, OpensOfEqualPriorityCompleteInTheOrderAsked) {
  Open("UIMsg", false, 0);
  Open("UIShop", false, 5);
  Open("UIMain", false, 0);
  Frame();
  std::vector<std::string> inits;
  // Keeps entries ending in ":init", which is 5 characters. The size check comes first because
  // size() is unsigned and subtracting 5 from a shorter length would wrap.
  for (const std::string& entry : log)
    if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ":init") == 0)
      inits.push_back(entry);
  EXPECT_THAT(inits, ElementsAre("UIShop:init", "UIMsg:init", "UIMain:init"));
}

TEST_F(UIManagerTest, RefocusBringsAFormToTheTop) {
  const int main = Open("UIMain");
  const int shop = Open("UIShop");
  Frame();
  log.clear();
  ui.RefocusUIForm(ui.GetUIForm(main));
  EXPECT_EQ(ui.GetUIGroup("Middle")->CurrentUIForm(), ui.GetUIForm(main));
  // Main moves from depth 1 to 2 and the shop from 2 to 1. The refocus hook comes first, then the
  // changes are told from the new top form down.
  EXPECT_THAT(log, ElementsAre("UIMain:refocus", "UIMain:depth 1/2", "UIMain:reveal",
                               "UIShop:depth 1/1", "UIShop:cover"));
  (void)shop;
}

// Destroying the object behind the manager's back must have the effect of a close on the rest of
// the stack: the count drops and main is no longer covered.
TEST_F(UIManagerTest, AFormDestroyedElsewhereLeavesTheManager) {
  const int main = Open("UIMain");
  const int shop = Open("UIShop");
  Frame();
  engine::Scene::Destroy(ui.GetUIForm(shop)->gameObject());
  Frame();
  EXPECT_FALSE(ui.HasUIForm(shop));
  EXPECT_EQ(ui.LoadedUIFormCount(), 1);
  EXPECT_FALSE(Form(main)->IsCovered());
  ui.CloseUIForm(shop);  // logged, harmless
}

// The fixture has already added Middle, so adding it again is refused, as is an empty name. The
// final count of 2 shows the refused calls left no group behind.
TEST_F(UIManagerTest, GroupsAreNamedOnce) {
  EXPECT_TRUE(ui.HasUIGroup("Middle"));
  EXPECT_FALSE(ui.HasUIGroup("Top"));
  EXPECT_FALSE(ui.AddUIGroup("Middle", 3));
  EXPECT_FALSE(ui.AddUIGroup("", 3));
  EXPECT_TRUE(ui.AddUIGroup("Top", 3));
  EXPECT_EQ(ui.GetUIGroup("Top")->Depth(), 3);
  EXPECT_EQ(ui.UIGroupCount(), 2);
}

// The fixture's destructor calls Shutdown again after this test, so a second call on an emptied
// manager has to be harmless.
TEST_F(UIManagerTest, ShutdownClosesEveryFormAsShutdown) {
  Open("UIMain");
  Frame();
  log.clear();
  ui.Shutdown();
  EXPECT_THAT(log, ElementsAre("UIMain:close(shutdown)"));
  EXPECT_EQ(ui.LoadedUIFormCount(), 0);
}

// ---- Show and Hide -------------------------------------------------------------------------

class FormStateTest : public UIManagerTest {
 protected:
  // The base constructor has already written the layouts and added the group, so a form can be
  // opened here. Each test then begins with the shop open and no state played yet.
  FormStateTest() {
    id = Open("UIShop");
    Frame();
    form = ui.GetUIForm(id);
  }
  // The layout declares no CanvasGroup, so the one read here was added at run time.
  float Alpha() const { return form->GetComponent<engine::CanvasGroup>()->alpha(); }
  float Scale() const { return form->transform()->localScale().x; }

  int id = 0;
  // Still read after a close in some tests, which works because a closed form stays alive in the
  // cache.
  UIFormLogic* form = nullptr;
};

TEST_F(FormStateTest, ShowFadesAndGrowsInThenCallsItsCompletionOnce) {
  int completions = 0;
  ASSERT_TRUE(form->PlayState("Show", [&] { ++completions; }));
  // The starting pose is applied inside PlayState itself, before any Frame, so the form is not
  // drawn once at full alpha first.
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  EXPECT_FLOAT_EQ(Scale(), UIFormLogic::kHiddenScale);
  Frame(0.1f);
  EXPECT_GT(Alpha(), 0.0f);
  EXPECT_LT(Alpha(), 1.0f);
  EXPECT_EQ(completions, 0);
  // Show must still be running after 0.1 seconds and be finished after 0.3, so a change to its
  // length has to stay between these.
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(form->IsPlayingState());
}

TEST_F(FormStateTest, HideThenCloseLeavesARestoredCachedForm) {
  ASSERT_TRUE(form->PlayState("Hide", [&] { form->Close(); }));
  Frame(UIFormLogic::kHideSeconds / 2);
  EXPECT_TRUE(ui.HasUIForm(id));
  // Half the length and then a full one makes 1.5 times kHideSeconds, well past the end. The
  // completion then closes the form from within the Frame.
  Frame(UIFormLogic::kHideSeconds);
  EXPECT_FALSE(ui.HasUIForm(id));
  // Cached at full alpha and its own scale, ready for the next Show.
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(FormStateTest, ClosingDuringAStateDropsItsCompletion) {
  int completions = 0;
  form->PlayState("Show", [&] { ++completions; });
  Frame(0.05f);
  ui.CloseUIForm(id);
  // Ten steps of 0.1 make a full second, ample time for a completion left behind to show itself.
  // The alpha of 1 shows that closing also restored the half-faded form.
  for (int i = 0; i < 10; ++i) Frame(0.1f);
  EXPECT_EQ(completions, 0);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(FormStateTest, ANewStateReplacesAPlayingOne) {
  int shown = 0;
  int hidden = 0;
  form->PlayState("Show", [&] { ++shown; });
  Frame(0.05f);
  form->PlayState("Hide", [&] { ++hidden; });
  // Only the Hide completion runs. Nothing closes the form here, so it stays at alpha 0, unlike
  // the cached form in the Hide-then-close test.
  for (int i = 0; i < 5; ++i) Frame(0.1f);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(FormStateTest, AnUnknownStateIsRefused) {
  bool called = false;
  EXPECT_FALSE(form->PlayState("Spin", [&] { called = true; }));
  Frame(1.0f);
  EXPECT_FALSE(called);
}

// Uses its own setup because the fixture always passes a tween manager. With null there is nothing
// to animate over time, so a state jumps to its end.
TEST(FormStateWithoutTweensTest, StatesCompleteAtOnce) {
  testsupport::TempDir content{"ui-forms"};
  engine::Paths::SetContentRoot(content.path());
  std::ofstream(content / "Form.json")
      << R"({"objects": [{"name": "F", "components": [{"type": "UIFormLogic"}]}]})";
  engine::ComponentRegistry registry;
  engine::RegisterUiComponents(registry);
  engine::EventPool events;
  engine::Scene scene;
  UIManager ui(events, scene, nullptr, registry);
  ui.AddUIGroup("Middle");
  const int id = ui.OpenUIForm("Form", "Middle");
  // Enough to complete the open, since this test reads no events and has no tweens to advance.
  ui.Update(0.0f, 0.0f);
  ASSERT_TRUE(ui.HasUIForm(id));
  int completions = 0;
  ui.GetUIForm(id)->PlayState("Hide", [&] { ++completions; });
  // Checked with no update in between: the completion has run before PlayState returns, so callers
  // must be ready for it to fire inside the call.
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(ui.GetUIForm(id)->GetComponent<engine::CanvasGroup>()->alpha(), 0.0f);
  ui.Shutdown();
  engine::Paths::Reset();
}

}  // namespace
