-- UITestLua: a form for trying the script host: a counter that "+1" raises. It decides: the
-- count lives in this form's environment, so it survives closing and reopening the form.
count = 0

local function show()
  txtCount.text = tostring(count)
end

function init()
  btnAdd.onClick:AddListener(function()
    count = count + 1
    show()
  end)
  btnClose.onClick:AddListener(function() self:CloseUIForm() end)
end

function onOpen()
  show()
end
