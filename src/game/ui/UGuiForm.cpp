#include "game/ui/UGuiForm.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/framework/BytesAsset.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableComponent.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// Width and height from a PNG file's header; false for anything else.
bool PngSize(std::string_view bytes, float& width, float& height) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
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
  LocalizeStaticTexts();
}

void UGuiForm::LocalizeStaticTexts() {
  const DataTableComponent* tables = GameEntry::DataTable();
  const DTLocalization* texts = tables != nullptr ? tables->DTLocalization() : nullptr;
  if (texts == nullptr) return;
  for (const auto& ref : arrStaticLocalizationText) {
    engine::Text* label = ref.get();
    if (label == nullptr) continue;
    label->SetText(texts->GetString(localizationModuleType, TrimBlanks(label->text())));
  }
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) {
  engine::UIFormLogic::OnClose(isShutdown, userData);
  if (isShutdown) ReleaseLoads();
}

void UGuiForm::OnDestroy() {
  ReleaseLoads();
  engine::UIFormLogic::OnDestroy();
}

void UGuiForm::ReleaseLoads() {
  if (engine::ResourceManager* resources = GameEntry::Services().resource)
    for (engine::ResourceManager::LoadId id : m_loads) resources->CancelLoad(id);
  m_loads.clear();
  m_loaderCreated = false;
}

void UGuiForm::SetImage(engine::Image* image, const std::string& assetPath,
                        std::function<void(engine::Image*)> callback) {
  engine::ResourceManager* resources = GameEntry::Services().resource;
  if (resources == nullptr || !m_loaderCreated) {
    engine::Log::Error("LoadAsset Err {}, ex=>{}", assetPath, "the form has no loader");
    return;
  }
  engine::ObjectRef<engine::Image> target(image);
  engine::ObjectRef<UGuiForm> self(this);
  engine::LoadAssetCallbacks callbacks;
  callbacks.success = [target, self, assetPath, callback](
                          const std::string&, const engine::Asset* asset, float, void*) {
    engine::Image* live = target.get();
    if (live != nullptr) {
      if (const engine::BytesAsset* bytes = asset->AsBytes()) {
        float width = 0.0f;
        float height = 0.0f;
        if (PngSize(bytes->Text(), width, height))
          if (auto* rect = live->gameObject()->GetComponent<engine::RectTransform>())
            rect->sizeDelta = {width, height};
      }
      live->overrideSprite = assetPath;
      if (callback) callback(live);
    }
    if (engine::ResourceManager* r = GameEntry::Services().resource) r->UnloadAsset(asset);
  };
  callbacks.failure = [assetPath](const std::string&, const std::string& error, void*) {
    engine::Log::Error("LoadAsset Err {}, ex=>{}", assetPath, error);
  };
  const engine::ResourceManager::LoadId id = resources->LoadAsset(assetPath, std::move(callbacks));
  if (id != 0) m_loads.push_back(id);
}

}  // namespace game
