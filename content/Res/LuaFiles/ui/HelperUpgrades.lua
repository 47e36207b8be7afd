-- HelperUpgrades: upgrades of the HR office of area 0 (user data: the area index).
-- It decides: gold buys the next level when the player has its price (the button is
-- disabled otherwise); the free button gives the same level after a rewarded ad; the last
-- level shows MAX. The panel refreshes every frame, so gold earned while it is open counts.
local panel

function init()
  panel = UpgradePanel.new(self, {
    { group = track1, buff = BuffEffectType.BuffEffectWorkersHire },
    { group = track2, buff = BuffEffectType.BuffEffectWorkersCollect },
    { group = track3, buff = BuffEffectType.BuffEffectWorkersCapacity },
  }, btnClose)
end

function onOpen(area)
  panel:open(area)
end

function update()
  panel:refresh()
end
