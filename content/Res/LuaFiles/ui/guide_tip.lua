-- guide_tip: the tutorial's line of advice (user data: the tip's number n). It decides: the
-- line shows the text "GuideTip<n>" in the player's language for a few seconds of real time,
-- then the form closes; a newer tip opens over it.
local left = 0

function onOpen(data)
  txtTip.text = DTLocalization.GetString("GameEvent", "GuideTip" .. tostring(data or 0))
  left = 6
end

function update()
  if left <= 0 then return end
  left = left - Time.unscaledDeltaTime
  if left <= 0 then self:CloseUIForm() end
end
