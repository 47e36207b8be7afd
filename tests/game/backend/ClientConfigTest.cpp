// The client configuration file: what it yields, how the environment overrides it, and the
// errors for a bad file.

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "game/backend/ClientConfig.h"
#include "support/TempDir.h"

namespace backendtest {
namespace {

using game::ClientConfig;
using game::ClientConfigError;

// Two different 32-digit hex keys, so that a result shows whether the key came from the key file
// or from the environment.
constexpr const char* kFileKey = "00112233445566778899aabbccddeeff";
constexpr const char* kEnvKey = "ffeeddccbbaa99887766554433221100";

// Stands in for the process environment. The returned lookup owns its copy of the map, so it stays
// usable after the argument is gone. A name that is not in the map gives nullopt, while one mapped
// to "" gives an empty string; Load is expected to treat both as unset.
ClientConfig::Environment EnvOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Each test starts with a directory of its own that already holds a good sign.key. Write puts the
// configuration beside it, which is where the relative name "sign.key" in ValidDoc has to be
// found.
class ClientConfigTest : public ::testing::Test {
 protected:
  // The member dir is built before this body runs. The temporary stream closes at the end of the
  // statement, so the key is on disk before a test loads it. The newline must not end up in the
  // key: tests compare SignKey with kFileKey, which has none.
  ClientConfigTest() { std::ofstream(dir / "sign.key") << kFileKey << "\n"; }

  // The name is fixed, so a second call in the same test replaces the earlier document.
  std::filesystem::path Write(const nlohmann::json& doc) {
    const auto file = dir / "client.json";
    std::ofstream(file) << doc.dump();
    return file;
  }

  // The secondary URL uses port 8402 but secondaryPort is 9000, so an expected URL tells which of
  // the two settings was used.
  static nlohmann::json ValidDoc() {
    return {{"baseUrl", "https://game.example/plimo/"},
            {"secondaryBaseUrl", "https://game.example:8402/plimo/"},
            {"secondaryPort", 9000},
            {"bossId", "777"},
            {"appVersion", "1.2.3"},
            {"signKeyFile", "sign.key"}};
  }

  testsupport::TempDir dir{"stackworks-clientconfig"};
};

TEST_F(ClientConfigTest, ShippedConfigurationLoads) {
  // Reads the configuration from the source tree itself, with an empty environment so that
  // variables set on the machine cannot change the result.
  const auto file = std::filesystem::path(STACKWORKS_SOURCE_DIR) / "content/config/client.json";
  const ClientConfig config = ClientConfig::Load(file, EnvOf({}));
  EXPECT_EQ(config.BossId(), "84933");
  EXPECT_TRUE(ClientConfig::IsValidSignKey(config.SignKey()));
  EXPECT_EQ(config.BaseUrl().substr(config.BaseUrl().size() - 7), "/plimo/");
  EXPECT_EQ(config.AppVersion(), 100);
}

TEST_F(ClientConfigTest, FileValuesAndEnvironmentOverrides) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string primary;
    std::string secondary;
    std::string key;
  };
  const Case cases[] = {
      {"file only",
       {},
       "https://game.example/plimo/",
       "https://game.example:8402/plimo/",
       kFileKey},
      {"primary from the environment: the secondary follows it on the secondary port",
       {{"STACKWORKS_SERVICE_URL", "http://127.0.0.1:5000/plimo/"}},
       "http://127.0.0.1:5000/plimo/",
       "http://127.0.0.1:9000/plimo/",
       kFileKey},
      {"both URLs from the environment",
       {{"STACKWORKS_SERVICE_URL", "http://127.0.0.1:5000/plimo/"},
        {"STACKWORKS_SERVICE_URL2", "http://127.0.0.1:5001/plimo/"}},
       "http://127.0.0.1:5000/plimo/",
       "http://127.0.0.1:5001/plimo/",
       kFileKey},
      {"key from the environment",
       {{"STACKWORKS_SIGN_KEY", kEnvKey}},
       "https://game.example/plimo/",
       "https://game.example:8402/plimo/",
       kEnvKey},
      {"empty variables count as unset",
       {{"STACKWORKS_SERVICE_URL", ""}, {"STACKWORKS_SIGN_KEY", ""}},
       "https://game.example/plimo/",
       "https://game.example:8402/plimo/",
       kFileKey},
  };
  // One file serves all the cases; they differ in the environment alone.
  const auto file = Write(ValidDoc());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClientConfig config = ClientConfig::Load(file, EnvOf(c.env));
    EXPECT_EQ(config.BaseUrl(), c.primary);
    EXPECT_EQ(config.SecondaryBaseUrl(), c.secondary);
    EXPECT_EQ(config.SignKey(), c.key);
    EXPECT_EQ(config.SignKeySource().find(c.key), std::string::npos) << "the key is never shown";
    EXPECT_EQ(config.BossId(), "777");
    EXPECT_EQ(config.AppVersionText(), "1.2.3");
    // The numeric version is the text without its dots: "1.2.3" gives 123.
    EXPECT_EQ(config.AppVersion(), 123);
  }
}

TEST_F(ClientConfigTest, SecondaryIsDerivedWithTheDefaultPortWhenNotGiven) {
  nlohmann::json doc = ValidDoc();
  // With both secondary settings gone, the secondary URL keeps the scheme, host and path of
  // baseUrl and takes port 8402. The absent bossId falls back to "84933" instead of being an
  // error.
  doc.erase("secondaryBaseUrl");
  doc.erase("secondaryPort");
  doc.erase("bossId");
  const ClientConfig config = ClientConfig::Load(Write(doc), EnvOf({}));
  EXPECT_EQ(config.SecondaryBaseUrl(), "https://game.example:8402/plimo/");
  EXPECT_EQ(config.BossId(), "84933");
}

TEST_F(ClientConfigTest, BadFilesAndVariablesGiveErrorsNamingTheElement) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    std::map<std::string, std::string> env;
    std::string expected;  // part of the message
  };
  // Each case breaks one thing. The expected text is either the name of the element or variable at
  // fault, or a word of the reason, such as "scheme". Port 70000 is refused because ports end at
  // 65535.
  const Case cases[] = {
      {"no base URL", [](nlohmann::json& d) { d.erase("baseUrl"); }, {}, "\"baseUrl\" is missing"},
      {"base URL without trailing slash",
       [](nlohmann::json& d) { d["baseUrl"] = "https://game.example/plimo"; },
       {},
       "\"baseUrl\""},
      {"base URL of another scheme",
       [](nlohmann::json& d) { d["baseUrl"] = "ftp://game.example/plimo/"; },
       {},
       "scheme"},
      {"base URL with a space in the host",
       [](nlohmann::json& d) { d["baseUrl"] = "https://game example/plimo/"; },
       {},
       "space"},
      {"secondary port out of range",
       [](nlohmann::json& d) { d["secondaryPort"] = 70000; },
       {},
       "\"secondaryPort\""},
      {"bad secondary URL",
       [](nlohmann::json& d) { d["secondaryBaseUrl"] = "https://:1/plimo/"; },
       {},
       "\"secondaryBaseUrl\""},
      {"version text that gives no number",
       [](nlohmann::json& d) { d["appVersion"] = "1.x"; },
       {},
       "\"appVersion\""},
      {"version is not a string",
       [](nlohmann::json& d) { d["appVersion"] = 1; },
       {},
       "\"appVersion\""},
      {"missing key file",
       [](nlohmann::json& d) { d["signKeyFile"] = "nope.key"; },
       {},
       "nope.key"},
      {"bad URL in the environment",
       [](nlohmann::json&) {},
       {{"STACKWORKS_SERVICE_URL", "not a url"}},
       "STACKWORKS_SERVICE_URL"},
      {"bad key in the environment",
       [](nlohmann::json&) {},
       {{"STACKWORKS_SIGN_KEY", "short"}},
       "STACKWORKS_SIGN_KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document each time keeps the damage of one case out of the next.
    nlohmann::json doc = ValidDoc();
    c.change(doc);
    const auto file = Write(doc);
    // The message has to be examined, so the exception is caught here; one of another type passes
    // this handler and fails the test.
    try {
      ClientConfig::Load(file, EnvOf(c.env));
      ADD_FAILURE() << "loaded without error";
    } catch (const ClientConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST_F(ClientConfigTest, UnreadableFilesAreNamed) {
  try {
    ClientConfig::Load(dir / "missing.json", EnvOf({}));
    ADD_FAILURE() << "loaded a missing file";
  } catch (const ClientConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos);
  }
  std::ofstream(dir / "broken.json") << "{\"baseUrl\": ";
  EXPECT_THROW(ClientConfig::Load(dir / "broken.json", EnvOf({})), ClientConfigError);
  // This is well-formed JSON, so parsing succeeds and the refusal must come from the root not
  // being an object.
  std::ofstream(dir / "array.json") << "[1, 2]";
  EXPECT_THROW(ClientConfig::Load(dir / "array.json", EnvOf({})), ClientConfigError);
}

TEST_F(ClientConfigTest, MalformedKeyFileIsRefusedWithoutShowingItsContent) {
  // As long as a real key, but its last character is no hex digit, so a check of the length alone
  // would let it through.
  const std::string almostKey = "00112233445566778899aabbccddeefG";
  // Replaces the good key written by the constructor.
  std::ofstream(dir / "sign.key") << almostKey;
  try {
    ClientConfig::Load(Write(ValidDoc()), EnvOf({}));
    ADD_FAILURE() << "loaded a malformed key";
  } catch (const ClientConfigError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("sign.key"), std::string::npos);
    EXPECT_EQ(message.find(almostKey), std::string::npos);
  }
}

}  // namespace
}  // namespace backendtest
