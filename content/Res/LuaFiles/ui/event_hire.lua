-- event_hire: a free helper for a rewarded ad (user data: the area index). It decides: the
-- reward raises the area's hire track by one level (the same as buying it at the HR office), and
-- the form closes; at the last hire level the offer closes at once without an ad.
local area = 0

local function at_last_level()
  local buffs = PlayerDataMgr.Instance.BuffDataMgr
  local hire = BuffEffectType.BuffEffectWorkersHire
  return buffs:GetCurrActiveBuffLevel(area, hire) >= buffs:GetBuffMaxLevel(area, hire) - 1
end

function init()
  btnClose.onClick:AddListener(function() self:CloseUIForm() end)
  btnFree.onClick:AddListener(function()
    AdMgr.instance:PlayAdReward("OtherReward", function(ok)
      if not ok then return end
      PlayerDataMgr.Instance.BuffDataMgr:UpgradeBuffLevel(area, BuffEffectType.BuffEffectWorkersHire)
      self:CloseUIForm()
    end)
  end)
end

function onOpen(userData)
  area = math.tointeger(userData) or 0
  if at_last_level() then self:CloseUIForm() end
end
