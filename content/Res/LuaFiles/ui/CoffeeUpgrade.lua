-- CoffeeUpgrade: upgrades of the coffee machine (user data: the area index, 1): brewing speed, cups on the counter and cups the player carries.
-- It decides what every upgrade panel does (UpgradePanel.serve in common.lua).
UpgradePanel.serve(_ENV, {
  BuffEffectType.BuffEffectCoffeeYield,
  BuffEffectType.BuffEffectCoffeeCapacity,
  BuffEffectType.BuffEffectLeadingCoffee,
})
