#pragma once

// The game's real form layer for tests that run no launch: the UI groups, the shipped form
// table read from the content root, the script host with the form bindings. It records every
// form that opened (its name and user data) and, unless `keepOpen`, closes it right away, as a
// player who dismisses every pop-up at once. Header-only: include it in game test folders.

#include <any>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/core/Paths.h"
#include "engine/framework/EventPool.h"
#include "engine/ui/OpenUIFormSuccessEventArgs.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/DataTableComponent.h"
#include "game/datatable/UIFormCfgAsset.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/GameForms.h"
#include "game/ui/UIFormComponents.h"

namespace testsupport {

class FormLayer {
 public:
  explicit FormLayer(engine::Application& app, bool keepOpen = false)
      : keepOpen(keepOpen), m_app(app) {
    game::RegisterUIFormComponents();
    m_tables =
        std::make_unique<game::DataTableComponent>(*app.Services().resource, *app.Services().event);
    std::ifstream in(engine::Paths::ResolveAsset("Assets/Setting/UIFormCfg.json"));
    std::string error;
    auto forms = game::UIFormCfgAsset::FromJson(nlohmann::json::parse(in), "UIFormCfg", &error);
    if (forms) m_tables->UseUIFormCfgAsset(std::make_unique<game::UIFormCfgAsset>(*forms));
    if (game::GameEntry::DataTable() == nullptr) {
      game::GameEntry::SetDataTable(m_tables.get());
      m_ownTables = true;
    }
    if (game::GameEntry::Lua() == nullptr) {
      m_lua = std::make_unique<game::LuaComponent>();
      game::GameEntry::SetLua(m_lua.get());
    }
    game::GameForms::Install(*app.Services().ui, game::GameEntry::Lua());
    m_handler = app.Services().event->Subscribe(
        engine::OpenUIFormSuccessEventArgs::EventId,
        [this](void*, const engine::GameEventArgs& e) { OnOpened(e); });
  }

  ~FormLayer() {
    m_app.Services().event->Unsubscribe(engine::OpenUIFormSuccessEventArgs::EventId, m_handler);
    game::GameForms::Uninstall(m_app.Services().ui);
    if (m_lua) game::GameEntry::SetLua(nullptr);
    if (m_ownTables) game::GameEntry::SetDataTable(nullptr);
  }
  FormLayer(const FormLayer&) = delete;
  FormLayer& operator=(const FormLayer&) = delete;

  // Forms opened while this is set stay open.
  bool keepOpen;
  std::vector<std::string> opened;
  std::vector<std::any> userData;

 private:
  void OnOpened(const engine::GameEventArgs& event) {
    const auto& e = static_cast<const engine::OpenUIFormSuccessEventArgs&>(event);
    const std::string& asset = e.uiFormAssetName;
    opened.push_back(asset.substr(asset.find_last_of('/') + 1));
    userData.push_back(e.userData);
    if (!keepOpen)
      if (engine::UIFormLogic* form = e.uiForm.get()) form->Close();
  }

  engine::Application& m_app;
  bool m_ownTables = false;
  std::unique_ptr<game::DataTableComponent> m_tables;
  std::unique_ptr<game::LuaComponent> m_lua;
  engine::EventPool::HandlerId m_handler = 0;
};

}  // namespace testsupport
