// The request signature and the common fields: what gets signed, in which order, and with
// which values.

#include <gtest/gtest.h>

#include "BackendWorld.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/device/ZebUtility.h"

namespace backendtest {
namespace {

using game::ZebSDKMgr;
using FieldMap = ZebSDKMgr::FieldMap;

// Each test gets its own world with fixed identity values, so the signed text can be written out
// by hand. UID and UserId are both "abc", which means a test that has to tell them apart passes
// its own UserId.
class SignatureTest : public ::testing::Test {
 protected:
  SignatureTest() : world(Options()) {
    // The identity of the heartbeat example.
    world.Backend().UID = "abc";
    world.Backend().UserId = "abc";
    world.Backend().BossId = "84933";
  }
  // Static because the constructor calls it in the initializer list, before world exists. The
  // version text "1.2.3" reaches the requests as the number 123.
  static BackendWorld::Options Options() {
    BackendWorld::Options options;
    options.appVersion = "1.2.3";
    return options;
  }
  BackendWorld world;
};

TEST_F(SignatureTest, HeartbeatExampleSignsTheValuesInKeyOrderFollowedByTheKey) {
  const FieldMap fields{{"IntervalSeond", "60"}};
  // The signed text joins values only, without key names or separators: "123" + "84933" + "60" +
  // "abc" + "abc". The odd spelling IntervalSeond is the key as sent, and it sorts between BossId
  // and UID.
  const ZebSDKMgr::SignedRequest request =
      world.Backend().BuildSignedRequest("api/Login/Heart", &fields);
  // AppVersion, BossId, IntervalSeond, UID, UserId.
  EXPECT_EQ(ZebSDKMgr::TextToSign(request.fields), "1238493360abcabc");
  // TextToSign returns the text without the key, so the key is appended here before hashing.
  EXPECT_EQ(request.fields.at("Sign"),
            game::ZebUtility::Md5(std::string("1238493360abcabc") + kTestKey));
  EXPECT_EQ(request.url, world.config->BaseUrl() + "api/Login/Heart");
}

TEST_F(SignatureTest, CommonFieldsAndSignedText) {
  // Here callerFields is what a caller passes in, and the two expectations describe the request
  // after the common fields are merged in. A common field is filled only where the caller left it
  // out.
  struct Case {
    const char* name;
    FieldMap callerFields;
    FieldMap expectedFields;  // without Sign
    std::string expectedText;
  };
  // In the second case the caller's AppVersion "9" and BossId "1" replace 123 and 84933, so the
  // text is "9" + "1" + "abc" + "abc". In the ordinal case the added keys land among the common
  // ones: 123, 1, 84933, abc, abc, 0, 2, 3.
  const Case cases[] = {
      {"caller's UserId is kept",
       {{"UserId", "player-7"}},
       {{"AppVersion", "123"}, {"BossId", "84933"}, {"UID", "abc"}, {"UserId", "player-7"}},
       "12384933abcplayer-7"},
      {"caller's BossId and AppVersion are kept",
       {{"BossId", "1"}, {"AppVersion", "9"}},
       {{"AppVersion", "9"}, {"BossId", "1"}, {"UID", "abc"}, {"UserId", "abc"}},
       "91abcabc"},
      {"an empty value is sent and signs as nothing",
       {{"Value", ""}, {"Key", "k"}},
       {{"AppVersion", "123"},
        {"BossId", "84933"},
        {"Key", "k"},
        {"UID", "abc"},
        {"UserId", "abc"},
        {"Value", ""}},
       "12384933kabcabc"},
      // Byte order puts capitals before '_' before lower case; a culture-aware order would not.
      {"keys in ordinal order",
       {{"a", "3"}, {"_", "2"}, {"B", "1"}, {"ZZ", "0"}},
       {{"AppVersion", "123"},
        {"B", "1"},
        {"BossId", "84933"},
        {"UID", "abc"},
        {"UserId", "abc"},
        {"ZZ", "0"},
        {"_", "2"},
        {"a", "3"}},
       "123184933abcabc023"},
      {"a stale signature in the caller's map is replaced, not signed",
       {{"Sign", "ffff"}},
       {{"AppVersion", "123"}, {"BossId", "84933"}, {"UID", "abc"}, {"UserId", "abc"}},
       "12384933abcabc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ZebSDKMgr::SignedRequest request =
        world.Backend().BuildSignedRequest("api/Data/SaveUserBlockData", &c.callerFields);
    // Work on a copy, because the checks below need the fields with Sign still in them. They show
    // that TextToSign leaves Sign out by itself.
    FieldMap withoutSign = request.fields;
    // An erase count of 1 proves that the request carried a signature. The whole-map comparison
    // that follows then also catches any unexpected extra field.
    ASSERT_EQ(withoutSign.erase("Sign"), 1u);
    EXPECT_EQ(withoutSign, c.expectedFields);
    EXPECT_EQ(ZebSDKMgr::TextToSign(request.fields), c.expectedText);
    EXPECT_EQ(request.fields.at("Sign"), game::ZebUtility::Md5(c.expectedText + kTestKey));
  }
}

TEST_F(SignatureTest, AbsentMapGetsTheCommonFieldsOnly) {
  const ZebSDKMgr::SignedRequest request = world.Backend().BuildSignedRequest("api/x", nullptr);
  // The five are AppVersion, BossId, UID, UserId and Sign.
  EXPECT_EQ(request.fields.size(), 5u);
  EXPECT_EQ(ZebSDKMgr::TextToSign(request.fields), "12384933abcabc");
}

TEST_F(SignatureTest, RequestNameBeginningWithHttpIsTheWholeUrl) {
  EXPECT_EQ(ZebSDKMgr::RequestUrl("https://other.example/x/api/Common/getTimestamp"),
            "https://other.example/x/api/Common/getTimestamp");
  EXPECT_EQ(ZebSDKMgr::RequestUrl("api/Login/Heart"), world.config->BaseUrl() + "api/Login/Heart");
}

TEST_F(SignatureTest, InvalidRequestUrlIsRefusedWhileBuilding) {
  // The base URL is static state, so overwriting it gives the relative name below a host with a
  // space in it, which is not a valid URL.
  ZebSDKMgr::appServerUrl = "http://bad host/plimo/";
  EXPECT_THROW(world.Backend().BuildSignedRequest("api/Login/Heart", nullptr),
               std::invalid_argument);
  // This name begins with "http", so it stands as the whole URL and is refused for its own single
  // slash, whatever the base is.
  EXPECT_THROW(world.Backend().BuildSignedRequest("http:/missing-slash", nullptr),
               std::invalid_argument);
}

TEST(AppVersionTest, VersionTextGivesTheNumericVersion) {
  // The first three parts are joined as digits, not weighted: "1.10.3" gives 1103. A fourth part
  // is dropped, missing parts add nothing ("2.0" gives 20), and leading zeros vanish ("0.0.1"
  // gives 1).
  const std::pair<const char*, int> cases[] = {
      {"1.2.3", 123}, {"1.10.3", 1103}, {"2.0", 20}, {"1.2.3.4", 123}, {"7", 7}, {"0.0.1", 1},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ZebSDKMgr::ParseAppVersion(text), expected);
  }
}

TEST(AppVersionTest, TextsThatGiveNoNumberAreRefused) {
  // The last text consists of digits only but joins to 99999999999, which does not fit a 32-bit
  // int. The "-2" part is refused even though it would read as a signed number.
  for (const char* text : {"", "1.a.3", "v1.2", "1.-2", "99999.99999.9"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ZebSDKMgr::ParseAppVersion(text), std::invalid_argument);
  }
}

TEST(AppVersionTest, ManagerComputesItFromTheConfiguredText) {
  BackendWorld::Options options;
  options.appVersion = "1.10.3";
  BackendWorld world(options);
  EXPECT_EQ(world.Backend().AppVersion(), 1103);
  game::ZebSDKMgr::FieldMap fields;
  world.Backend().AddCommonFields(fields);
  EXPECT_EQ(fields.at("AppVersion"), "1103");
}

}  // namespace
}  // namespace backendtest
