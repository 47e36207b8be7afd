/*
 * Connects UI component types to layout data. Each reader fills one type from named fields, and
 * RegisterUIFormComponents pairs the readers with the type names used in layouts. ReadUGuiFormLua
 * starts with ReadUGuiForm, so scripted forms accept the base fields too, while ReadMember and
 * ReadMemberInfo read single list elements. Optional reads leave a field's default in place when
 * the layout does not give it.
 */
#include "game/ui/UIFormComponents.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "game/ui/ButtonLogEvent.h"
#include "game/ui/GameHireEvent.h"
#include "game/ui/HelperUpgrades.h"
#include "game/ui/JoyStickPointer.h"
#include "game/ui/Minimap.h"
#include "game/ui/MinimapCamera.h"
#include "game/ui/UGuiFormLua.h"
#include "game/ui/UIMemberMark.h"
#include "game/ui/UIRootMark.h"

namespace game {
namespace {

void ReadUGuiForm(UGuiForm& form, engine::FieldReader& r) {
  if (r.Has("localizationModuleType")) {
    std::string name;
    ConfigPB::LocalizationModuleType type = ConfigPB::Global;
    // Parsing is tried only if the read succeeded, so a bad field is not reported twice. Names
    // must match the enum exactly: "UiMain" is accepted, while "uimain" is reported and the type
    // stays Global.
    if (r.Read("localizationModuleType", name) &&
        !ConfigPB::LocalizationModuleType_Parse(name, &type))
      r.Fail("localizationModuleType", "unknown localisation module '" + name + "'");
    form.localizationModuleType = type;
  }
  r.RefOptional("arrStaticLocalizationText", form.arrStaticLocalizationText);
}

void ReadMember(engine::FieldReader& r, UIMemberToObj& m) {
  // The key is spelled this way in the layout data as well, so correcting it here alone would
  // break layouts that use it.
  r.Read("uiNmae", m.uiNmae);
  r.Ref("uiObj", m.uiObj);
  r.ReadOptional("uiType", m.uiType);
}

void ReadUGuiFormLua(UGuiFormLua& form, engine::FieldReader& r) {
  ReadUGuiForm(form, r);
  r.Read("luaPath", form.luaPath);
  if (r.Has("arrUiMemberToObj")) r.ReadList("arrUiMemberToObj", form.arrUiMemberToObj, ReadMember);
  // Returns early for a form without groups, so a field read added below this line would be
  // skipped for such forms.
  if (!r.Has("arrCombiMemberToObj")) return;
  r.ReadList("arrCombiMemberToObj", form.arrCombiMemberToObj,
             [](engine::FieldReader& g, UICombiMemberToObj& group) {
               g.Read("combiName", group.combiName);
               // Group members use the same element reader as single members, so both take the
               // same fields.
               g.ReadList("arrMember", group.arrMember, ReadMember);
             });
}

void ReadHelperUpgrades(HelperUpgrades& h, engine::FieldReader& r) {
  r.RefOptional("LevelPoint0", h.LevelPoint0);
  r.RefOptional("LevelPoint1", h.LevelPoint1);
  r.RefOptional("LevelPoint2", h.LevelPoint2);
  r.RefOptional("MaxLevelIcon", h.MaxLevelIcon);
  r.RefOptional("textGoldUp", h.textGoldUp);
  r.RefOptional("btnGoldUp", h.btnGoldUp);
  r.RefOptional("btnFreeUp", h.btnFreeUp);
  r.RefOptional("imgFreeUp", h.imgFreeUp);
  r.RefOptional("blackZheZhao0", h.blackZheZhao0);
  r.RefOptional("blackZheZhao1", h.blackZheZhao1);
  r.RefOptional("blackZheZhao2", h.blackZheZhao2);
}

// Unlike ReadMember, both fields are optional here, so a mark may be only partly filled in.
void ReadMemberInfo(engine::FieldReader& r, UIMemberMark::MemberInfo& info) {
  r.RefOptional("memberObj", info.memberObj);
  r.ReadOptional("memberName", info.memberName);
}

// The first registration of a name wins, which makes repeated calls harmless. T has to be written
// out by the caller, because it cannot be deduced from a lambda. Without `read`, the type takes no
// fields from the layout.
template <typename T>
void Add(engine::ComponentRegistry& registry, const char* name,
         std::function<void(T&, engine::FieldReader&)> read = {}) {
  if (!registry.Find(name)) registry.Register<T>(name, std::move(read));
}

}  // namespace

void RegisterUIFormComponents(engine::ComponentRegistry& registry) {
  Add<UGuiForm>(registry, "UGuiForm", ReadUGuiForm);
  Add<UGuiFormLua>(registry, "UGuiFormLua", ReadUGuiFormLua);
  Add<HelperUpgrades>(registry, "HelperUpgrades", ReadHelperUpgrades);
  Add<GameHireEvent>(registry, "GameHireEvent", [](GameHireEvent& g, engine::FieldReader& r) {
    r.RefOptional("btnFreeUp", g.btnFreeUp);
    r.RefOptional("imgFreeUp", g.imgFreeUp);
  });
  Add<ButtonLogEvent>(registry, "ButtonLogEvent", [](ButtonLogEvent& b, engine::FieldReader& r) {
    r.ReadOptional("eventName", b.eventName);
    r.ReadOptional("eventParameter", b.eventParameter);
  });
  Add<UIMemberMark>(registry, "UIMemberMark", [](UIMemberMark& m, engine::FieldReader& r) {
    int mode = 0;
    if (r.ReadOptional("quantityMode", mode)) {
      // Checked because the cast accepts any int: a 2 would otherwise become a mode with no name,
      // without a word.
      if (mode != 0 && mode != 1) r.Fail("quantityMode", "must be 0 (Single) or 1 (Multiple)");
      m.quantityMode = static_cast<UIMemberMark::QuantityMode>(mode);
    }
    // The single entry and the list are each read if present; quantityMode does not decide which.
    if (r.Has("singleMemberInfo"))
      r.ReadObject("singleMemberInfo", m.singleMemberInfo, ReadMemberInfo);
    if (r.Has("multipleMemberInfo"))
      r.ReadList("multipleMemberInfo", m.multipleMemberInfo, ReadMemberInfo);
    r.ReadOptional("bUseGroup", m.bUseGroup);
    r.ReadOptional("groupName", m.groupName);
  });
  Add<UIRootMark>(registry, "UIRootMark", [](UIRootMark& m, engine::FieldReader& r) {
    r.ReadOptional("uiPrefabDir", m.uiPrefabDir);
    r.ReadOptional("codeDir", m.codeDir);
    r.ReadOptional("luaDir", m.luaDir);
  });
  Add<Minimap>(registry, "Minimap");
  Add<JoyStickPointer>(registry, "JoyStickPointer");
  Add<MinimapCamera>(registry, "MinimapCamera");
}

void RegisterUIFormComponents() {
  RegisterUIFormComponents(engine::ComponentRegistry::Default());
}

}  // namespace game
