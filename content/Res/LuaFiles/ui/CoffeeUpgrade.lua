-- CoffeeUpgrade: upgrades of the coffee machine (user data: the area index, 1): brewing speed, cups on the counter and cups the player carries.
-- It decides: gold buys the next level when the player has its price (the button is
-- disabled otherwise); the free button gives the same level after a rewarded ad; the last
-- level shows MAX. The panel refreshes every frame, so gold earned while it is open counts.
local panel

function init()
  panel = UpgradePanel.new(self, {
    { group = track1, buff = BuffEffectType.BuffEffectCoffeeYield },
    { group = track2, buff = BuffEffectType.BuffEffectCoffeeCapacity },
    { group = track3, buff = BuffEffectType.BuffEffectLeadingCoffee },
  }, btnClose)
end

function onOpen(area)
  panel:open(area)
end

function update()
  panel:refresh()
end
