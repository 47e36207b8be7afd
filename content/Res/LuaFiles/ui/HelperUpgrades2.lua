-- HelperUpgrades2: upgrades of the HR office of area 1 (user data: the area index).
-- It decides what every upgrade panel does (UpgradePanel.serve in common.lua).
UpgradePanel.serve(_ENV, {
  BuffEffectType.BuffEffectWorkersHire,
  BuffEffectType.BuffEffectWorkersCollect,
  BuffEffectType.BuffEffectWorkersCapacity,
})
