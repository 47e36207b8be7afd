-- show_msg: a toast (user data: show_msg_userdata with msg and durtion). It decides: the text
-- shows for its duration in real time, so a paused game does not keep it up, then the form
-- hides; a toast without a duration stays 2 seconds.
local left = 0

function onOpen(data)
  if data then
    txtMsg.text = data.msg
    left = data.durtion
  else
    txtMsg.text = ""
    left = 2
  end
end

function update()
  if left <= 0 then return end
  left = left - Time.unscaledDeltaTime
  if left <= 0 then self:CloseUIForm() end
end
