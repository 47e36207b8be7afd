-- guide_tip: the tutorial's line of advice (user data: the tip's number n). It decides: the
-- line shows the text "GuideTip<n>" in the player's language for a few seconds of real time,
-- then the form closes; a newer tip replaces it at once (the tips' count is shared by every
-- tip form), so two lines never show over each other.
local left = 0
local mine = 0

function onOpen(data)
  txtTip.text = DTLocalization.GetString("GameEvent", "GuideTip" .. tostring(data or 0))
  left = 6
  _G.guideTipsOpened = (_G.guideTipsOpened or 0) + 1
  mine = _G.guideTipsOpened
end

function update()
  if left <= 0 then return end
  left = left - Time.unscaledDeltaTime
  if mine ~= _G.guideTipsOpened then left = 0 end
  if left <= 0 then self:CloseUIForm() end
end
