// The ad manager and the backend service client for scripts. Callbacks are Lua functions:
// (success) for rewarded ads, (success, body) for service calls.
#include <string>

#include "engine/host/AnalyticsProperties.h"
#include "engine/script/LuaClass.h"
#include "game/ads/AdMgr.h"
#include "game/backend/Decimal.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/lua/GameLuaBindingsParts.h"

namespace engine {

// User properties: a table of names to numbers, booleans or texts.
template <>
struct LuaArg<AnalyticsProperties> {
  // Walks the table at index and adds one property to out per entry. On a wrong type it returns
  // false with the reason in error; entries read before the bad one stay in out, so a caller must
  // not use out after a failure. An empty table succeeds and adds nothing.
  static bool Get(lua_State* L, int index, LuaBinding&, AnalyticsProperties& out,
                  std::string& error) {
    if (lua_type(L, index) != LUA_TTABLE) {
      error = std::string("table expected, got ") + luaL_typename(L, index);
      return false;
    }
    // The walk pushes keys and values, which would shift a relative index: -1 would name the
    // pushed nil instead of the table. The absolute index stays valid throughout.
    const int table = lua_absindex(L, index);
    // A nil key tells lua_next to start with the first entry.
    lua_pushnil(L);
    // lua_next pops the previous key and pushes the next key and its value, so inside the loop the
    // key is at -2 and the value at -1. At the end of the table it returns 0 and pushes nothing,
    // which leaves the stack as it was on entry.
    while (lua_next(L, table) != 0) {
      // The type is tested before lua_tostring is called because that function turns a number key
      // into a string in place, and lua_next could then no longer find its position in the table.
      if (lua_type(L, -2) != LUA_TSTRING) {
        // Leaving in the middle of the walk means dropping both the key and the value, so that the
        // stack is level again for the caller.
        lua_pop(L, 2);
        error = "property names must be strings";
        return false;
      }
      // Copied into a std::string because Lua owns the characters and the key is needed again for
      // the property and for the error text.
      const std::string key = lua_tostring(L, -2);
      switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
          out.Set(key, AnalyticsValue(lua_toboolean(L, -1) != 0));
          break;
        case LUA_TNUMBER:
          // Lua keeps integers and floats apart as subtypes, and the property does too: 3 is
          // stored as an int64_t, while 3.0 is stored as a double.
          if (lua_isinteger(L, -1))
            out.Set(key, AnalyticsValue(static_cast<int64_t>(lua_tointeger(L, -1))));
          else
            out.Set(key, AnalyticsValue(static_cast<double>(lua_tonumber(L, -1))));
          break;
        case LUA_TSTRING:
          out.Set(key, AnalyticsValue(std::string(lua_tostring(L, -1))));
          break;
        // Nested tables, functions and userdata end up here. Nil does not, since a Lua table
        // cannot hold a nil value.
        default:
          lua_pop(L, 2);
          error = "property '" + key + "' is not a number, boolean or string";
          return false;
      }
      // Drops the value but keeps the key, which the next lua_next call needs to go on from.
      lua_pop(L, 1);
    }
    return true;
  }
};

}  // namespace engine

namespace game::luabind {

namespace {

using engine::LuaClass;
using engine::LuaFunction;

// A price as scripts give it: a decimal text ("4.99").
Decimal Price(std::string_view text) {
  // Parse reports unreadable text as an empty optional. That becomes an exception quoting the
  // text, so no default price can slip into an order.
  const std::optional<Decimal> price = Decimal::Parse(text);
  if (!price) throw std::invalid_argument("not a decimal price: '" + std::string(text) + "'");
  return *price;
}

// Members whose C++ signature suits scripts are bound directly. The lambdas adapt the others: they
// move callbacks on, or accept a missing event text where the manager wants a string.
void RegisterAdMgr(engine::LuaBinding& binding) {
  engine::LuaEnum<AdMgr::BannerSize>(binding, "BannerSize",
                                     {{"Custom", AdMgr::BannerSize::Custom},
                                      {"BANNER", AdMgr::BannerSize::BANNER},
                                      {"LARGE", AdMgr::BannerSize::LARGE},
                                      {"RECTANGLE", AdMgr::BannerSize::RECTANGLE},
                                      {"SMART", AdMgr::BannerSize::SMART}});
  engine::LuaEnum<AdMgr::AdBannerPosition>(
      binding, "AdBannerPosition",
      {{"TOP", AdMgr::AdBannerPosition::TOP}, {"BOTTOM", AdMgr::AdBannerPosition::BOTTOM}});
  // The instance getter reads AdMgr::instance when it runs instead of capturing a pointer now, so
  // registration does not depend on the manager having been created.
  LuaClass<AdMgr>(binding, "AdMgr")
      .StaticReadOnly("instance", [] { return AdMgr::instance; })
      .Property("IsSkipAd", &AdMgr::IsSkipAd)
      .Property("bErrorClose", &AdMgr::bErrorClose)
      .Method("LoadReward", &AdMgr::LoadReward)
      .Method("IsRewardedVideoAvailable", &AdMgr::IsRewardedVideoAvailable)
      .Method("PlayAdReward",
              [](AdMgr& ads, const std::string& adName, AdMgr::RewardCallback callback) {
                ads.PlayAdReward(adName, std::move(callback));
              })
      .Method("IsInterstitialVideoAvailable", &AdMgr::IsInterstitialVideoAvailable)
      .Method("LoadInterstitialAd", &AdMgr::LoadInterstitialAd)
      .Method("PlayInterstitialAd",
              [](AdMgr& ads, const std::string& adName, AdMgr::AdCallback callback,
                 AdMgr::AdCallback onShowFailed) {
                ads.PlayInterstitialAd(adName, std::move(callback), std::move(onShowFailed));
              })
      .Method("ShowBanner", &AdMgr::ShowBanner)
      .Method("displayBanner", &AdMgr::displayBanner)
      .Method("hideBanner", &AdMgr::hideBanner)
      .Method("onRewardLoaded",
              [](AdMgr& ads, std::optional<std::string> e) { ads.onRewardLoaded(e.value_or("")); })
      .Method("onRewardFailedToLoad", &AdMgr::onRewardFailedToLoad)
      .Method("onRewardShow", &AdMgr::onRewardShow)
      .Method("onRewardUserEarned", &AdMgr::onRewardUserEarned)
      .Method("onInterstitialLoaded",
              [](AdMgr& ads, std::optional<std::string> e) {
                // The manager takes a plain string, so a missing e is passed on as an empty text.
                // The other handlers wrapped this way follow the same rule.
                ads.onInterstitialLoaded(e.value_or(""));
              })
      .Method("onInterstitialFailedToLoad", &AdMgr::onInterstitialFailedToLoad)
      .Method("onInterstitialShow", &AdMgr::onInterstitialShow)
      .Method("onInterstitialShowFailed",
              [](AdMgr& ads, std::optional<std::string> e) {
                ads.onInterstitialShowFailed(e.value_or(""));
              })
      .Method("onInterstitialClick", &AdMgr::onInterstitialClick)
      .Method("onInterstitialClose", &AdMgr::onInterstitialClose)
      .Method("onBannerLoaded", &AdMgr::onBannerLoaded)
      .Method("onBannerFailedToLoad", [](AdMgr& ads, std::optional<std::string> e) {
        ads.onBannerFailedToLoad(e.value_or(""));
      });
}

// Adds the page visit class and then the client that holds one. Lambdas appear where a getter and
// setter share one overloaded name, where arguments may be left out, and where a script's price
// text must become a Decimal.
void RegisterSdk(engine::LuaBinding& binding) {
  using Sdk = ZebSDKMgr;
  using Visit = Sdk::PageVisitInfo;
  LuaClass<Visit>(binding, "PageVisitInfo")
      .Property("PageId", &Visit::PageId)
      .Property("ArgInt1", &Visit::ArgInt1)
      .Property("ArgInt2", &Visit::ArgInt2)
      .Property("ArgInt3", &Visit::ArgInt3)
      .Property("ArgStr1", &Visit::ArgStr1)
      .Property("ArgStr2", &Visit::ArgStr2)
      .Property("ArgStr3", &Visit::ArgStr3);

  // instance and cdnUrl are statics of the client and are read through functions, so a script sees
  // their value at the time of access. Setting cdnUrl from a script changes it for the C++ side as
  // well.
  LuaClass<Sdk>(binding, "ZebSDKMgr")
      .StaticReadOnly("instance", [] { return Sdk::instance; })
      .StaticProperty(
          "cdnUrl", [] { return Sdk::cdnUrl; }, [](const std::string& url) { Sdk::cdnUrl = url; })
      .Static("LogCostTime", &Sdk::LogCostTime)
      .ReadOnly("AppVersion", [](Sdk& s) { return s.AppVersion(); })
      .Property(
          "IsAdPlaying", [](Sdk& s) { return s.IsAdPlaying(); },
          [](Sdk& s, bool v) { s.IsAdPlaying(v); })
      .Property(
          "IsInPurchase", [](Sdk& s) { return s.IsInPurchase(); },
          [](Sdk& s, bool v) { s.IsInPurchase(v); })
      .Property("UID", &Sdk::UID)
      .Property("UserId", &Sdk::UserId)
      .Property("BossId", &Sdk::BossId)
      .Property("applicationURL", &Sdk::applicationURL)
      .Property("facebookURL", &Sdk::facebookURL)
      .Property("facebookShareURL", &Sdk::facebookShareURL)
      .Property("EventId_CurrentPlayLevel", &Sdk::EventId_CurrentPlayLevel)
      // The visit lives in the client: a script that keeps it past the client gets an error.
      .Property(
          "lastPageVisitInfo",
          [](Sdk& s) {
            // The visit sits inside an optional member of the client, so the script gets a
            // reference tied to s as its owner, not a copy: writing a field such as PageId through
            // it changes the client's own visit. With no visit stored, an empty object is
            // returned.
            return s.lastPageVisitInfo ? engine::LuaObject::PartOf(&*s.lastPageVisitInfo, s)
                                       : engine::LuaObject();
          },
          [](Sdk& s, Visit* visit) {
            // A null visit clears the stored one. If the script assigns back the object it just
            // read, visit is the address of the stored value, and nothing needs to be done.
            // Otherwise the visit is copied, so later changes to the script's own object do not
            // reach the client.
            if (visit == nullptr)
              s.lastPageVisitInfo.reset();
            else if (!s.lastPageVisitInfo || &*s.lastPageVisitInfo != visit)
              s.lastPageVisitInfo = Visit(*visit);
          })
      .Method("AppStart", &Sdk::AppStart)
      .Method("CheckVersion", &Sdk::CheckVersion)
      .Method("UpdateAppStart", &Sdk::UpdateAppStart)
      .Method("UpdateResStart", &Sdk::UpdateResStart)
      .Method("UpdateResEnd", &Sdk::UpdateResEnd)
      .Method("Register", &Sdk::Register)
      .Method("UserLogin", &Sdk::UserLogin)
      .Method("OffLine", &Sdk::OffLine)
      .Method("StartHeart", &Sdk::StartHeart)
      .Method("GetUserData", &Sdk::GetUserData)
      .Method("GetUserBlockData", &Sdk::GetUserBlockData)
      .Method("SaveUserBlockData", &Sdk::SaveUserBlockData)
      .Method("GetUserScore", &Sdk::GetUserScore)
      .Method("SaveUserScore", &Sdk::SaveUserScore)
      .Method("GetScoreRank", &Sdk::GetScoreRank)
      .Method("Ad_ReadyPlay", &Sdk::Ad_ReadyPlay)
      .Method("Ad_PlayFailed", &Sdk::Ad_PlayFailed)
      .Method("Ad_FinishAward", &Sdk::Ad_FinishAward)
      .Method("LevelStart", &Sdk::LevelStart)
      .Method("LevelResult", &Sdk::LevelResult)
      .Method("LevelExit", &Sdk::LevelExit)
      .Method("OrderAdd",
              [](Sdk& s, const std::string& productId, std::string_view price,
                 const std::string& moneyName, Sdk::Callback callback, OptText extend1,
                 OptText extend2, OptText orderId) {
                // Price throws before OrderAdd is entered, so a text that is not a decimal places
                // no order. The price comes as text such as "4.99" because a Lua float cannot hold
                // that amount exactly.
                s.OrderAdd(productId, Price(price), moneyName, std::move(callback),
                           std::move(extend1), std::move(extend2), std::move(orderId));
              })
      .Method("OrderUpdate",
              [](Sdk& s, const std::string& orderId, const std::string& productId,
                 std::string_view price, int payStatus, int orderStatus, Sdk::Callback callback,
                 OptText extend1, OptText extend2, OptText thirdOrderId) {
                // As with OrderAdd, a bad price throws before the client is called, and the order
                // is left untouched.
                s.OrderUpdate(orderId, productId, Price(price), payStatus, orderStatus,
                              std::move(callback), std::move(extend1), std::move(extend2),
                              std::move(thirdOrderId));
              })
      .Method("GetOrderInfo", &Sdk::GetOrderInfo)
      .Method("GetServerTimestamp", &Sdk::GetServerTimestamp)
      .Method("SimpleEventAdd", &Sdk::SimpleEventAdd)
      .Method("Feedback", &Sdk::Feedback)
      .Method("RedeemCode", &Sdk::RedeemCode)
      .Method("LogPageVisit", &Sdk::LogPageVisit)
      .Method("LogPageExit", &Sdk::LogPageExit)
      .Method("LogButtonClick", &Sdk::LogButtonClick)
      .Method("EqualLastPageId", &Sdk::EqualLastPageId)
      .Method("LogButtonClick_ToPageVisitInfo", &Sdk::LogButtonClick_ToPageVisitInfo)
      .Method("LogEvent_UnlockPos", &Sdk::LogEvent_UnlockPos)
      .Method("LogEvent_UnlockArea", &Sdk::LogEvent_UnlockArea)
      .Method("UserProfileSet",
              [](Sdk& s, engine::AnalyticsProperties properties, std::optional<float> delay) {
                // Without a delay from the script, 0 is passed. The properties table has been
                // converted by the LuaArg specialization above, so a bad entry is refused before
                // this body runs.
                s.UserProfileSet(std::move(properties), delay.value_or(0.0f));
              })
      .Method("UserProfileSetOnce", &Sdk::UserProfileSetOnce)
      .Method("PostFormMsgAsync",
              [](Sdk& s, const std::string& api, std::optional<Sdk::FieldMap> fields,
                 Sdk::Callback callback) {
                // A missing table is passed as a null pointer, which stays distinct from an empty
                // table. The pointer refers to this lambda's own parameter and is good only until
                // the call returns; it must not be kept for the reply.
                s.PostFormMsgAsync(api, fields ? &*fields : nullptr, std::move(callback));
              })
      .Method("SendHttpMsg_Zeb",
              [](Sdk& s, const std::string& api, std::optional<Sdk::FieldMap> fields,
                 Sdk::Callback callback, std::optional<int> timeOut) {
                // The fields pointer follows the same rule as in PostFormMsgAsync: null when left
                // out, and valid during the call. A missing timeOut becomes the client's default,
                // in seconds.
                s.SendHttpMsg_Zeb(api, fields ? &*fields : nullptr, std::move(callback),
                                  timeOut.value_or(Sdk::kDefaultTimeOutSec));
              })
      .Method("SendHttpMsg",
              [](Sdk& s, const std::string& url, std::optional<Sdk::FieldMap> fields,
                 const std::string& method, Sdk::Callback callback, std::optional<int> timeOut) {
                // SendHttpMsg takes a map and not a pointer, so here a missing table and an empty
                // one come to the same thing, a request without fields.
                s.SendHttpMsg(url, fields.value_or(Sdk::FieldMap{}), method, std::move(callback),
                              timeOut.value_or(Sdk::kDefaultTimeOutSec));
              })
      .Method("PostFormMsgAsync_WhiteBytes", [](Sdk& s, const std::string& api,
                                                std::optional<Sdk::FieldMap> fields,
                                                LuaFunction callback) {
        // The script function is captured by value, so the reply handler holds its own handle to
        // it after this lambda has returned.
        s.PostFormMsgAsync_WhiteBytes(api, fields ? &*fields : nullptr,
                                      [callback](bool ok, const std::optional<Sdk::Bytes>& bytes) {
                                        // The callback may be left out; the request is still sent
                                        // and its reply is dropped here.
                                        if (!callback) return;
                                        // The bytes are handed over as a Lua string, which may
                                        // contain zero bytes. A reply with an empty body gives an
                                        // empty string, while a reply without bytes gives nil, so
                                        // a script can tell the two apart.
                                        if (bytes)
                                          callback(ok, std::string(bytes->begin(), bytes->end()));
                                        else
                                          callback(ok, engine::LuaValue());
                                      });
      });
}

}  // namespace

// The single way into this group; both helpers are private to the file.
void RegisterBackend(engine::LuaBinding& binding) {
  RegisterAdMgr(binding);
  RegisterSdk(binding);
}

}  // namespace game::luabind
