-- event_lock_play: the offer to lock an area's rest place (user data: the area index). It
-- decides: the offer is counted each time it shows (AddLockRestAskCount, which the makers'
-- chance reads); "Wake up" plays a rewarded ad and only a granted reward locks the rest place,
-- then the form closes; a refused or failed ad leaves the offer open; the close button declines.
local area = 0

function init()
  btnClose.onClick:AddListener(function() self:CloseUIForm() end)
  btnWakeUp.onClick:AddListener(function()
    AdMgr.instance:PlayAdReward("ClosePlayArea", function(ok)
      if not ok then return end
      MapEntityMgr.Instance:LockRestPos(area)
      self:CloseUIForm()
    end)
  end)
end

function onOpen(userData)
  area = math.tointeger(userData) or 0
  local player = PlayerDataMgr.Instance
  if player then player.PosUnlockDataMgr:AddLockRestAskCount(area) end
end
