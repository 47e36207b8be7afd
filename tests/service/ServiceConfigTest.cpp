/*
 * Checks how the service's configuration is read from a JSON file and a separate key file, with an
 * environment variable that can replace the key. The fixture writes both files into a temporary
 * directory, and each test then loads them and looks at the values or at the message of the
 * failure. Messages have to name the file and the faulty element but must not reveal a key. The
 * environment is shared by the whole test program, so it is cleaned around every test.
 */
#include "service/ServiceConfig.h"

#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace service {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kFileKey = "00112233445566778899aabbccddeeff";
constexpr const char* kEnvKey = "ffeeddccbbaa99887766554433221100";

class ServiceConfigTest : public ::testing::Test {
 protected:
  // A variable inherited from the developer's shell would override the key file and change the
  // results.
  void SetUp() override { unsetenv(ServiceConfig::kSignKeyEnv); }
  void TearDown() override { unsetenv(ServiceConfig::kSignKeyEnv); }

  // Puts the key next to the configuration, where the relative name "sign.key" must find it. The
  // key is followed by a line break, as an editor would leave it, and loading has to cope with
  // that. Each stream is a temporary that closes at the end of its statement, so the files are
  // complete before anything is loaded.
  std::filesystem::path Write(const std::string& json, const std::string& key = kFileKey) {
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config" / "sign.key") << key << "\n";
    std::ofstream(dir / "config" / "client.json") << json;
    return dir / "config" / "client.json";
  }

  // The message a failing load gives.
  std::string LoadError(const std::filesystem::path& file) {
    // Only ServiceConfigError is caught. Any other exception type escapes and fails the test, so
    // this also checks the kind of error.
    try {
      ServiceConfig::Load(file);
    } catch (const ServiceConfigError& e) {
      return e.what();
    }
    // Records the failure without stopping; the empty text returned then fails the caller's
    // expectation too.
    ADD_FAILURE() << "loading " << file << " did not fail";
    return {};
  }

  testsupport::TempDir dir;
  const std::string good = R"({"bossId": "84933", "signKeyFile": "sign.key",
      "versionCheck": {"AdOut_Interval": 120, "AdOut_Interval_NewUser": 180, "AbTest_Local": 0},
      "redeemCodes": {"WELCOME": "Gold:100"}})";
};

TEST_F(ServiceConfigTest, ReadsKeyRelativeToTheFileAndTheVersionCheckAnswer) {
  const ServiceConfig config = ServiceConfig::Load(Write(good));
  EXPECT_EQ(config.SignKey(), kFileKey);
  EXPECT_EQ(config.BossId(), "84933");
  EXPECT_EQ(config.VersionCheckData(),
            nlohmann::json::parse(
                R"({"AdOut_Interval": 120, "AdOut_Interval_NewUser": 180, "AbTest_Local": 0})"));
  EXPECT_EQ(config.RedeemCodes().at("WELCOME"), "Gold:100");
  // The source is a description of where the key came from, so it must not contain the key.
  EXPECT_THAT(config.SignKeySource(), Not(HasSubstr(kFileKey)));
}

TEST_F(ServiceConfigTest, EnvironmentKeyOverridesTheFile) {
  setenv(ServiceConfig::kSignKeyEnv, kEnvKey, 1);
  const ServiceConfig config = ServiceConfig::Load(Write(good));
  EXPECT_EQ(config.SignKey(), kEnvKey);
  EXPECT_EQ(config.SignKeySource(), ServiceConfig::kSignKeyEnv);
}

TEST_F(ServiceConfigTest, MalformedKeysAreRefusedWithoutShowingThem) {
  // It has the right length and differs from a valid key only in its upper-case letters.
  const std::string badKey = "00112233445566778899AABBCCDDEEFF";
  EXPECT_THAT(
      LoadError(Write(good, badKey)),
      AllOf(HasSubstr("sign.key"), HasSubstr("32 lowercase hexadecimal"), Not(HasSubstr(badKey))));
  // The key file written below is valid, so the error shows that a malformed variable is refused
  // and not passed over in favour of the file.
  setenv(ServiceConfig::kSignKeyEnv, "short", 1);
  EXPECT_THAT(LoadError(Write(good)), HasSubstr(ServiceConfig::kSignKeyEnv));
}

TEST_F(ServiceConfigTest, FaultsNameTheFileAndTheElement) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // The rows go from text that is no JSON at all down to a single element of the wrong type. A
  // misspelt key has to be reported, as it would otherwise go unnoticed and the intended setting
  // would be missing.
  const Case cases[] = {
      {"not json", "is not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"signKeyFile": "sign.key"})", "\"versionCheck\" is missing"},
      {R"({"signKeyFile": "sign.key", "versionCheck": {}})", "versionCheck.AdOut_Interval"},
      {R"({"signKeyFile": "sign.key", "versionCheck": {"AdOut_Interval": "120"}})",
       "\"versionCheck.AdOut_Interval\" is not an integer"},
      {R"({"signKeyFile": "sign.key", "versionCheck": {"AdOut_Interval": -5}})", "negative"},
      {R"({"signKeyFile": "sign.key", "versionCheck": {"AdOut_Interval": 1, "AdOutInterval": 2}})",
       "unknown key \"AdOutInterval\""},
      {R"({"signKeyFile": "missing.key", "versionCheck": {"AdOut_Interval": 1}})", "missing.key"},
      {R"({"versionCheck": {"AdOut_Interval": 1}})", "\"signKeyFile\""},
      {R"({"signKeyFile": "sign.key", "versionCheck": {"AdOut_Interval": 1},
          "redeemCodes": {"X": 5}})",
       "\"redeemCodes.X\""},
  };
  for (const Case& c : cases) {
    const auto file = Write(c.json);
    EXPECT_THAT(LoadError(file), AllOf(HasSubstr(file.string()), HasSubstr(c.expected))) << c.json;
  }
  EXPECT_THAT(LoadError(dir / "nowhere.json"), HasSubstr("nowhere.json"));
}

TEST_F(ServiceConfigTest, OptionalVersionCheckKeysMayBeLeftOut) {
  const auto file = Write(R"({"signKeyFile": "sign.key", "versionCheck": {"AdOut_Interval": 60}})");
  const ServiceConfig config = ServiceConfig::Load(file);
  // Comparing the whole object shows that keys left out stay out and are not filled with defaults.
  EXPECT_EQ(config.VersionCheckData(), nlohmann::json::parse(R"({"AdOut_Interval": 60})"));
}

// The refused keys are 34 characters long, 31 characters long, and 32 characters with a 'g' in
// front.
TEST(ServiceConfigKeyTest, ValidKeysAre32LowercaseHexCharacters) {
  EXPECT_TRUE(ServiceConfig::IsValidSignKey(kFileKey));
  EXPECT_FALSE(ServiceConfig::IsValidSignKey("0011223344556677889900aabbccddeeff"));
  EXPECT_FALSE(ServiceConfig::IsValidSignKey("0011223344556677889aabbccddeeff"));
  EXPECT_FALSE(ServiceConfig::IsValidSignKey("g0112233445566778899aabbccddeeff"));
}

}  // namespace
}  // namespace service
