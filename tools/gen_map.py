#!/usr/bin/env python3
"""Generates the shipped map: the "Map" root of content/Scenes/Game.json (every other root of
the scene, such as the camera, light and floor, is kept), the AreaPos rows of
content/DataTable/AreaPos.json, the map's box mesh and station materials.

Run from the repository root after changing the layout below: python3 tools/gen_map.py
The build never runs it; the generated files are committed.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

# --- entity and sub-point types (values as stored) ---
NorItemMachine, AdvItemMachine, ItemHandler, Rest, Hr, Manger, Vending, CoffeeMachine, \
    CoffeeUpgrade, SmallAreaUnlock, BigAreaUnlock, SecurityGuard, Leader, \
    CarryCoffeeStaffPos, AdvItemMachineCarryStaffPos, Trolley = range(16)
(UnlockUi, ItemInPos, ItemOutPutStartPos, ItemOutPUtPlacePos, PlayerGetItemTrigger,
 PlayerPutItemTrigger, EntityMainViewGB, MakerStaffPosParent, CoffeeCreatePos,
 CoffeePlacePosParent, RestPosParent, ItemMachineGetOutPosParent, NoBevStaffPos,
 CarryStaffBirthPos, FullOutTip, NoInItemTip, BuffTrigger, TrolleyCollectConfirmUi,
 CoffeeStaffGetPos, ItemHandlerWorkEffect, VendingNowValue) = range(21)

# --- layout ---
# Area k's inside spans x in [40k - 18, 40k + 18]: the normal part west of 40k, the advanced
# part east of it; a 4-wide border zone lies between neighbouring areas. Stations stand in four
# rows (z = -11, -5, 5, 11) facing a corridor: the main walkway z in [-2.5, 2.5] and the two
# outer walkways z in +-[6.5, 9.5]. Row slots sit at x offsets 2.5, 7, 11.5, 16 inside a part.
AREA_W = 40
ROW_Z = {"n1": 5.0, "n2": 11.0, "s1": -5.0, "s2": -11.0}
SLOT_X = [2.5, 7.0, 11.5, 16.0]

MAT = "Assets/artres/Material/Map_{}.mat.json"
BOX = "Assets/artres/Mesh/MapBox.obj"
# Station shapes made by tools/gen_meshes.py (unit-box sized, so bodies keep their scales);
# materials without an entry stay boxes.
MESH = "Assets/artres/Mesh/{}.obj"
SHAPES = {
    "Machine": "Machine", "AdvMachine": "AdvMachine", "Handler": "Desk", "Rest": "Sofa",
    "Hr": "OfficeDesk", "StaffPos": "OfficeDesk", "Manager": "OfficeDesk", "Vending": "Vending",
    "Coffee": "Coffee", "Sign": "Sign", "Trolley": "Trolley", "Pad": "FloorRing",
    "Tip": "TipArrow",
}

COLOURS = {
    "Machine": [0.22, 0.46, 0.86], "AdvMachine": [0.55, 0.30, 0.85], "Handler": [0.93, 0.55, 0.18],
    "Rest": [0.20, 0.70, 0.65], "Hr": [0.30, 0.72, 0.30], "Manager": [0.62, 0.36, 0.62],
    "Vending": [0.95, 0.82, 0.20], "Coffee": [0.45, 0.28, 0.16], "CoffeeUpgrade": [0.75, 0.55, 0.35],
    "Sign": [0.92, 0.92, 0.92], "Guard": [0.16, 0.22, 0.45], "Leader": [0.80, 0.16, 0.16],
    "StaffPos": [0.35, 0.65, 0.85], "Trolley": [0.55, 0.55, 0.58], "Pad": [0.45, 0.85, 0.45],
    "LockPad": [0.25, 0.25, 0.28], "Cover": [0.08, 0.08, 0.10, 0.6], "Wall": [0.60, 0.60, 0.62],
    "Door": [0.62, 0.44, 0.26], "Tip": [0.95, 0.25, 0.25], "GuideArrow": [1.0, 0.80, 0.10],
}

ids = set()


def uid(name):
    assert name not in ids, name
    ids.add(name)
    return name


def ref(i):
    return {"ref": i}


def obj(oid, name, pos=None, rot=None, scale=None, comps=None, children=None, active=True):
    o = {"id": uid(oid), "name": name}
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def box_renderer(mat):
    mesh = MESH.format(SHAPES[mat]) if mat in SHAPES else BOX
    return {"type": "MeshRenderer", "mesh": mesh, "materials": [MAT.format(mat)]}


def trigger(size, center=(0, 0.5, 0)):
    return {"type": "BoxCollider", "isTrigger": True, "size": list(size), "center": list(center)}


class Position:
    """One map position: its mark object tree and its AreaPos row."""

    def __init__(self, pos_id, area, adv, etype, row_key, slot, desc, cost=None, depend=0,
                 tip="", **row):
        self.pos_id, self.area, self.adv, self.etype = pos_id, area, adv, etype
        base = AREA_W * area + (0 if adv else -18)
        self.x = base + SLOT_X[slot]
        self.z = ROW_Z[row_key]
        self.face = -1.0 if self.z > 0 else 1.0  # towards its corridor along z
        self.row = {"PosID": pos_id, "Desc": desc, "AreaID": area}
        if tip:
            self.row["UnlockTip"] = tip
        if depend:
            self.row["DependPosId"] = depend
        if cost is not None:
            self.row["UnLockCost"] = cost
        self.row.update(row)
        if adv:
            self.row["IsInAdvArea"] = True

    # Everything below is in the mark's local space; +f is towards the corridor.
    def p(self, x, y, f):
        return [x, y, f * self.face]


def build_position(pos):
    k = "p%d" % pos.pos_id
    trans, dirs, black, nochange, unhide, children = [], [], [], [], [], []

    def sub(tstype, name, local, comps=None, kids=None, active=True):
        o = obj("%s.%s" % (k, name), name, pos=local, comps=comps, children=kids, active=active)
        trans.append({"tsType": tstype, "ts": ref(o["id"])})
        children.append(o)
        return o

    def body(mat, size, name="Body", obstacle=True):
        comps = [box_renderer(mat)]
        if obstacle:
            comps.append({"type": "NavObstacle", "center": [0, 0.5, 0]})
            comps.append({"type": "BoxCollider", "center": [0, 0.5, 0]})
        o = obj("%s.%s" % (k, name.lower()), name, pos=[0, 0, 0], scale=list(size), comps=comps)
        black.append(ref(o["id"]))
        children.append(o)
        return o

    def points(tstype, name, local, offsets):
        kids = [obj("%s.%s%d" % (k, name.lower(), i), "%s%d" % (name, i), pos=off)
                for i, off in enumerate(offsets)]
        return sub(tstype, name, local, kids=kids)

    f = pos.face
    get_trigger = lambda: sub(PlayerGetItemTrigger, "GetTrigger", pos.p(-1.0, 0, 1.9),
                              comps=[trigger((1.2, 1.0, 1.2))])
    put_trigger = lambda: sub(PlayerPutItemTrigger, "PutTrigger", pos.p(1.0, 0, 1.9),
                              comps=[trigger((1.2, 1.0, 1.2))])
    out_dir = [{"dirType": 1, "dir": [0, 0, f]}]
    gap = [0.5, 0.32, 0.5 * f]
    et = pos.etype
    if et == NorItemMachine:
        body("Machine", [2.0, 1.4, 2.0])
        sub(ItemOutPutStartPos, "OutStart", pos.p(0, 1.4, 0.6))
        sub(ItemOutPUtPlacePos, "OutPlace", pos.p(-1.25, 0, 1.1))
        get_trigger()
        points(ItemMachineGetOutPosParent, "StaffGetOut", pos.p(0, 0, 0),
               [[1.7, 0, 0.5 * f], [1.7, 0, -0.5 * f]])
        sub(FullOutTip, "FullTip", pos.p(0, 2.0, 0), comps=[box_renderer("Tip")])
        dirs = out_dir
    elif et == AdvItemMachine:
        body("AdvMachine", [2.2, 1.6, 2.0], name="MainView")
        trans.append({"tsType": EntityMainViewGB, "ts": ref("%s.mainview" % k)})
        sub(ItemInPos, "InPos", pos.p(0.9, 0, 1.2))
        sub(ItemOutPutStartPos, "OutStart", pos.p(0, 1.6, 0.6))
        sub(ItemOutPUtPlacePos, "OutPlace", pos.p(-1.25, 0, 1.1))
        get_trigger()
        put_trigger()
        sub(ItemMachineGetOutPosParent, "StaffPutIn", pos.p(1.7, 0, 0))
        sub(FullOutTip, "FullTip", pos.p(-0.5, 2.2, 0), comps=[box_renderer("Tip")])
        sub(NoInItemTip, "NoInTip", pos.p(0.5, 2.2, 0), comps=[box_renderer("Tip")])
        dirs = out_dir
    elif et == ItemHandler:
        body("Handler", [2.4, 0.9, 1.4], name="Desk")
        sub(EntityMainViewGB, "MainView", pos.p(0, 0, 1.3))
        sub(ItemInPos, "InPos", pos.p(0.8, 0.9, 0.2))
        sub(ItemOutPUtPlacePos, "MoneyPlace", pos.p(-1.25, 0, 1.1))
        get_trigger()
        put_trigger()
        points(MakerStaffPosParent, "Seats", pos.p(0, 0, -1.2),
               [[-0.6, 0, 0], [0.6, 0, 0]])
        sub(NoInItemTip, "NoInTip", pos.p(0.8, 1.8, 0), comps=[box_renderer("Tip")])
        sub(ItemHandlerWorkEffect, "WorkEffect", pos.p(0, 1.2, 0),
            comps=[{"type": "ParticleSystem", "playOnAwake": False}])
    elif et == Rest:
        body("Rest", [2.6, 0.5, 1.4], name="Sofa")
        points(RestPosParent, "Seats", pos.p(0, 0.5, 0), [[-0.8, 0, 0], [0, 0, 0], [0.8, 0, 0]])
    elif et in (Hr, CarryCoffeeStaffPos, AdvItemMachineCarryStaffPos):
        body({Hr: "Hr", CarryCoffeeStaffPos: "StaffPos",
              AdvItemMachineCarryStaffPos: "StaffPos"}[et], [1.6, 1.0, 1.2])
        sub(CarryStaffBirthPos, "Birth", pos.p(0, 0, 1.6))
        if et == Hr:
            children.append(obj("%s.buff" % k, "BuffTrigger", pos=pos.p(1.6, 0, 0),
                                comps=[trigger((1.0, 1.0, 1.0)),
                                       {"type": "HrBuffTrigger", "areaIndex": pos.area}]))
    elif et == Manger:
        body("Manager", [1.6, 1.0, 1.2])
        children.append(obj("%s.buff" % k, "BuffTrigger", pos=pos.p(0, 0, 1.9),
                            comps=[trigger((1.2, 1.0, 1.2)),
                                   {"type": "MangerBuffTrigger", "areaIndex": pos.area}]))
    elif et == Vending:
        body("Vending", [1.4, 2.0, 1.0])
        sub(ItemOutPutStartPos, "MoneyStart", pos.p(0, 1.2, 0.6))
        sub(ItemOutPUtPlacePos, "MoneyPlace", pos.p(-1.25, 0, 1.1))
        get_trigger()
        sub(BuffTrigger, "BuffTrigger", pos.p(1.0, 0, 1.9),
            comps=[trigger((1.2, 1.0, 1.2)),
                   {"type": "VendingTrigger", "areaIndex": pos.area, "totalTime": 1.5}])
        sub(VendingNowValue, "ValueText", pos.p(0, 2.3, 0))
    elif et == CoffeeMachine:
        body("Coffee", [1.8, 1.2, 1.0])
        sub(CoffeeCreatePos, "CupStart", pos.p(0, 1.2, 0))
        points(CoffeePlacePosParent, "Counter", pos.p(0, 1.2, 0.4),
               [[-0.6, 0, 0], [-0.2, 0, 0], [0.2, 0, 0], [0.6, 0, 0]])
        get_trigger()
        sub(CoffeeStaffGetPos, "StaffGet", pos.p(1.0, 0, 1.9))
    elif et == CoffeeUpgrade:
        body("CoffeeUpgrade", [1.0, 0.4, 1.0], obstacle=False)
        children.append(obj("%s.buff" % k, "UpgradeTrigger", pos=pos.p(0, 0, 1.9),
                            comps=[trigger((1.2, 1.0, 1.2)),
                                   {"type": "CoffeeUpgradeTrigger", "totalTime": 1.0}]))
    elif et in (SmallAreaUnlock, BigAreaUnlock):
        body("Sign", [0.3, 2.0, 0.3])
    elif et == SecurityGuard:
        guard = body("Guard", [0.7, 1.7, 0.7])
        guard["components"] += [{"type": "SecurityGuardData"}, {"type": "SecurityGuardLogic"}]
        children.append(obj("%s.bubble" % k, "Dialog", pos=[0, 2.2, 0], active=False,
                            comps=[box_renderer("Sign")]))
        # Walking by the guard shows the bubble while the area's advanced part is locked.
        children.append(obj("%s.talk" % k, "TalkTrigger", pos=pos.p(0, 0, 1.9),
                            comps=[trigger((1.6, 1.0, 1.6)),
                                   {"type": "SecurityGuardTrigger",
                                    "gbDialog": ref("%s.bubble" % k)}]))
    elif et == Leader:
        leader = body("Leader", [0.7, 1.8, 0.7])
        leader["components"] += [{"type": "LeaderData"}, {"type": "LeaderLogic"}]
    elif et == Trolley:
        body("Trolley", [1.6, 0.8, 1.0])
        sub(ItemOutPUtPlacePos, "MoneyPlace", pos.p(-0.4, 0.8, 0))
        get_trigger()
        sub(TrolleyCollectConfirmUi, "CollectTrigger", pos.p(1.0, 0, 1.9),
            comps=[trigger((1.2, 1.0, 1.2))])
        dirs = out_dir
    if "UnLockCost" in pos.row and len(pos.row["UnLockCost"]) == 2:
        # The dark base plate of a locked position: shown while locked, hidden once open.
        plate = obj("%s.lockplate" % k, "LockPlate", pos=[0, 0.01, 0], scale=[2.6, 0.02, 2.6],
                    comps=[box_renderer("LockPad")])
        nochange.append(ref(plate["id"]))
        unhide.append(ref(plate["id"]))
        children.append(plate)
    mark = {"type": "MapEntityMark", "id": uid("%s.mark" % k), "posId": pos.pos_id,
            "entityType": et, "listTransInfos": trans, "outPutPosGap": gap,
            "listLockBlackGb": black}
    if dirs:
        mark["listDirInfo"] = dirs
    if nochange:
        mark["listLockNoChangeGB"] = nochange
        mark["listUnLockHideGb"] = unhide
    return obj(k, "Pos%d_%s" % (pos.pos_id, pos.row["Desc"].replace(" ", "")),
               pos=[pos.x, 0, pos.z], comps=[mark], children=children)


def machine_row(interval, out=(2, 5, 2)):
    return dict(PitchSpeed=interval, PitchPropType="NorItem", PitchPropCount=1,
                OutXYZ=list(out))


def adv_machine_row(interval, cost_count):
    return dict(PitchSpeed=interval, PitchPropType="AdvItem", PitchPropCount=1,
                PitchCostType="NorItem", PitchCostCount=cost_count, OutXYZ=[2, 4, 2])


def handler_row(money, count, cost_type="NorItem", lazy=0, coffee=0):
    r = dict(PitchPropType="Money", PitchPropCount=count, PitchMoneySingleValue=money,
             PitchCostType=cost_type, PitchCostCount=1, OutXYZ=[2, 10, 2])
    if lazy:
        r["BelazyInterval"] = lazy
    if coffee:
        r["CoffeeInterval"] = coffee
    return r


def money_row(interval, money, out=(2, 6, 2)):
    return dict(PitchSpeed=interval, PitchPropType="Money", PitchPropCount=1,
                PitchMoneySingleValue=money, OutXYZ=list(out))


P = Position
G = lambda price: [0, price]
POSITIONS = [
    # Area 0, normal part: the workshop. Open: machine 1, handler 1.
    P(1, 0, False, NorItemMachine, "n1", 0, "Area 0 goods machine 1", **machine_row(1500)),
    P(2, 0, False, ItemHandler, "s1", 0, "Area 0 workbench 1", **handler_row(5, 2, lazy=45000)),
    P(3, 0, False, ItemHandler, "s1", 1, "Area 0 workbench 2", G(40), 2, "TipUnlockHandler",
      **handler_row(5, 2, lazy=45000)),
    P(4, 0, False, Vending, "n1", 1, "Area 0 vending machine", G(90), 3, "TipUnlockVending",
      **money_row(4000, 5)),
    P(5, 0, False, ItemHandler, "s1", 2, "Area 0 workbench 3", G(150), 4, "TipUnlockHandler",
      **handler_row(5, 2, lazy=45000)),
    P(6, 0, False, Hr, "s2", 1, "Area 0 HR station", G(250), 5, "TipUnlockHr"),
    P(7, 0, False, Manger, "s2", 2, "Area 0 manager station", G(300), 6, "TipUnlockManager"),
    P(8, 0, False, NorItemMachine, "n1", 2, "Area 0 goods machine 2", [1, 0], 7,
      "TipUnlockMachine", **machine_row(1500)),
    P(9, 0, False, SecurityGuard, "n2", 0, "Area 0 security guard"),
    P(10, 0, False, SmallAreaUnlock, "n2", 3, "Area 0 advanced gate sign"),
    # Area 0, advanced part: advanced goods, the rest place and lazy makers.
    P(11, 0, True, AdvItemMachine, "n1", 0, "Area 0 advanced machine", G(400), 7,
      "TipUnlockAdvMachine", **adv_machine_row(2000, 3)),
    P(12, 0, True, Rest, "n2", 1, "Area 0 rest place", G(500), 11, "TipUnlockRest"),
    P(13, 0, True, AdvItemMachineCarryStaffPos, "s1", 0, "Area 0 advanced carrier post",
      G(600), 12, "TipUnlockHr"),
    P(14, 0, True, Leader, "s2", 2, "Area 0 leader"),
    # Area 1, normal part: the factory, opened with advanced items; coffee mode. Its desks stop
    # 40 s after each cup, so the coffee machine and its carrier post follow the first workbench.
    P(101, 1, False, BigAreaUnlock, "n2", 0, "Area 1 gate sign"),
    P(102, 1, False, NorItemMachine, "n1", 0, "Area 1 goods machine 1", G(700), 13,
      "TipUnlockMachine", **machine_row(1400)),
    P(103, 1, False, ItemHandler, "s1", 0, "Area 1 workbench 1", G(800), 102,
      "TipUnlockHandler", **handler_row(20, 2, "NorItem", coffee=40000)),
    P(104, 1, False, ItemHandler, "s1", 1, "Area 1 workbench 2", G(1500), 106,
      "TipUnlockHandler", **handler_row(20, 2, "NorItem", coffee=40000)),
    P(105, 1, False, CoffeeMachine, "n1", 1, "Area 1 coffee machine", G(1000), 103,
      "TipUnlockCoffee", PitchSpeed=3000),
    P(106, 1, False, CarryCoffeeStaffPos, "n2", 1, "Area 1 coffee carrier post", G(1200), 105,
      "TipUnlockCoffeeStaff"),
    P(107, 1, False, CoffeeUpgrade, "n2", 2, "Area 1 coffee upgrade point", G(2200), 104,
      "TipUnlockCoffee"),
    P(108, 1, False, Hr, "s2", 0, "Area 1 HR station", G(2000), 104, "TipUnlockHr"),
    P(109, 1, False, Manger, "s2", 1, "Area 1 manager station", G(2400), 108,
      "TipUnlockManager"),
    P(110, 1, False, Vending, "n1", 2, "Area 1 vending machine", G(2600), 107,
      "TipUnlockVending", **money_row(3500, 20)),
    P(111, 1, False, Trolley, "s2", 2, "Area 1 trolley", G(3000), 110, "TipUnlockTrolley",
      **money_row(0, 20, (3, 4, 2))),
    P(112, 1, False, ItemHandler, "s1", 2, "Area 1 workbench 3", G(3000), 109,
      "TipUnlockHandler", **handler_row(20, 2, "NorItem", coffee=40000)),
    P(113, 1, False, SecurityGuard, "s2", 3, "Area 1 security guard"),
    P(114, 1, False, SmallAreaUnlock, "n2", 3, "Area 1 advanced gate sign"),
    # Area 1, advanced part.
    P(115, 1, True, AdvItemMachine, "n1", 0, "Area 1 advanced machine", G(3500), 112,
      "TipUnlockAdvMachine", **adv_machine_row(1800, 3)),
    P(116, 1, True, AdvItemMachineCarryStaffPos, "s1", 0, "Area 1 advanced carrier post",
      G(4500), 115, "TipUnlockHr"),
    P(117, 1, True, Leader, "s2", 1, "Area 1 leader"),
    # Area 2, normal part: the industrial park; coffee and rest mixed.
    P(201, 2, False, BigAreaUnlock, "n2", 0, "Area 2 gate sign"),
    P(202, 2, False, NorItemMachine, "n1", 0, "Area 2 goods machine 1", G(15000), 116,
      "TipUnlockMachine", **machine_row(1200)),
    P(203, 2, False, ItemHandler, "s1", 0, "Area 2 workbench 1", G(18000), 202,
      "TipUnlockHandler", **handler_row(80, 2, "NorItem", lazy=60000, coffee=50000)),
    P(204, 2, False, ItemHandler, "s1", 1, "Area 2 workbench 2", G(24000), 203,
      "TipUnlockHandler", **handler_row(80, 2, "NorItem", lazy=60000, coffee=50000)),
    P(205, 2, False, CoffeeMachine, "n1", 1, "Area 2 coffee machine", G(30000), 204,
      "TipUnlockCoffee", PitchSpeed=2500),
    P(206, 2, False, CarryCoffeeStaffPos, "n2", 1, "Area 2 coffee carrier post", G(34000), 205,
      "TipUnlockCoffeeStaff"),
    P(207, 2, False, Hr, "s2", 0, "Area 2 HR station", G(38000), 204, "TipUnlockHr"),
    P(208, 2, False, Manger, "s2", 1, "Area 2 manager station", G(42000), 207,
      "TipUnlockManager"),
    P(209, 2, False, Trolley, "s2", 2, "Area 2 trolley", G(48000), 206, "TipUnlockTrolley",
      **money_row(0, 80, (3, 4, 2))),
    P(210, 2, False, Vending, "n1", 2, "Area 2 vending machine", G(52000), 208,
      "TipUnlockVending", **money_row(3000, 80)),
    P(211, 2, False, SecurityGuard, "s2", 3, "Area 2 security guard"),
    P(212, 2, False, SmallAreaUnlock, "n2", 3, "Area 2 advanced gate sign"),
    # Area 2, advanced part (the table's last row keeps a dependency).
    P(217, 2, True, Leader, "s2", 1, "Area 2 leader"),
    P(213, 2, True, AdvItemMachine, "n1", 0, "Area 2 advanced machine", G(70000), 210,
      "TipUnlockAdvMachine", **adv_machine_row(1500, 3)),
    P(214, 2, True, Rest, "n2", 1, "Area 2 rest place", G(80000), 213, "TipUnlockRest"),
    P(215, 2, True, AdvItemMachineCarryStaffPos, "s1", 0, "Area 2 advanced carrier post",
      G(90000), 214, "TipUnlockHr"),
    P(216, 2, True, CoffeeUpgrade, "s1", 1, "Area 2 coffee upgrade point", G(100000), 215,
      "TipUnlockCoffee"),
]
AREAS = 3

# Guide types that the game triggers (RemoveAds has no trigger): value, name.
GUIDES = [(1, "NewBie"), (3, "UnlockHrAndManger"), (4, "UnlockArea1"), (5, "RestPos"),
          (6, "CarryCoffee"), (7, "UnlockArea2"), (8, "Area0AddStaff"), (9, "Area1AddStaff"),
          (10, "Area2AddStaff")]


def unlock_ui(k):
    """A world-space canvas lying on the pad: the progress ring filling as gold is paid, the
    gold still to pay in its middle and the tip naming what opens, in front of it."""
    def rect(size, pos=(0, 0)):
        return {"type": "RectTransform", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    ring = obj(k + ".ring", "Ring", comps=[
        rect((140, 140)),
        {"type": "Image", "id": uid(k + ".ringimg"), "sprite": "UI/unlock_ring",
         "color": "#f2c230c0", "imageType": "Filled", "fillMethod": "Radial360",
         "fillAmount": 0, "raycastTarget": False}])
    gold = obj(k + ".gold", "Gold", comps=[
        rect((160, 50)),
        {"type": "Text", "id": uid(k + ".goldtext"), "text": "", "fontSize": 44,
         "alignment": "MiddleCenter", "color": "#1e1e1eff", "raycastTarget": False}])
    tip = obj(k + ".tip", "Tip", comps=[
        rect((320, 40), (0, -100)),
        {"type": "Text", "id": uid(k + ".tiptext"), "text": "", "fontSize": 30,
         "alignment": "MiddleCenter", "color": "#2a2a2aff", "raycastTarget": False}])
    return obj(k + ".ui", "UnlockUi", pos=[0, 0.06, 0], rot=[90, 0, 0],
               scale=[0.01, 0.01, 0.01],
               comps=[{"type": "Canvas", "renderMode": "WorldSpace"}, rect((140, 140))],
               children=[ring, gold, tip])
GUIDE_GRAPH = "Assets/Res/Bev/Guide{}.xml"
BEV = os.path.join(CONTENT, "Res", "Bev")


def pos_of(pos_id):
    return next(p for p in POSITIONS if p.pos_id == pos_id)


def sub_world(pos_id, local):
    """World (x, z) of a point given in a position's mark space (as Position.p writes it)."""
    p = pos_of(pos_id)
    return p.x + local[0], p.z + local[2] * p.face


def unlock_pad(pos_id):
    p = pos_of(pos_id)
    return p.x, p.z + 3.3 * p.face


def looking_at(x, z, height=11.0, back=9.0):
    """A tutorial camera view looking north and down at (x, 0, z), as the normal view does."""
    return "%g;%g;%g" % (x, height, z - back), "50;0;0"


# The guides' pointers: bouncing arrows over the spot the player should walk to.
def arrow(guide, key, x, z, height=2.4):
    return obj("guide%d.arrow.%s" % (guide, key.lower()), "Arrow" + key,
               pos=[x, height, z], scale=[0.35, 0.8, 0.35], active=False,
               comps=[box_renderer("GuideArrow"),
                      {"type": "GuideUiBeat", "targetOffset": [0, 0.45, 0], "toTargetTime": 0.45,
                       "toStartTime": 0.45, "moveToTargetEase": "OutQuad",
                       "moveToStartEase": "InQuad"}])


# --- the guide graphs: each a list of steps; a step is (task, {port: value}) or
# ("Parallel", [steps...]) for "the first of these to end".
def tip(n):
    return ("PlayerGuideActionOpenUI", {"uiName": "guide_tip", "data": n})


def show(*names):
    return [("PlayerGuideActionShowGb", {"listSharedGb": "{%s}" % n}) for n in names]


def hide(*names):
    return [("PlayerGuideActionHideGb", {"listSharedGb": "{%s}" % n}) for n in names]


def camera_to(x, z, time=1.0):
    pos, rot = looking_at(x, z)
    return ("PlayerGuideActionMoveCameraToTargetPos",
            {"pos": pos, "rot": rot, "time": time, "ease": "InOutQuad"})


def hold(seconds):
    return ("PlayerGuideActionWaitSeconds", {"seconds": seconds})


# Running until the player character exists, then done (no goods are needed).
WAIT_FOR_PLAYER = ("PlayerGuideWaitCollectItem", {"needCollectCount": 0})
CAMERA_BACK = ("PlayerGuideActionMoveCameraToPlayer", {"time": 0.8, "ease": "InOutQuad",
                                                       "infoType": "Nor"})
TAKE_CONTROL = [("PlayerGuideActionStopPlayerMove", {}),
                ("PlayerGuideActionPlayerCtrlEnable", {"bEnable": "false"})]
GIVE_CONTROL = [("PlayerGuideActionPlayerCtrlEnable", {"bEnable": "true"})]


def first_of(*steps):
    return ("Parallel", list(steps))


def tour(x, z, tip_no, arrows, seconds=2.5):
    """Control taken, the camera over (x, z) with the arrows and a tip, then back."""
    return (TAKE_CONTROL + [camera_to(x, z)] + show(*arrows) + [tip(tip_no), hold(seconds),
                                                               CAMERA_BACK] + GIVE_CONTROL)


def ending(name):
    return [("PlayerGuideActionFinishGuide", {"guideType": name}),
            ("PlayerGuideActionUnActiveGuide", {"guideType": name})]


def attach(arrow_tf, target, height):
    return ("PlayerGuideActionAttachGb", {"tsSelf": "{%s}" % arrow_tf, "tsTarget": "{%s}" % target,
                                          "offsetPos": "0;%g;0" % height})


def build_guides():
    """The guide objects (graph, arrows, the NewBie money pile) and their graph files."""
    guides = []
    for value, name in GUIDES:
        arrows, steps, extra = GUIDE_CONTENT[name](value)
        variables = [{"name": a["name"], "objects": [ref(a["id"])]} for a in arrows]
        variables += [{"name": a["name"] + "Tf", "transform": ref(a["id"])} for a in arrows
                      if a.get("_attach")]
        for a in arrows:
            a.pop("_attach", None)
        comps = [{"type": "GuideBevMark", "id": uid("guide%d.bev" % value), "guideType": value},
                 {"type": "BehaviorTree", "tree": GUIDE_GRAPH.format(name),
                  "startWhenEnabled": True, "variables": variables}]
        guides.append(obj("guide%d" % value, "Guide_" + name, comps=comps,
                          children=arrows + extra, active=False))
        write_graph(name, steps)
    return guides


def newbie(v):
    machine = sub_world(1, [-1.0, 0, 1.9])       # the machine's pick-up volume
    desk = sub_world(2, [1.0, 0, 1.9])           # the desk's drop volume
    pile = (-13.6, -0.6)                          # the starting money, in the walkway by the desk
    pad = unlock_pad(3)                           # the second desk's unlock point
    arrows = [arrow(v, "Machine", *machine), arrow(v, "Desk", *desk),
              arrow(v, "Pile", pile[0] + 0.6, pile[1] - 0.4, 1.8),
              arrow(v, "Unlock", *pad, 1.6)]
    money = obj("guide.moneypile", "MoneyPile", pos=[pile[0], 0, pile[1]],
                comps=[{"type": "GuideMoneyPile"},
                       trigger((1.8, 1.0, 1.4), (0.6, 0.5, -0.42))])
    m = pos_of(1)
    steps = (TAKE_CONTROL + [camera_to(m.x, m.z)] + show("ArrowMachine") + [tip(1), CAMERA_BACK]
             + GIVE_CONTROL
             + [("PlayerGuideWaitCollectItem", {"needCollectCount": 5})]
             + hide("ArrowMachine") + show("ArrowDesk") + [tip(2)]
             + [("PlayerGuideWaitDeliverItem", {"maxCarryCount": 0})]
             + hide("ArrowDesk") + show("ArrowPile") + [tip(3)]
             # A player who skips ahead and unlocks first is not held back.
             + [first_of(("PlayerGuideActionWaitPickUpMoney", {}),
                         ("PlayerGuideWaitUnlockPos", {"posId": 3}))]
             + hide("ArrowPile") + show("ArrowUnlock") + [tip(4)]
             + [("PlayerGuideWaitUnlockPos", {"posId": 3})]
             + hide("ArrowUnlock") + ending("NewBie"))
    return arrows, steps, [money]


def hr_and_manager(v):
    hr, mgr = unlock_pad(6), unlock_pad(7)
    arrows = [arrow(v, "Hr", *hr, 1.6), arrow(v, "Manager", *mgr, 1.6)]
    steps = (TAKE_CONTROL + [camera_to(*hr)] + show("ArrowHr") + [tip(5), hold(2.5)]
             + [camera_to(*mgr, time=0.8)] + show("ArrowManager") + [tip(6), hold(2.5), CAMERA_BACK]
             + GIVE_CONTROL + hide("ArrowHr", "ArrowManager") + ending("UnlockHrAndManger"))
    return arrows, steps, []


def area_point(area, adv):
    return AREA_W * area - (1.5 if adv else 20), (0 if adv else -4.5)


def unlock_area1(v):
    gate = area_point(0, True)
    ceo = arrow(v, "Ceo", 0, 0)
    ceo["_attach"] = True
    arrows = [arrow(v, "Gate", *gate, 1.8), ceo]
    steps = ([attach("ArrowCeoTf", "Ceo", 2.6)] + tour(*gate, 7, ["ArrowGate", "ArrowCeo"], 3.0)
             + [hold(12.0)] + hide("ArrowGate", "ArrowCeo") + ending("UnlockArea1"))
    return arrows, steps, []


def rest_pos(v):
    rest = pos_of(12)
    lazy = arrow(v, "Lazy", 0, 0)
    lazy["_attach"] = True
    steps = ([attach("ArrowLazyTf", "BelazyStaff", 2.4)]
             + TAKE_CONTROL + [camera_to(rest.x, rest.z), tip(8), hold(3.0), CAMERA_BACK]
             + GIVE_CONTROL + show("ArrowLazy")
             + [first_of(("PlayerGuideActionWaitStopStaffBelazy", {}), hold(45.0))]
             + hide("ArrowLazy") + ending("RestPos"))
    return [lazy], steps, []


def carry_coffee(v):
    cup = sub_world(105, [-1.0, 0, 1.9])
    staff = arrow(v, "Staff", 0, 0)
    staff["_attach"] = True
    arrows = [arrow(v, "Coffee", *cup), staff]
    steps = ([attach("ArrowStaffTf", "StaffTf", 2.4)]
             + tour(*cup, 9, ["ArrowCoffee"], 2.0)
             + [first_of(("PlayerGuideActionWaitGetCoffee", {}), hold(45.0))]
             + hide("ArrowCoffee") + show("ArrowStaff") + [tip(10)]
             + [first_of(("PlayerGuideActionWaitGiveCoffee", {"sharedEntityLogic": "{StaffLogic}"}),
                         hold(45.0))]
             + hide("ArrowStaff") + ending("CarryCoffee"))
    return arrows, steps, []


def unlock_area2(v):
    gate = area_point(2, False)
    steps = (tour(*gate, 11, ["ArrowGate"], 3.0) + [hold(10.0)] + hide("ArrowGate")
             + ending("UnlockArea2"))
    return [arrow(v, "Gate", *gate, 1.8)], steps, []


# The form each area's HR desk opens; its first track's gold button hires.
HR_FORMS = ["HelperUpgrades", "HelperUpgrades2", "HelperUpgrades3"]


def add_staff(area, tip_no):
    def build(v):
        hr = next(p for p in POSITIONS if p.etype == Hr and p.area == area)
        desk = hr.x + 1.6, hr.z  # the hiring desk's trigger
        # At the desk its form opens: the hand points at the hire button until it is pressed.
        hire = ("PlayerGuideActionPointUi", {"uiName": HR_FORMS[area], "widget": "T1Gold"})
        steps = (tour(*desk, tip_no, ["ArrowHire"], 2.5) + [first_of(hire, hold(30.0))]
                 + hide("ArrowHire") + ending("Area%dAddStaff" % area))
        return [arrow(v, "Hire", *desk, 1.8)], steps, []
    return build


GUIDE_CONTENT = {
    "NewBie": newbie, "UnlockHrAndManger": hr_and_manager, "UnlockArea1": unlock_area1,
    "RestPos": rest_pos, "CarryCoffee": carry_coffee, "UnlockArea2": unlock_area2,
    "Area0AddStaff": add_staff(0, 12), "Area1AddStaff": add_staff(1, 13),
    "Area2AddStaff": add_staff(2, 14),
}


def graph_lines(steps, indent):
    out = []
    for task_name, ports in steps:
        pad = "  " * indent
        if task_name == "Parallel":
            out.append(pad + '<Parallel success_count="1" failure_count="1">')
            out += graph_lines(ports, indent + 1)
            out.append(pad + "</Parallel>")
            continue
        attrs = "".join(' %s="%s"' % (k, v) for k, v in ports.items())
        out.append("%s<%s%s/>" % (pad, task_name, attrs))
    return out


def write_graph(name, steps):
    os.makedirs(BEV, exist_ok=True)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- The %s guide; written by tools/gen_map.py. -->" % name,
             '<root BTCPP_format="4" main_tree_to_execute="Guide%s">' % name,
             '  <BehaviorTree ID="Guide%s">' % name, "    <Sequence>"]
    # Every guide first waits for the character (the map may be built before it shows).
    lines += graph_lines([WAIT_FOR_PLAYER] + steps, 3)
    lines += ["    </Sequence>", "  </BehaviorTree>", "</root>"]
    with open(os.path.join(BEV, "Guide%s.xml" % name), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def unlock_point(pos):
    """The pad in front of a locked position, on its corridor."""
    k = "u%d" % pos.pos_id
    return obj(k, "Unlock_%d" % pos.pos_id, pos=[pos.x, 0, pos.z + 3.3 * pos.face],
               comps=[{"type": "MapUnLockUiBev", "id": uid(k + ".bev"),
                       "targetPosId": pos.pos_id, "progressImg": ref(k + ".ringimg"),
                       "remainingGold": ref(k + ".goldtext"), "tPosTip": ref(k + ".tiptext")},
                      trigger((1.4, 1.0, 1.4))],
               children=[obj(k + ".pad", "Pad", pos=[0, 0.02, 0], scale=[1.4, 0.03, 1.4],
                             comps=[box_renderer("Pad")]),
                         unlock_ui(k)])


def area_lock(area, adv):
    k = "lock%d%s" % (area, "a" if adv else "n")
    comp = {"type": "MapAreaLockMark", "id": uid(k + ".mark"), "areaIndex": area, "bIsAdv": adv}
    if area == 0 and not adv:
        # The workshop is open from the first start: its lock object carries nothing.
        return obj(k, "AreaLock_0_Normal", pos=[-18, 0, 0], comps=[comp])
    west = AREA_W * area + (0 if adv else -18)
    # A wall across the part's west edge and a dark cover over the part.
    wall = obj(k + ".wall", "Wall", pos=[0, 0, 0], scale=[0.4, 2.5, 28],
               comps=[box_renderer("Wall"), {"type": "BoxCollider", "center": [0, 0.5, 0]}])
    cover = obj(k + ".cover", "Cover", pos=[9, 0.05, 0], scale=[18, 0.02, 28],
                comps=[box_renderer("Cover")])
    return obj(k, "AreaLock_%d_%s" % (area, "Adv" if adv else "Normal"), pos=[west, 0, 0],
               comps=[comp], children=[wall, cover])


def area_unlock_point(area, adv):
    k = "au%d%s" % (area, "a" if adv else "n")
    x = AREA_W * area - (1.5 if adv else 20)
    z = 0 if adv else -4.5
    return obj(k, "AreaUnlock_%d_%s" % (area, "Adv" if adv else "Normal"), pos=[x, 0, z],
               comps=[{"type": "AreaUnlockBev", "id": uid(k + ".bev"), "areaIndex": area,
                       "bIsAdv": adv}, trigger((1.6, 1.0, 1.6))],
               children=[obj(k + ".pad", "Pad", pos=[0, 0.02, 0], scale=[1.6, 0.03, 1.6],
                             comps=[box_renderer("Pad")])])


def door(area):
    """The door of an area's entrance: a pivot whose child is the panel."""
    k = "door%d" % area
    x = AREA_W * area - (17.5 if area == 0 else 20)
    panel = obj(k + ".panel", "Panel", pos=[0, 0, 2.5], scale=[0.2, 2.2, 5.0],
                comps=[box_renderer("Door")])
    return obj(k, "Door_%d" % area, pos=[x, 0, -2.5], children=[panel])


def bounds():
    """Walls around the playable strip x in [-19, 99], z in [-14, 14]."""
    walls = []
    for name, pos, scale in [("North", [40, 0, 14.2], [118.8, 2.5, 0.4]),
                             ("South", [40, 0, -14.2], [118.8, 2.5, 0.4]),
                             ("West", [-19.2, 0, 0], [0.4, 2.5, 28.8]),
                             ("East", [99.2, 0, 0], [0.4, 2.5, 28.8])]:
        walls.append(obj("bounds." + name.lower(), "Wall" + name, pos=pos, scale=scale,
                         comps=[box_renderer("Wall"),
                                {"type": "BoxCollider", "center": [0, 0.5, 0]},
                                {"type": "NavObstacle", "center": [0, 0.5, 0]}]))
    return obj("bounds", "Bounds", children=walls)


def build_map():
    global ids
    ids = set()
    positions = [build_position(p) for p in POSITIONS]
    locked = [p for p in POSITIONS if len(p.row.get("UnLockCost", [])) == 2]
    points = [unlock_point(p) for p in locked]
    locks = [area_lock(a, adv) for a in range(AREAS) for adv in (False, True)]
    area_points = [area_unlock_point(a, adv) for a in range(AREAS) for adv in (False, True)
                   if not (a == 0 and not adv)]
    doors = [door(a) for a in range(AREAS)]
    born = [obj("born%d" % a, "Born_%d" % a, pos=[AREA_W * a - 15, 0, 0]) for a in range(AREAS)]
    borders = [-18, 18, 22, 58, 62, 98]
    range_marks = [obj("range%d" % i, "X_%d" % i, pos=[x, 0, 0]) for i, x in enumerate(borders)]
    guides = build_guides()
    leader0 = next(p for p in POSITIONS if p.etype == Leader and p.area == 0)
    rest0 = next(p for p in POSITIONS if p.etype == Rest and p.area == 0)
    handler1 = next(p for p in POSITIONS if p.etype == ItemHandler and p.area == 1)
    guide_marks = [
        obj("gm.ceo", "Ceo", pos=[leader0.x, 0, leader0.z],
            comps=[{"type": "GuideGbMark", "id": uid("gm.ceo.mark"), "type_": 1}]),
        obj("gm.belazy", "BelazyStaff", pos=[rest0.x, 0, rest0.z],
            comps=[{"type": "GuideGbMark", "id": uid("gm.belazy.mark"), "type_": 2}]),
        obj("gm.coffee", "NeedCoffeeStaff", pos=[handler1.x, 0, handler1.z],
            comps=[{"type": "GuideGbMark", "id": uid("gm.coffee.mark"), "type_": 3}]),
    ]
    for g in guide_marks:  # "type" names the component type, so the mark kind is "markType"
        c = g["components"][0]
        c["markType"] = c.pop("type_")
    minimap = obj("minimap", "MinimapCamera", pos=[40, 60, 0], rot=[90, 0, 0], active=False,
                  comps=[{"type": "Camera", "orthographic": True, "orthographicSize": 30,
                          "nearClipPlane": 1, "farClipPlane": 120}, {"type": "MinimapCamera"}])
    root_comp = {
        "type": "MapEntityRoot", "id": uid("map.root"),
        "arrEntityMark": [ref("p%d.mark" % p.pos_id) for p in POSITIONS],
        "arrMapUnLockUi": [ref("u%d.bev" % p.pos_id) for p in locked],
        "arrMapAreaLockMark": [ref(l["components"][0]["id"]) for l in locks],
        "arrAreaUnlockBev": [ref(a["components"][0]["id"]) for a in area_points],
        "arrGuideBevMark": [ref("guide%d.bev" % v) for v, _ in GUIDES],
        "arrGuideGbMark": [ref(g["components"][0]["id"]) for g in guide_marks],
        "miniMapCamera": ref("minimap"),
        "bornPosition": [ref("born%d" % a) for a in range(AREAS)],
        "OpenDoors_UnlockArea": [
            {"areaId": a, "doors": [ref("door%d" % a)], "doorType": [1 if a == 1 else 0],
             "openRotation": [[0, 0, 0] if a == 1 else [0, -100, 0]],
             "movePosition": [[AREA_W * a - 20, -2.3, -2.5]]}
            for a in range(AREAS)],
    }
    return obj("map", "Map", comps=[
        root_comp,
        {"type": "GlobalEffectResPath", "id": uid("map.effects"),
         "pathPosUnLockEffect": "Assets/Res/EntityRes/unlock_effects"},
    ], children=[
        bounds(),
        obj("positions", "Positions", children=positions),
        obj("unlockpoints", "UnlockPoints", children=points),
        obj("arealocks", "AreaLocks", children=locks),
        obj("areaunlocks", "AreaUnlockPoints", children=area_points),
        obj("doors", "Doors", children=doors),
        obj("born", "BornPositions", children=born),
        obj("arearange", "AreaRange", comps=[
            {"type": "AreaRangeMark", "id": uid("arearange.mark"),
             "listAreaTransPosXMark": [ref(r["id"]) for r in range_marks]}],
            children=range_marks),
        obj("guides", "Guides", children=guides),
        obj("guidemarks", "GuideMarks", children=guide_marks),
        minimap,
    ])


# --- the main camera's views (CameraFollow on the scene's "camera" root) ---
# The normal view sits behind and above the character, looking north along +z. A desk's view
# swings round to the walkway north of the station and looks back south at the desk and the
# character together; the boss's dialogue comes in closer from behind.
NOR, CEO_DIALOG = 0, 7
CAMERA_NORMAL = ([0, 16, -14], [50, 0, 0])
CAMERA_HR = ([-0.8, 7, 6.5], [43, 180, 0])  # the hiring desk stands 1.6 west of its trigger
CAMERA_MANAGER = ([0, 6.5, 5.5], [40, 180, 0])  # the desk stands 1.9 south of its trigger
CAMERA_CEO = ([0, 9, -8], [45, 0, 0])
CAMERA_VIEW_SECONDS = 0.6
CAMERA_VIEW_EASE = "InOutQuad"


def camera_follow():
    views = [(NOR, CAMERA_NORMAL)]
    for a in range(AREAS):  # Area<a>Hr = 2a + 1, Area<a>Manger = 2a + 2
        views += [(2 * a + 1, CAMERA_HR), (2 * a + 2, CAMERA_MANAGER)]
    views.append((CEO_DIALOG, CAMERA_CEO))
    return {"type": "CameraFollow", "durationTime": CAMERA_VIEW_SECONDS, "Ease": CAMERA_VIEW_EASE,
            "listSpecialCameraInfo": [{"infoType": t, "offsetPos": off, "rot": rot}
                                      for t, (off, rot) in views]}


def place_camera_follow(scene):
    camera = next(o for o in scene["objects"] if o.get("id") == "camera")
    comps = [c for c in camera.get("components", []) if c.get("type") != "CameraFollow"]
    comps.append(camera_follow())
    camera["components"] = comps


def write_json(path, data, compact_rows=False):
    with open(path, "w", encoding="utf-8") as f:
        if compact_rows:
            key = next(iter(data))
            f.write('{"%s": [\n' % key)
            f.write(",\n".join("  " + json.dumps(r, ensure_ascii=False) for r in data[key]))
            f.write("\n]}\n")
        else:
            json.dump(data, f, indent=1, ensure_ascii=False)
            f.write("\n")


def write_art():
    mesh = os.path.join(CONTENT, "artres", "Mesh", "MapBox.obj")
    v = [(-0.5, 0, -0.5), (0.5, 0, -0.5), (0.5, 1, -0.5), (-0.5, 1, -0.5),
         (-0.5, 0, 0.5), (0.5, 0, 0.5), (0.5, 1, 0.5), (-0.5, 1, 0.5)]
    faces = ["1//1 4//1 3//1", "1//1 3//1 2//1", "5//2 6//2 7//2", "5//2 7//2 8//2",
             "1//3 5//3 8//3", "1//3 8//3 4//3", "2//4 3//4 7//4", "2//4 7//4 6//4",
             "1//5 2//5 6//5", "1//5 6//5 5//5", "4//6 8//6 7//6", "4//6 7//6 3//6"]
    with open(mesh, "w") as f:
        f.write("# Map station block: a unit box, origin at the bottom centre; scaled per use.\n")
        f.write("o mapbox\n")
        for p in v:
            f.write("v %.4f %.4f %.4f\n" % p)
        for n in ["0 0 -1", "0 0 1", "-1 0 0", "1 0 0", "0 -1 0", "0 1 0"]:
            f.write("vn %s\n" % n)
        for fc in faces:
            f.write("f %s\n" % fc)
    for name, colour in COLOURS.items():
        rgba = colour + ([1.0] if len(colour) == 3 else [])
        write_json(os.path.join(CONTENT, "artres", "Material", "Map_%s.mat.json" % name),
                   {"shader": "Standard", "color": rgba, "floats": {"_Glossiness": 0.2}})


def main():
    scene_path = os.path.join(CONTENT, "Scenes", "Game.json")
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    scene["objects"] = [o for o in scene["objects"] if o.get("name") != "Map"]
    scene["objects"].append(build_map())
    place_camera_follow(scene)
    write_json(scene_path, scene)
    write_json(os.path.join(CONTENT, "DataTable", "AreaPos.json"),
               {"AreaPos": [p.row for p in POSITIONS]}, compact_rows=True)
    write_art()
    prefabs = os.path.join(CONTENT, "Res", "EntityRes")
    os.makedirs(prefabs, exist_ok=True)
    write_json(os.path.join(prefabs, "MapEmptyEntity.json"),
               {"objects": [{"name": "MapEmptyEntity"}]})
    write_json(os.path.join(prefabs, "unlock_effects.json"),
               {"objects": [{"name": "unlock_effects", "components": [
                   {"type": "ParticleSystem", "duration": 1.5, "loop": False,
                    "playOnAwake": False}]}]})


if __name__ == "__main__":
    main()
