#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/framework/ResourceManager.h"
#include "engine/scene/ObjectRef.h"
#include "engine/ui/UIFormLogic.h"

namespace engine {
class Asset;
class Image;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace game {

// The base of the game's forms: on init the labels listed in arrStaticLocalizationText, whose
// text is a localisation key, get the text of localizationModuleType for the current language,
// and get it again whenever the language changes; images can be given a new picture from the
// art resources.
//
// Layout fields (all optional):
//   "localizationModuleType": "UiMain", "arrStaticLocalizationText": [{"ref": "title"}, ...]
class UGuiForm : public engine::UIFormLogic {
 public:
  ConfigPB::LocalizationModuleType localizationModuleType = ConfigPB::Global;
  std::vector<engine::ObjectRef<engine::Text>> arrStaticLocalizationText;

  void OnInit(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnDestroy() override;

  // Loads `assetPath` from the art resources; when it arrives and the image still exists, the
  // image shows it as its override sprite, sized to the picture (PNG files give their size),
  // and `callback` gets the image. A failed load logs "LoadAsset Err {0}, ex=>{1}" and leaves
  // the image as it was.
  void SetImage(engine::Image* image, const std::string& assetPath,
                std::function<void(engine::Image*)> callback = {});

  // The same for a sprite renderer: the whole picture, pinned at its centre, becomes the
  // renderer's sprite (its size from PNG files; 0 by 0 for other files), and `callback` gets the
  // renderer.
  void SetSprite(engine::SpriteRenderer* renderer, const std::string& assetPath,
                 std::function<void(engine::SpriteRenderer*)> callback = {});

  // Sets the static texts from their keys for the current language.
  void LocalizeStaticTexts();

 private:
  std::vector<std::string> m_staticKeys;  // each static label's key, as authored
  uint64_t m_languageHandler = 0;
  void ReleaseLoads();
  // Loads an art asset through the form's loader; `arrived` runs with it on success (the asset
  // is handed back right after), a failure is logged.
  void LoadArt(const std::string& assetPath, std::function<void(const engine::Asset*)> arrived);
  std::vector<engine::ResourceManager::LoadId> m_loads;
  bool m_loaderCreated = false;
};

}  // namespace game
