-- VendingUpgrade: upgrades of a vending machine (user data: the area index): the coins of each sale.
-- It decides what every upgrade panel does (UpgradePanel.serve in common.lua).
UpgradePanel.serve(_ENV, {
  BuffEffectType.BuffEffectVending,
})
