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
class Image;
class Text;
}  // namespace engine

namespace game {

// The base of the game's forms: on init the labels listed in arrStaticLocalizationText, whose
// text is a localisation key, get the text of localizationModuleType for the current language;
// images can be given a new picture from the art resources.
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

  // Re-localises the static texts (after a language change).
  void LocalizeStaticTexts();

 private:
  void ReleaseLoads();
  std::vector<engine::ResourceManager::LoadId> m_loads;
  bool m_loaderCreated = false;
};

}  // namespace game
