-- common.lua: helpers shared by every form script, run once in the global environment at
-- start-up. Scripts have the base, table, string, math, utf8 and coroutine libraries only,
-- so everything here is plain Lua.

---------------------------------------------------------------------------------------------
-- Classes and modules
---------------------------------------------------------------------------------------------

-- class(name [, base]) makes a class table. Instances come from Class.new(...) or Class(...),
-- which call the optional Class:ctor(...). Missing members are looked up in the base class.
--
--   local Panel = class("Panel")
--   function Panel:ctor(title) self.title = title end
--   local Shop = class("Shop", Panel)
--   local shop = Shop("Shop")      -- shop.title == "Shop", is_instance(shop, Panel) == true
function class(name, base)
  assert(type(name) == "string", "class: name must be a string")
  assert(base == nil or type(base) == "table", "class: base must be a class")
  local cls = { __name = name, super = base }
  cls.__index = cls
  cls.__tostring = function(self)
    return name .. " instance"
  end
  cls.new = function(...)
    local object = setmetatable({}, cls)
    if object.ctor then object:ctor(...) end
    return object
  end
  return setmetatable(cls, {
    __index = base,
    __call = function(_, ...) return cls.new(...) end,
    __tostring = function() return "class " .. name end,
  })
end

-- True when `object` is an instance of `cls` or of a class derived from it.
function is_instance(object, cls)
  if type(object) ~= "table" then return false end
  local current = getmetatable(object)
  while current ~= nil do
    if current == cls then return true end
    current = current.super
  end
  return false
end

-- module(name) returns the global table `name`, creating it on first use, so that several
-- scripts can add to one shared module.
function module(name)
  assert(type(name) == "string", "module: name must be a string")
  local existing = _G[name]
  if existing == nil then
    existing = {}
    _G[name] = existing
  end
  return existing
end

---------------------------------------------------------------------------------------------
-- Safe calls
---------------------------------------------------------------------------------------------

-- safe_call(fn, ...) calls fn with the arguments. On success it returns true and fn's
-- results; on error it logs the message and returns false and the message, so that one broken
-- button handler does not take the form down with it.
function safe_call(fn, ...)
  if type(fn) ~= "function" then
    local message = "safe_call: not a function (" .. type(fn) .. ")"
    print(message)
    return false, message
  end
  local results = table.pack(xpcall(fn, function(err) return tostring(err) end, ...))
  if not results[1] then print("safe_call: " .. results[2]) end
  return table.unpack(results, 1, results.n)
end

---------------------------------------------------------------------------------------------
-- Strings
---------------------------------------------------------------------------------------------

StringUtil = module("StringUtil")

-- Splits on a plain separator: split("a,,b", ",") is { "a", "", "b" }.
function StringUtil.split(text, separator)
  local parts = {}
  if separator == nil or separator == "" then
    parts[1] = text
    return parts
  end
  local start = 1
  while true do
    local from, to = string.find(text, separator, start, true)
    if from == nil then
      parts[#parts + 1] = string.sub(text, start)
      return parts
    end
    parts[#parts + 1] = string.sub(text, start, from - 1)
    start = to + 1
  end
end

function StringUtil.trim(text)
  return (string.match(text, "^%s*(.-)%s*$"))
end

function StringUtil.starts_with(text, prefix)
  return string.sub(text, 1, #prefix) == prefix
end

function StringUtil.ends_with(text, suffix)
  return suffix == "" or string.sub(text, -#suffix) == suffix
end

-- Fills "{0}", "{1}", ... with the arguments, as the game's own texts do:
-- format("{0} of {1}", 3, 5) is "3 of 5". A placeholder without an argument stays as it is.
function StringUtil.format(pattern, ...)
  local args = table.pack(...)
  return (string.gsub(pattern, "{(%d+)}", function(index)
    local i = tonumber(index) + 1
    if i > args.n then return nil end
    return tostring(args[i])
  end))
end

---------------------------------------------------------------------------------------------
-- Numbers
---------------------------------------------------------------------------------------------

NumberUtil = module("NumberUtil")

function NumberUtil.clamp(value, low, high)
  if value < low then return low end
  if value > high then return high end
  return value
end

-- Rounds half away from zero to `digits` decimals (0 when omitted).
function NumberUtil.round(value, digits)
  local scale = 10 ^ (digits or 0)
  if value >= 0 then return math.floor(value * scale + 0.5) / scale end
  return -math.floor(-value * scale + 0.5) / scale
end

-- Whole part with thousands separators: 1234567 is "1,234,567" (fractions are dropped).
function NumberUtil.format_thousands(value)
  local sign = value < 0 and "-" or ""
  local digits = string.format("%.0f", math.floor(math.abs(value)))
  local head = #digits % 3
  local groups = {}
  if head > 0 then groups[1] = string.sub(digits, 1, head) end
  for i = head + 1, #digits, 3 do groups[#groups + 1] = string.sub(digits, i, i + 2) end
  return sign .. table.concat(groups, ",")
end

-- Suffixes of short amounts: K, M, B, T, then aa, ab, ... az, ba, ... for the idle-game range.
local function short_suffix(thousands)
  local named = { "K", "M", "B", "T" }
  if thousands <= #named then return named[thousands] end
  local index = thousands - #named - 1
  local first = index // 26
  local second = index % 26
  return string.char(string.byte("a") + first % 26, string.byte("a") + second)
end

-- Short amount with three significant digits, cut rather than rounded so that it never shows
-- more than the player has: 999 "999", 1234 "1.23K", 12345 "12.3K", 1500000 "1.5M".
function NumberUtil.format_short(value)
  local sign = value < 0 and "-" or ""
  local amount = math.abs(value)
  if amount < 1000 then return sign .. string.format("%d", math.floor(amount)) end
  local thousands = 0
  while amount >= 1000 do
    amount = amount / 1000
    thousands = thousands + 1
  end
  local decimals = amount >= 100 and 0 or (amount >= 10 and 1 or 2)
  local scale = 10 ^ decimals
  -- The small nudge keeps 1.2 from showing as 1.19 after binary rounding.
  local cut = math.floor(amount * scale + 1e-7) / scale
  local text = string.format("%." .. decimals .. "f", cut)
  if decimals > 0 then text = string.gsub(string.gsub(text, "0+$", ""), "%.$", "") end
  return sign .. text .. short_suffix(thousands)
end

-- Seconds as "mm:ss", or "h:mm:ss" from an hour on; negative times show as "00:00".
function NumberUtil.format_time(seconds)
  local total = math.max(0, math.floor(seconds))
  local hours = total // 3600
  local minutes = (total % 3600) // 60
  local secs = total % 60
  if hours > 0 then return string.format("%d:%02d:%02d", hours, minutes, secs) end
  return string.format("%02d:%02d", minutes, secs)
end

-- A ratio as a whole percentage: 0.256 is "25%".
function NumberUtil.format_percent(ratio)
  return string.format("%d%%", math.floor(ratio * 100 + 1e-7))
end

---------------------------------------------------------------------------------------------
-- Form helpers
---------------------------------------------------------------------------------------------

-- The localised text of `key` in a module of the localisation table ("Global", "UiMain", ...).
function L(module_name, key)
  return DTLocalization.GetString(module_name, key)
end

-- An upgrade panel: buff tracks of one area, each a group of the form's members (point0..3,
-- txtPrice, btnGold, btnFree, txtMax). A track shows its level as filled points and the price
-- of the next level on the gold button, which is disabled while the gold is short; the free
-- button upgrades after a rewarded ad; at the last level both give way to MAX.
--   tracks = { { group = track1, buff = BuffEffectType.BuffEffectVending }, ... }
UpgradePanel = class("UpgradePanel")

function UpgradePanel:ctor(form, tracks, close_button)
  self.form = form
  self.tracks = tracks
  self.area = 0
  for _, track in ipairs(tracks) do
    track.group.btnGold.onClick:AddListener(function() self:buy(track) end)
    track.group.btnFree.onClick:AddListener(function() self:free(track) end)
    track.group.btnFree.gameObject:SetActive(true)
  end
  close_button.onClick:AddListener(function() form:CloseUIForm() end)
end

function UpgradePanel:open(area)
  self.area = math.tointeger(area) or 0
  self:refresh()
end

local function buff_data()
  local player = PlayerDataMgr.Instance
  return player and player.BuffDataMgr
end

-- The active level, the last level and the price of the next one.
function UpgradePanel:state(track)
  local buffs = buff_data()
  local level = buffs:GetCurrActiveBuffLevel(self.area, track.buff)
  local last = buffs:GetBuffMaxLevel(self.area, track.buff) - 1
  return level, last, buffs:GetUpgradeCost(self.area, track.buff)
end

function UpgradePanel:refresh()
  local player = PlayerDataMgr.Instance
  if player == nil then return end
  local gold = player.NormalDataMgr:GetGold()
  for _, track in ipairs(self.tracks) do
    local g = track.group
    local level, last, cost = self:state(track)
    local at_max = level >= last
    for i = 0, 3 do
      local point = g["point" .. i]
      if point then point.fillAmount = (i < level) and 1 or 0 end
    end
    g.btnGold.gameObject:SetActive(not at_max)
    g.btnFree.gameObject:SetActive(not at_max)
    g.txtMax.gameObject:SetActive(at_max)
    g.txtMax.text = L("Global", "Max")
    g.txtPrice.text = DTLocalization.FormatMoney(cost)
    g.btnGold.interactable = gold >= cost
  end
end

function UpgradePanel:upgrade(track)
  buff_data():UpgradeBuffLevel(self.area, track.buff)
  self:refresh()
end

function UpgradePanel:buy(track)
  local level, last, cost = self:state(track)
  if level >= last then return end
  if PlayerDataMgr.Instance.NormalDataMgr:CostGold(cost) then self:upgrade(track) end
  self:refresh()
end

function UpgradePanel:free(track)
  local level, last = self:state(track)
  if level >= last then return end
  AdMgr.instance:PlayAdReward("UpgradeSkill", function(ok)
    if ok then self:upgrade(track) end
  end)
end

-- Makes a form script an upgrade panel: `env` is the script's environment (its _ENV), `buffs`
-- the buff of each track in order (the groups track1, track2, ...); the form's user data is the
-- area index. Gold buys the next level when the player has its price (the button is disabled
-- otherwise); the free button gives the same level after a rewarded ad; the last level shows
-- MAX. The panel refreshes every frame, so gold earned while it is open counts.
function UpgradePanel.serve(env, buffs)
  local panel
  function env.init()
    local tracks = {}
    for i, buff in ipairs(buffs) do tracks[i] = { group = env["track" .. i], buff = buff } end
    panel = UpgradePanel.new(env.self, tracks, env.btnClose)
  end
  function env.onOpen(area) panel:open(area) end
  function env.update() panel:refresh() end
end
