/*
 * Gives forms translated labels and art that loads in the background. OnInit saves each static
 * label's starting text as its localization key, then translates the labels now and again on each
 * language change. SetImage and SetSprite share LoadArt, which records load ids so that
 * ReleaseLoads can cancel them on shutdown or destruction. Since art arrives later, the callbacks
 * check that their target still exists before touching it.
 */
#include "game/ui/UGuiForm.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/EventPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/datatable/CurrLanguageRefreshEvent.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableComponent.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Returns a view into the argument, so the caller's text must outlive the result.
std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads four bytes, highest first, so 00 00 01 00 gives 256; the caller must ensure that at + 3 is
// in range. The uint8_t cast stops a signed char of 0x80 or above from spreading its sign into the
// higher bytes.
uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// Width and height from a PNG file's header; false for anything else.
bool PngSize(std::string_view bytes, float& width, float& height) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  // A PNG begins with 8 signature bytes, a 4-byte chunk length and the name IHDR at 12; width at
  // 16 and height at 20 follow, hence the minimum of 24 bytes.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR")
    return false;
  width = static_cast<float>(BigEndian32(bytes, 16));
  height = static_cast<float>(BigEndian32(bytes, 20));
  return true;
}

}  // namespace

void UGuiForm::OnInit(const std::any& userData) {
  engine::UIFormLogic::OnInit(userData);
  m_loaderCreated = true;
  m_staticKeys.clear();
  // Must run before LocalizeStaticTexts, which overwrites the labels that hold the keys. A null
  // label adds an empty key, so index i means the same label in both lists.
  for (const auto& ref : arrStaticLocalizationText)
    m_staticKeys.emplace_back(ref ? TrimBlanks(ref->text()) : std::string_view());
  LocalizeStaticTexts();
  // A handler id of 0 means not subscribed, so a repeated OnInit does not subscribe twice.
  if (engine::EventPool* events = GameEntry::Services().event; events && m_languageHandler == 0)
    m_languageHandler = events->Subscribe(
        CurrLanguageRefreshEvent::EventId,
        [self = engine::ObjectRef<UGuiForm>(this)](void*, const engine::GameEventArgs&) {
          if (UGuiForm* form = self.get()) form->LocalizeStaticTexts();
        });
}

void UGuiForm::LocalizeStaticTexts() {
  const DataTableComponent* tables = GameEntry::DataTable();
  const DTLocalization* texts = tables != nullptr ? tables->DTLocalization() : nullptr;
  // Without the table the labels keep their present text, and a later language event tries again.
  if (texts == nullptr) return;
  for (size_t i = 0; i < arrStaticLocalizationText.size() && i < m_staticKeys.size(); ++i) {
    engine::Text* label = arrStaticLocalizationText[i].get();
    if (label != nullptr) label->SetText(texts->GetString(localizationModuleType, m_staticKeys[i]));
  }
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) {
  engine::UIFormLogic::OnClose(isShutdown, userData);
  // An ordinary close leaves loads running; only a shutdown cancels them here.
  if (isShutdown) ReleaseLoads();
}

void UGuiForm::OnDestroy() {
  if (engine::EventPool* events = GameEntry::Services().event; events && m_languageHandler != 0)
    events->Unsubscribe(CurrLanguageRefreshEvent::EventId, m_languageHandler);
  m_languageHandler = 0;
  ReleaseLoads();
  engine::UIFormLogic::OnDestroy();
}

void UGuiForm::ReleaseLoads() {
  if (engine::ResourceManager* resources = GameEntry::Services().resource)
    for (engine::ResourceManager::LoadId id : m_loads) resources->CancelLoad(id);
  m_loads.clear();
  // From here LoadArt refuses requests with an error until OnInit runs again.
  m_loaderCreated = false;
}

namespace {

// The picture's size from a loaded asset: PNG files give theirs; false for anything else.
bool PictureSize(const engine::Asset* asset, float& width, float& height) {
  // The asset itself must not be null; one that is not a bytes asset simply has no known size.
  const engine::BytesAsset* bytes = asset->AsBytes();
  return bytes != nullptr && PngSize(bytes->Text(), width, height);
}

}  // namespace

void UGuiForm::LoadArt(const std::string& assetPath,
                       std::function<void(const engine::Asset*)> arrived) {
  engine::ResourceManager* resources = GameEntry::Services().resource;
  if (resources == nullptr || !m_loaderCreated) {
    engine::Log::Error("LoadAsset Err {}, ex=>{}", assetPath, "the form has no loader");
    return;
  }
  engine::LoadAssetCallbacks callbacks;
  callbacks.success = [arrived = std::move(arrived)](const std::string&, const engine::Asset* asset,
                                                     float, void*) {
    // The asset is unloaded right after this call, so `arrived` must take what it needs and not
    // keep the pointer.
    arrived(asset);
    if (engine::ResourceManager* r = GameEntry::Services().resource) r->UnloadAsset(asset);
  };
  callbacks.failure = [assetPath](const std::string&, const std::string& error, void*) {
    engine::Log::Error("LoadAsset Err {}, ex=>{}", assetPath, error);
  };
  const engine::ResourceManager::LoadId id = resources->LoadAsset(assetPath, std::move(callbacks));
  // An id of 0 stands for no load to cancel, so it is not recorded.
  if (id != 0) m_loads.push_back(id);
}

void UGuiForm::SetImage(engine::Image* image, const std::string& assetPath,
                        std::function<void(engine::Image*)> callback) {
  engine::ObjectRef<engine::Image> target(image);
  LoadArt(assetPath, [target, assetPath, callback](const engine::Asset* asset) {
    engine::Image* live = target.get();
    // The image may have gone while the load ran; then nothing is changed and the callback is not
    // called.
    if (live == nullptr || live->IsDestroyed()) return;
    float width = 0.0f;
    float height = 0.0f;
    // When the size cannot be read, the rect keeps the size it had.
    if (PictureSize(asset, width, height))
      if (auto* rect = live->gameObject()->GetComponent<engine::RectTransform>())
        rect->sizeDelta = {width, height};
    // A new override keeps the pin of the one it replaces; the first one is centred.
    if (live->overrideSprite.empty()) live->overrideSpritePivot = {0.5f, 0.5f};
    // Assigned after the empty test above, which has to see the previous override.
    live->overrideSprite = assetPath;
    if (callback) callback(live);
  });
}

void UGuiForm::SetSprite(engine::SpriteRenderer* renderer, const std::string& assetPath,
                         std::function<void(engine::SpriteRenderer*)> callback) {
  engine::ObjectRef<engine::SpriteRenderer> target(renderer);
  LoadArt(assetPath, [target, assetPath, callback](const engine::Asset* asset) {
    engine::SpriteRenderer* live = target.get();
    if (live == nullptr || live->IsDestroyed()) return;
    float width = 0.0f;
    float height = 0.0f;
    // Unlike SetImage, an unreadable size resets the renderer's size to zero instead of keeping
    // the old one.
    live->size = PictureSize(asset, width, height) ? engine::Vector2{width, height}
                                                   : engine::Vector2{0.0f, 0.0f};
    live->pivot = {0.5f, 0.5f};
    live->sprite = assetPath;
    if (callback) callback(live);
  });
}

}  // namespace game
