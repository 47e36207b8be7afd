-- UIMain: the HUD over the workshop. It decides:
--  * the gold label counts up (or down) to the player's gold within COUNT_SECONDS, in the short
--    money format, so a payout is seen arriving rather than jumping;
--  * the settings and map buttons open their forms; the no-ads button opens the offer and is
--    hidden once the player owns no-ads;
--  * the stick moves the character through the play manager and shows only while the player
--    keeps it on in the settings;
--  * the workshop's music starts with the HUD (unless the player switched music off).
local COUNT_SECONDS = 0.4
local MUSIC_ID = 101
local shown = 0
local from = 0
local target = 0
local elapsed = COUNT_SECONDS
-- What the no-ads button and the stick were last set to (nil: not yet since the form opened):
-- they are set again only when the player's data says otherwise.
local noAdsButton = nil
local noAdsShown = nil
local stickShown = nil
-- The player's data manager and its NormalDataMgr, looked up again only when the manager is
-- another one (a new game makes new managers; the old ones' userdata read as destroyed).
local player = nil
local normal = nil

local function gold()
  local player = PlayerDataMgr.Instance
  return player and player.NormalDataMgr:GetGold() or 0
end

local function show(value)
  shown = value
  txtGold.text = DTLocalization.FormatMoney(math.floor(value + 0.5))
end

function init()
  noAdsButton = btnNoAds.gameObject
  btnSettings.onClick:AddListener(function() UIExtension.OpenUIForm("UISettings") end)
  btnMap.onClick:AddListener(function() UIExtension.OpenUIForm("UIMap") end)
  btnNoAds.onClick:AddListener(function() UIExtension.OpenUIForm("ask_buy_noads") end)
  -- The stick walks the character as a finger on it does.
  joystick.OnTouch = function(dir)
    local play = GamePlayMgr.Instance
    if play then play:RefreshPlayerMoveDir(dir) end
  end
  joystick.OnStopTouch = function()
    local play = GamePlayMgr.Instance
    if play then play:StopPlayerMove() end
  end
end

function onOpen()
  SoundExtension.PlaySound(MUSIC_ID)
  target = gold()
  from = target
  elapsed = COUNT_SECONDS
  show(target)
  noAdsShown = nil
  stickShown = nil
end

-- Every frame: the player's data is looked up once and shared by the label and the buttons.
function update()
  local current = PlayerDataMgr.Instance
  if current ~= player then
    player = current
    normal = player and player.NormalDataMgr
  end
  local now = normal and normal:GetGold() or 0
  if now ~= target then
    from = shown
    target = now
    elapsed = 0
  end
  if elapsed < COUNT_SECONDS then
    elapsed = elapsed + Time.unscaledDeltaTime
    local t = math.min(elapsed / COUNT_SECONDS, 1)
    show(from + (target - from) * t)
  elseif shown ~= target then
    show(target)
  end
  if normal then
    local noAds = normal.IsNoAds
    if noAds ~= noAdsShown then
      noAdsShown = noAds
      noAdsButton:SetActive(not noAds)
    end
    local stick = normal.IsShowJoyStick
    if stick ~= stickShown then
      stickShown = stick
      joystickArea:SetActive(stick)
    end
  end
end
