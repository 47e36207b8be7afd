-- Lead_Upgrades: upgrades of the manager office (user data: the area index): the player's collect speed and carry capacity and the makers' speed.
-- It decides what every upgrade panel does (UpgradePanel.serve in common.lua).
UpgradePanel.serve(_ENV, {
  BuffEffectType.BuffEffectLeadingCollect,
  BuffEffectType.BuffEffectLeadingCapacity,
  BuffEffectType.BuffEffectWorkersDispose,
})
