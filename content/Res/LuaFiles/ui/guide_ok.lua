-- guide_ok: the tutorial's "well done" card. It decides: it stays until the player presses
-- Continue; the tutorial's own steps go on behind it.
function init()
  btnContinue.onClick:AddListener(function() self:CloseUIForm() end)
end
