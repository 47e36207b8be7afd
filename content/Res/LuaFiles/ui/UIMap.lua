-- UIMap: the minimap. It decides: the minimap camera shows while the form is open; a drag
-- moves the camera against the finger (DRAG_SCALE world units per screen pixel), clamped by
-- the camera; the area buttons scroll to each area's centre in SCROLL_SECONDS.
local DRAG_SCALE = 0.05
local SCROLL_SECONDS = 0.5
local AREA_X = { [0] = 0, [1] = 40, [2] = 80 }

local function camera()
  return MinimapCamera.Instance
end

function init()
  btnClose.onClick:AddListener(function() self:CloseUIForm() end)
  minimap.OnLuaDrag = function(dx, dy)
    local cam = camera()
    if cam then cam:Move(-dx * DRAG_SCALE, 0) end
  end
  for area = 0, 2 do
    _ENV["btnArea" .. area].onClick:AddListener(function()
      local cam = camera()
      if cam then cam:ScrollTo(AREA_X[area], SCROLL_SECONDS) end
    end)
  end
end

function onOpen()
  local map = MapEntityMgr.Instance
  if map then map:ShowMinimapCamera(true) end
end

function onClose()
  local map = MapEntityMgr.Instance
  if map then map:ShowMinimapCamera(false) end
end
