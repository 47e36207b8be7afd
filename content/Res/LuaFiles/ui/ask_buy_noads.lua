-- ask_buy_noads: the one-time no-ads offer after the first interstitial. It decides: "Buy"
-- starts the purchase (the desktop build simulates the store and records the order at the game
-- service); the form closes with a thank-you toast once the player owns no-ads, so a purchase
-- that fails leaves the offer open; "No, thanks" declines. A player who owns no-ads already
-- never sees it.
local function owns_no_ads()
  local player = PlayerDataMgr.Instance
  return player ~= nil and player.NormalDataMgr.IsNoAds
end

function init()
  btnBuy.onClick:AddListener(function() NoAdsPurchase.Buy() end)
  btnNoThanks.onClick:AddListener(function() self:CloseUIForm() end)
end

function onOpen()
  if owns_no_ads() then self:CloseUIForm() end
end

local closing = false

function update()
  btnBuy.interactable = not NoAdsPurchase.IsBuying()
  if owns_no_ads() and not closing then
    closing = true
    self:CloseUIForm()
  end
end

function onClose()
  closing = false
end
