#include "game/guide/actions/PlayerGuideActionPointUi.h"

#include <string_view>
#include <vector>

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIManager.h"
#include "game/guide/GuideUiBeat.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// The hand: a palm with a finger pointing up at the widget, in the tutorial's yellow.
constexpr engine::Color kHandColor{1.0f, 0.83f, 0.3f, 1.0f};
constexpr engine::Vector2 kPalmSize{72.0f, 72.0f};
constexpr engine::Vector2 kFingerSize{26.0f, 58.0f};

// The last part of an asset path ("Assets/Res/UI/HelperUpgrades" -> "HelperUpgrades").
std::string_view FormName(const std::string& assetName) {
  const size_t slash = assetName.find_last_of('/');
  return slash == std::string::npos ? std::string_view(assetName)
                                    : std::string_view(assetName).substr(slash + 1);
}

engine::GameObject* FindByName(engine::GameObject& root, std::string_view name) {
  if (root.name() == name) return &root;
  for (int i = 0; i < root.childCount(); ++i)
    if (engine::GameObject* found = FindByName(*root.GetChild(i), name)) return found;
  return nullptr;
}

engine::Image& AddImage(engine::GameObject& object, const char* sprite) {
  auto* image = object.AddComponent<engine::Image>();
  image->sprite = sprite;
  image->color = kHandColor;
  image->raycastTarget = false;  // the press goes to the button under the hand
  return *image;
}

}  // namespace

PlayerGuideActionPointUi::~PlayerGuideActionPointUi() {
  DropHand();
}

void PlayerGuideActionPointUi::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("uiName", uiName);
  p.RequiredInput("widget", widget);
  p.Input("offset", offset);
}

void PlayerGuideActionPointUi::OnStart() {
  bPressed = false;
}

engine::bt::TaskStatus PlayerGuideActionPointUi::OnUpdate() {
  if (bPressed) return engine::bt::TaskStatus::Success;
  engine::GameObject* target = FindWidget();
  if (!target) {
    DropHand();  // the form closed or the widget hides: the hand comes back with it
    return engine::bt::TaskStatus::Running;
  }
  if (!m_hand.get() || m_hand->transform()->parent() != target->transform()) {
    DropHand();
    ShowHand(*target);
  }
  return engine::bt::TaskStatus::Running;
}

void PlayerGuideActionPointUi::OnEnd() {
  DropHand();
}

engine::GameObject* PlayerGuideActionPointUi::FindWidget() const {
  engine::UIManager* ui = GameEntry::Services().ui;
  if (!ui) return nullptr;
  static std::vector<engine::UIFormLogic*> forms;
  forms.clear();
  ui->GetAllLoadedUIForms(forms);
  for (engine::UIFormLogic* form : forms) {
    if (!form || FormName(form->UIFormAssetName()) != uiName.get()) continue;
    engine::GameObject* found = FindByName(*form->gameObject(), widget.get());
    if (found && found->activeInHierarchy()) return found;
  }
  return nullptr;
}

// The hand is a child of the widget, so it is laid out, drawn and closed with the form, above
// the widget; its bounce runs on the layout position (GuideUiBeat on a RectTransform).
void PlayerGuideActionPointUi::ShowHand(engine::GameObject& target) {
  engine::GameObject* hand = target.scene()->CreateGameObject(kHandName, target.transform());
  auto* rect = hand->AddComponent<engine::RectTransform>();
  rect->anchorMin = rect->anchorMax = engine::Vector2(0.5f, 0.5f);
  rect->pivot = engine::Vector2(0.5f, 1.0f);
  rect->sizeDelta = kPalmSize;
  rect->anchoredPosition = engine::Vector2(offset.get().x, offset.get().y);
  AddImage(*hand, "UI/guide_hand");
  engine::GameObject* finger = target.scene()->CreateGameObject("Finger", hand->transform());
  auto* fingerRect = finger->AddComponent<engine::RectTransform>();
  fingerRect->anchorMin = fingerRect->anchorMax = engine::Vector2(0.5f, 1.0f);
  fingerRect->pivot = engine::Vector2(0.5f, 0.0f);
  fingerRect->sizeDelta = kFingerSize;
  AddImage(*finger, "UI/guide_hand_finger");
  auto* beat = hand->AddComponent<GuideUiBeat>();
  beat->targetOffset = engine::Vector3(0.0f, 24.0f, 0.0f);  // taps up at the widget
  beat->toTargetTime = 0.35f;
  beat->toStartTime = 0.35f;
  m_hand = hand;

  if (auto* button = target.GetComponent<engine::Button>()) {
    m_button = button;
    m_listener = button->onClick.AddListener([this] { bPressed = true; });
  }
}

void PlayerGuideActionPointUi::DropHand() {
  if (engine::Button* button = m_button.get(); button && m_listener != 0)
    button->onClick.RemoveListener(m_listener);
  m_button = nullptr;
  m_listener = 0;
  if (engine::GameObject* hand = m_hand.get()) engine::Scene::Destroy(hand);
  m_hand = nullptr;
}

}  // namespace game
