-- UISettings: music, sound, vibration and the stick's visibility. It decides: each switch is
-- stored the moment it flips (the player data writes the settings store at once), so closing
-- the form any way keeps what was chosen; the music stops or starts again at once with its
-- switch; the version line shows the table's app version.
local MUSIC_ID = 101
local function data()
  return PlayerDataMgr.Instance.NormalDataMgr
end

local SWITCHES = {
  { toggle = function() return tglMusic end, field = "IsEnableMusic" },
  { toggle = function() return tglSound end, field = "IsEnableSound" },
  { toggle = function() return tglVibration end, field = "IsEnableShake" },
  { toggle = function() return tglJoystick end, field = "IsShowJoyStick" },
}

function init()
  btnClose.onClick:AddListener(function() self:CloseUIForm() end)
  for _, s in ipairs(SWITCHES) do
    s.toggle().onValueChanged:AddListener(function(on)
      data()[s.field] = on
      if s.field == "IsEnableMusic" then
        if on then SoundExtension.PlaySound(MUSIC_ID) else SoundExtension.StopMusic() end
      end
    end)
  end
end

function onOpen()
  for _, s in ipairs(SWITCHES) do s.toggle():SetIsOnWithoutNotify(data()[s.field]) end
  txtVersion.text = StringUtil.format(L("Setting", "Version"), "1.0")
end
