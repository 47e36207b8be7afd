-- splash: the game's name over the loading workshop. It decides: it stays SECONDS of real time
-- after it opens, then fades out with the form's hide state.
local SECONDS = 1.5
local left = 0

function onOpen()
  left = SECONDS
end

function update()
  if left <= 0 then return end
  left = left - Time.unscaledDeltaTime
  if left <= 0 then self:CloseUIForm() end
end
