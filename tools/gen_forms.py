#!/usr/bin/env python3
"""Generates the UI form layouts content/Res/UI/<form>.json: one widget tree per form, laid out
for a portrait reference screen of 1080 x 2400 canvas units, with the members each form's
script binds. The scripts themselves are written by hand (content/Res/LuaFiles/ui/).

Run from the repository root after changing a layout below: python3 tools/gen_forms.py
The build never runs it; the generated files are committed.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "Res", "UI")
REFERENCE = [1080, 2400]

DIM = "#000000a0"
PANEL = "#2b3445ff"
BUTTON = "#3f8fe0ff"
AD_BUTTON = "#37b35aff"
GOLD = "#f2c230ff"
WHITE = "#ffffffff"
GREY = "#6b7280ff"


class Form:
    """One layout: objects get ids "<form>.<name>"; members are bound to the script by name."""

    def __init__(self, name, module, blocking=True):
        self.name = name
        self.module = module
        self.members = []
        self.groups = {}
        self.static_texts = []
        self.children = []
        if blocking:  # a dimmed backdrop that keeps clicks off what lies behind the form
            self.children.append(self.obj("Backdrop", rect_stretch(), [image(DIM)]))

    def oid(self, name):
        return "%s.%s" % (self.name, name)

    def obj(self, name, rect, comps, children=None, active=True):
        o = {"id": self.oid(name), "name": name, "components": [rect] + comps}
        if not active:
            o["active"] = False
        if children:
            o["children"] = children
        return o

    def member(self, name, obj_name, ui_type="", group=None):
        entry = {"uiNmae": name, "uiObj": {"ref": self.oid(obj_name)}}
        if ui_type:
            entry["uiType"] = ui_type
        if group is None:
            self.members.append(entry)
        else:
            self.groups.setdefault(group, []).append(entry)

    def label(self, name, x, y, w, h, text, size=48, colour=WHITE, static=False, member=None,
              group=None, anchor=(0.5, 0.5)):
        o = self.obj(name, rect(x, y, w, h, anchor),
                     [{"type": "Text", "text": text, "fontSize": size, "color": colour,
                       "alignment": "MiddleCenter", "raycastTarget": False}])
        if static:
            self.static_texts.append({"ref": self.oid(name)})
        if member:
            self.member(member, name, "Text", group)
        return o

    def button(self, name, x, y, w, h, text, colour=BUTTON, static=False, member=None,
               group=None, label_member=None, anchor=(0.5, 0.5), size=44):
        caption = self.label(name + "Label", 0, 0, w, h, text, size=size, static=static,
                             member=label_member, group=group)
        o = self.obj(name, rect(x, y, w, h, anchor), [image(colour), {"type": "Button"}],
                     [caption])
        if member:
            self.member(member, name, "Button", group)
        return o

    def toggle(self, name, x, y, member):
        check = self.obj(name + "Check", rect(0, 0, 60, 60), [image(GOLD, raycast=False)])
        o = self.obj(name, rect(x, y, 100, 100),
                     [image(GREY), {"type": "Toggle", "graphic": {"ref": self.oid(name + "Check")}}],
                     [check])
        self.member(member, name, "Toggle")
        return o

    def panel(self, w, h, children, y=0):
        return self.obj("Panel", rect(0, y, w, h), [image(PANEL)], children)

    def close_button(self, panel_w, panel_h):
        return self.button("Close", panel_w / 2 - 70, panel_h / 2 - 70, 100, 100, "X",
                           colour=GREY, member="btnClose")

    def layout(self, script):
        form = {"type": "UGuiFormLua", "luaPath": "Assets/Res/LuaFiles/ui/%s.lua" % script,
                "localizationModuleType": self.module}
        if self.static_texts:
            form["arrStaticLocalizationText"] = self.static_texts
        if self.members:
            form["arrUiMemberToObj"] = self.members
        if self.groups:
            form["arrCombiMemberToObj"] = [{"combiName": g, "arrMember": m}
                                           for g, m in self.groups.items()]
        root = {"id": self.oid("root"), "name": self.name, "components": [
            rect_stretch(), {"type": "Canvas", "sortingOrder": 0},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
             "referenceResolution": REFERENCE, "matchWidthOrHeight": 0.5},
            {"type": "CanvasGroup"}, form], "children": self.children}
        return {"objects": [root]}


def rect(x, y, w, h, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": [0.5, 0.5], "anchoredPosition": [x, y], "sizeDelta": [w, h]}


def rect_stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}


def image(colour, raycast=True, fill=None, sprite=None):
    c = {"type": "Image", "color": colour}
    if sprite is not None:
        c["sprite"] = sprite  # a round sprite is drawn as a disc
    if not raycast:
        c["raycastTarget"] = False
    if fill is not None:
        c.update({"imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": fill})
    return c


# --- the forms ---------------------------------------------------------------------------------

def ui_main():
    f = Form("UIMain", "UiMain", blocking=False)
    top = (0.5, 1.0)
    f.children += [
        f.obj("GoldBar", rect(0, -120, 520, 120, top), [image(PANEL)], [
            f.obj("GoldIcon", rect(-190, 0, 80, 80), [image(GOLD, raycast=False)]),
            f.label("Gold", 40, 0, 360, 100, "0", size=64, colour=GOLD, member="txtGold")]),
        f.button("Settings", -420, -120, 140, 120, "Settings", static=True, member="btnSettings",
                 anchor=top, size=28),
        f.button("Map", 420, -120, 140, 120, "Map", static=True, member="btnMap", anchor=top,
                 size=28),
        f.button("NoAds", 420, -280, 140, 120, "NoAds", colour=AD_BUTTON, static=True,
                 member="btnNoAds", anchor=top, size=28),
        f.obj("JoyStickArea", rect(0, 500, 1080, 1000, (0.5, 0.0)), [
            {"type": "Image", "color": "#00000000"},
            {"type": "JoyStick", "background": {"ref": f.oid("Ring")}, "handle": {"ref": f.oid("Knob")}},
            {"type": "JoyStickPointer"}],
            [f.obj("Ring", rect(0, 0, 300, 300),
                   [image("#ffffff40", raycast=False, sprite="UI/joystick_ring")], [
                f.obj("Knob", rect(0, 0, 120, 120),
                      [image("#ffffffa0", raycast=False, sprite="UI/joystick_knob")])])]),
    ]
    f.member("joystickArea", "JoyStickArea")
    f.member("joystick", "JoyStickArea", "JoyStick")
    f.member("joystickRing", "Ring", "RectTransform")
    f.member("joystickKnob", "Knob", "RectTransform")
    return f


def ui_settings():
    f = Form("UISettings", "Setting")
    rows = [("Music", "tglMusic"), ("Sound", "tglSound"), ("Vibration", "tglVibration"),
            ("Joystick", "tglJoystick")]
    children = [f.label("Title", 0, 420, 700, 100, "Title", size=64, static=True),
                f.close_button(900, 1100)]
    for i, (key, member) in enumerate(rows):
        y = 220 - i * 170
        children.append(f.label(key + "Label", -150, y, 460, 100, key, static=True))
        children.append(f.toggle(key, 250, y, member))
    children.append(f.label("Version", 0, -440, 700, 60, "Version", size=32, member="txtVersion"))
    f.children.append(f.panel(900, 1100, children))
    return f


def ui_map():
    f = Form("UIMap", "Map")
    children = [f.label("Title", 0, 760, 700, 100, "Title", size=64, static=True),
                f.close_button(1000, 1700),
                f.obj("MapView", rect(0, 60, 900, 1200),
                      [{"type": "Image", "color": "#1d2533ff"}, {"type": "Minimap"}])]
    for a in range(3):
        children.append(f.button("Area%d" % a, -300 + 300 * a, -680, 260, 120, "Area%d" % a,
                                 static=True, member="btnArea%d" % a, size=32))
    f.member("minimap", "MapView", "Minimap")
    f.children.append(f.panel(1000, 1700, children))
    return f


def upgrade_panel(name, module, tracks, points=4):
    """A panel of buff tracks: each a title, level points, the price on the gold button, the
    free (ad) button, a MAX badge and a cover; grouped per track as track1, track2, ..."""
    h = 500 + 300 * len(tracks)
    f = Form(name, module)
    children = [f.label("Title", 0, h / 2 - 90, 800, 100, "Title", size=64, static=True),
                f.close_button(1000, h)]
    for i, key in enumerate(tracks):
        g = "track%d" % (i + 1)
        y = h / 2 - 300 - i * 300
        n = "T%d" % (i + 1)
        kids = [f.label(n + "Name", -220, 70, 500, 70, key, size=40, static=True)]
        for p in range(points):
            pid = "%sPoint%d" % (n, p)
            kids.append(f.obj(pid, rect(-420 + p * 90, -30, 70, 40),
                              [image(GOLD, raycast=False, fill=0)]))
            f.member("point%d" % p, pid, "Image", g)
        kids += [
            f.button(n + "Gold", 180, -20, 260, 120, "0", colour=GOLD, member="btnGold",
                     group=g, label_member="txtPrice", size=40),
            f.button(n + "Free", 380, -20, 120, 120, "FREE", colour=AD_BUTTON, member="btnFree",
                     group=g, size=28),
            f.label(n + "Max", 240, -20, 380, 120, "MAX", size=56, colour=GOLD, member="txtMax",
                    group=g),
        ]
        f.member("root", n, "", g)
        f.member("txtName", n + "Name", "Text", g)
        children.append(f.obj(n, rect(0, y, 940, 260), [image("#222a38ff", raycast=False)], kids))
    f.children.append(f.panel(1000, h, children))
    f.member("holder", "root", "HelperUpgrades")
    return f


def upgrade_holder(f, tracks):
    """The HelperUpgrades holder on the root, listing the same widgets per track."""
    holder = {"type": "HelperUpgrades"}
    for i in range(min(tracks, 3)):
        n = "T%d" % (i + 1)
        holder["LevelPoint%d" % i] = [{"ref": f.oid("%sPoint%d" % (n, p))} for p in range(4)]
    holder["MaxLevelIcon"] = [{"ref": f.oid("T%dMax" % (i + 1))} for i in range(tracks)]
    holder["textGoldUp"] = [{"ref": f.oid("T%dGoldLabel" % (i + 1))} for i in range(tracks)]
    holder["btnGoldUp"] = [{"ref": f.oid("T%dGold" % (i + 1))} for i in range(tracks)]
    holder["btnFreeUp"] = [{"ref": f.oid("T%dFree" % (i + 1))} for i in range(tracks)]
    holder["imgFreeUp"] = [{"ref": f.oid("T%dFree" % (i + 1))} for i in range(tracks)]
    return holder


def event_hire():
    f = Form("event_hire", "GameEvent")
    children = [f.label("Title", 0, 280, 800, 100, "HireTitle", size=60, static=True),
                f.label("Desc", 0, 100, 800, 200, "HireDesc", size=40, static=True),
                f.close_button(900, 800),
                f.button("Free", 0, -220, 420, 140, "FREE", colour=AD_BUTTON, member="btnFree")]
    f.children.append(f.panel(900, 800, children))
    return f


def event_lock_play():
    f = Form("event_lock_play", "LockMapRestPos")
    children = [f.label("Title", 0, 280, 800, 100, "Title", size=60, static=True),
                f.label("Desc", 0, 100, 800, 200, "Desc", size=40, static=True),
                f.close_button(900, 800),
                f.button("WakeUp", 0, -220, 460, 140, "WakeUp", colour=AD_BUTTON, static=True,
                         member="btnWakeUp")]
    f.children.append(f.panel(900, 800, children))
    return f


def guide_ok():
    f = Form("guide_ok", "GameEvent")
    children = [f.label("Title", 0, 120, 700, 120, "GuideOkTitle", size=64, static=True),
                f.button("Continue", 0, -140, 420, 140, "Continue", static=True,
                         member="btnContinue")]
    f.children.append(f.panel(800, 600, children))
    return f


def ask_buy_noads():
    f = Form("ask_buy_noads", "GameEvent")
    children = [f.label("Title", 0, 320, 800, 100, "NoAdsTitle", size=60, static=True),
                f.label("Desc", 0, 150, 800, 160, "NoAdsDesc", size=40, static=True),
                f.button("Buy", 0, -120, 460, 140, "Buy", colour=GOLD, static=True,
                         member="btnBuy"),
                f.button("NoThanks", 0, -300, 460, 120, "NoThanks", colour=GREY, static=True,
                         member="btnNoThanks", size=36)]
    f.children.append(f.panel(900, 900, children))
    return f


def show_msg():
    f = Form("show_msg", "Global", blocking=False)
    f.children.append(f.obj("Toast", rect(0, 400, 900, 140, (0.5, 0.0)), [image("#000000c0", raycast=False)],
                            [f.label("Message", 0, 0, 860, 120, "", size=40, member="txtMsg")]))
    return f


def guide_tip():
    # The tutorial's line of advice at the top of the screen; it never takes a touch.
    f = Form("guide_tip", "GameEvent", blocking=False)
    # Below the HUD's top row (gold, settings, map, no-ads), never over its buttons.
    f.children.append(f.obj("Tip", rect(0, -440, 1000, 160, (0.5, 1.0)),
                            [image("#1a1a1ad0", raycast=False)],
                            [f.label("Message", 0, 0, 960, 140, "", size=44, member="txtTip")]))
    return f


def splash():
    f = Form("splash", "Global")
    f.children.append(f.label("Name", 0, 0, 900, 200, "Stackworks", size=96, colour=GOLD))
    return f


def ui_test_lua():
    f = Form("UITestLua", "Global")
    children = [f.label("Count", 0, 120, 600, 100, "0", size=64, member="txtCount"),
                f.button("Add", 0, -100, 360, 140, "+1", member="btnAdd"),
                f.close_button(800, 600)]
    f.children.append(f.panel(800, 600, children))
    return f


UPGRADES = {
    "HelperUpgrades": ("HrUpgrade", ["Hire", "Speed", "Capacity"]),
    "HelperUpgrades2": ("HrUpgrade2", ["Hire", "Speed", "Capacity"]),
    "HelperUpgrades3": ("HrUpgrade3", ["Hire", "Speed", "Capacity"]),
    "Lead_Upgrades": ("PlayerUpgrade", ["Speed", "Capacity", "Dispose"]),
    "CoffeeUpgrade": ("CoffeeUpgrade", ["Yield", "Capacity", "Carry"]),
    "VendingUpgrade": ("VendingUpgrade", ["Value"]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    forms = [(ui_main(), "UIMain"), (ui_settings(), "UISettings"), (ui_map(), "UIMap"),
             (event_hire(), "event_hire"), (event_lock_play(), "event_lock_play"),
             (guide_ok(), "guide_ok"), (ask_buy_noads(), "ask_buy_noads"),
             (show_msg(), "show_msg"), (guide_tip(), "guide_tip"), (splash(), "splash"), (ui_test_lua(), "UITestLua")]
    for name, (module, tracks) in UPGRADES.items():
        f = upgrade_panel(name, module, tracks)
        forms.append((f, name))
    for f, script in forms:
        layout = f.layout(script)
        if f.name in UPGRADES:
            layout["objects"][0]["components"].append(
                upgrade_holder(f, len(UPGRADES[f.name][1])))
        with open(os.path.join(OUT, f.name + ".json"), "w", encoding="utf-8") as out:
            json.dump(layout, out, ensure_ascii=False, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main()
