/*
 * Tests the path of an encoded Lua script from cipher to running code. The lowest layer encrypts
 * and decrypts bytes, the next one reads the settings with the key and search paths and turns an
 * asset's bytes into plain text, and the top one lets the script host load, run and require such
 * scripts. The tests write their own content root into a temporary directory and point the static
 * path and settings state at it, so both are reset afterwards. A last test compares the encoded
 * script in the build with its plain source.
 */
#include "game/lua/LuaAsset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/lua/LuaComponent.h"
#include "game/lua/Xxtea.h"
#include "game/procedure/GameEntry.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace {

using engine::LuaValue;
using game::LuaAsset;
using game::Xxtea;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Both the settings file and the scripts encoded by these tests use this key; the failure cases
// depend on keys that differ from it.
const std::string kKey = "a key of the test";

TEST(XxteaTest, RoundTripsEveryLengthAndKeyShape) {
  std::string binary;
  // Holds each byte value once, zero included, so the round trip cannot depend on the data being
  // text.
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  // The lengths 3, 4 and 5 lie around the border of a four-byte word, where padding and the stored
  // length matter most.
  const std::string texts[] = {"",      "a",        "abc",  "abcd",
                               "abcde", "12345678", binary, std::string(1000, 'x')};
  const std::string keys[] = {"k", "exactly16bytes!!", "a key much longer than sixteen bytes"};
  for (const std::string& key : keys) {
    for (const std::string& text : texts) {
      const std::string cipher = Xxtea::Encrypt(text, key);
      // The output consists of whole four-byte words and has at least one word's worth of bytes
      // more than the text. "abcde" has 5 bytes, so it needs at least 9 and comes to no less than
      // 12.
      EXPECT_EQ(cipher.size() % 4, 0u);
      EXPECT_GE(cipher.size(), text.size() + 4);
      // One to three bytes could turn up in the cipher by chance, so the search is only meaningful
      // for longer texts.
      if (text.size() >= 4) {
        EXPECT_EQ(cipher.find(text), std::string::npos) << "plain visible";
      }
      EXPECT_EQ(Xxtea::Decrypt(cipher, key), text) << "length " << text.size() << " key " << key;
    }
  }
  // Keys differ only past the sixteenth byte: the same key.
  EXPECT_EQ(Xxtea::Encrypt("abc", "0123456789abcdefX"), Xxtea::Encrypt("abc", "0123456789abcdefY"));
  EXPECT_NE(Xxtea::Encrypt("abc", "key one"), Xxtea::Encrypt("abc", "key two"));
}

TEST(XxteaTest, AWrongKeyOrDamagedDataDoesNotDecode) {
  const std::string text = "print('a script long enough to fill a few words')";
  const std::string cipher = Xxtea::Encrypt(text, kKey);
  std::string flipped = cipher;
  // Flips one bit in the second word and leaves the length alone, so the damage has to be noticed
  // from the content.
  flipped[5] = static_cast<char>(flipped[5] ^ 0x40);
  // The size cases fail for different reasons: cutting 4 bytes leaves whole words but loses data,
  // cutting 1 breaks the word size, and 4 extra zero bytes keep the word size but make the data
  // too long. In each case the answer is nullopt and never a partly decoded text.
  const struct {
    std::string data;
    std::string key;
    const char* what;
  } cases[] = {
      {cipher, "another key", "wrong key"},
      {cipher, "", "empty key"},
      {flipped, kKey, "a flipped bit"},
      {cipher.substr(0, cipher.size() - 4), kKey, "a word short"},
      {cipher.substr(0, cipher.size() - 1), kKey, "not whole words"},
      {cipher + std::string(4, '\0'), kKey, "a word too many"},
      {std::string(4, 'x'), kKey, "one word"},
      {"", kKey, "nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(Xxtea::Decrypt(c.data, c.key), std::nullopt) << c.what;
}

// A content root of its own with script settings and scripts.
class LuaAssetTest : public ::testing::Test {
 protected:
  // The directories come first because writing a file does not create them. The settings are
  // written before the reset at the end, after which Configured() takes them from this root and
  // not from an earlier test.
  void SetUp() override {
    fs::create_directories(root() / "config");
    fs::create_directories(root() / "Res/LuaFiles/ui");
    fs::create_directories(root() / "Res/Modules");
    WriteSettings(kKey);
    engine::Paths::SetContentRoot(root());
    LuaAsset::ResetConfigured();
  }
  void TearDown() override {
    LuaAsset::ResetConfigured();
    engine::Paths::Reset();
  }

  fs::path root() const { return m_dir.path() / "content"; }
  // The key is pasted into the JSON without escaping, so it must not contain quotes or
  // backslashes. {0} in a search path marks the place of the module name. The paths are tried in
  // the order given.
  void WriteSettings(const std::string& key) {
    std::ofstream(root() / LuaAsset::kSettingsFile)
        << R"({"decodeKey": ")" << key
        << R"(", "searchingPaths": ["Assets/Res/LuaFiles/{0}.lua", "Assets/Res/Modules/{0}.lua"]})";
  }
  // Resolves the path through Paths, so the content root must be set already and the target
  // directory must exist. Binary mode keeps the encoded bytes from being changed by line-end
  // translation.
  void Write(const std::string& assetPath, const std::string& bytes) {
    std::ofstream(engine::Paths::ResolveAsset(assetPath), std::ios::binary) << bytes;
  }

  testsupport::TempDir m_dir{"lua-asset"};
};

TEST_F(LuaAssetTest, SettingsComeFromTheContentBuildAndBadOnesAreNamed) {
  EXPECT_EQ(LuaAsset::Configured().LuaDecodeKey, kKey);
  EXPECT_EQ(LuaAsset::Configured().LuaSearchingPaths.size(), 2u);
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"not json", "is not a JSON object"},
      {R"({"searchingPaths": []})", "\"decodeKey\" must be a non-empty string"},
      {R"({"decodeKey": ""})", "\"decodeKey\" must be a non-empty string"},
      {R"({"decodeKey": "k", "searchingPaths": "x"})", "must be a list of texts"},
      {R"({"decodeKey": "k", "searchingPaths": ["no placeholder"]})", "a text with {0}"},
  };
  for (const auto& c : cases) {
    const fs::path file = m_dir.path() / "bad.json";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before LoadSettings opens the file. Each row overwrites the file of the one before.
    std::ofstream(file) << c.json;
    std::string error;
    EXPECT_EQ(LuaAsset::LoadSettings(file, &error), std::nullopt) << c.json;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.json;
  }
  std::string error;
  EXPECT_EQ(LuaAsset::LoadSettings(m_dir.path() / "missing.json", &error), std::nullopt);
  EXPECT_THAT(error, HasSubstr("cannot open"));
  const auto defaults = LuaAsset::LoadSettings(root() / LuaAsset::kSettingsFile, &error);
  ASSERT_TRUE(defaults.has_value());
}

TEST_F(LuaAssetTest, GetDecodeBytesGivesThePlainScriptOrNamesTheAsset) {
  const std::string script = "x = 1\n";
  // These settings differ only in the key, so a different outcome for the same bytes comes from
  // the key alone.
  const LuaAsset::Settings good{kKey, {"Assets/Res/LuaFiles/{0}.lua"}};
  const LuaAsset::Settings wrong{"not the key", {"Assets/Res/LuaFiles/{0}.lua"}};
  const LuaAsset::Settings none{"", {"Assets/Res/LuaFiles/{0}.lua"}};
  const std::string encoded = LuaAsset::Encode(script, kKey);
  std::string damaged = encoded;
  // Changes the last byte only. The script is still recognised as encoded, so it fails while
  // decoding and is not taken for plain Lua.
  damaged.back() = static_cast<char>(damaged.back() ^ 1);
  const struct {
    std::string bytes;
    const LuaAsset::Settings* settings;
    std::optional<std::string> plain;
    const char* error;
  } cases[] = {
      {script, &good, script, ""},
      {script, &none, script, ""},  // plain scripts need no key
      {encoded, &good, script, ""},
      {encoded, &wrong, std::nullopt, "x.lua: the encoded script does not decode"},
      {damaged, &good, std::nullopt, "x.lua: the encoded script does not decode"},
      {encoded, &none, std::nullopt, "x.lua: the script is encoded and no decoding key"},
  };
  for (const auto& c : cases) {
    const LuaAsset asset("Assets/Res/LuaFiles/x.lua", c.bytes, *c.settings);
    // The flag follows from the bytes alone and stays true for a script that the key at hand
    // cannot decode.
    EXPECT_EQ(asset.encode, LuaAsset::IsEncoded(c.bytes));
    std::string error;
    EXPECT_EQ(asset.GetDecodeBytes(&error), c.plain) << c.error;
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

TEST_F(LuaAssetTest, RequireLooksModulesUpOnTheSearchingPaths) {
  Write("Assets/Res/LuaFiles/ui/helpers.lua", "-- helpers");
  Write("Assets/Res/Modules/money.lua", LuaAsset::Encode("-- money", kKey));
  Write("Assets/Res/LuaFiles/odd.name.lua", "-- dotted");
  // Has no path or bytes of its own; the lookup needs only the settings, for the search paths and
  // the key.
  const LuaAsset asset({}, {}, LuaAsset::Configured());
  // With `search`, dots become slashes and the result goes into each search path: ui.helpers is
  // found as ui/helpers.lua. For odd.name that gives odd/name.lua, which does not exist, and only
  // `retry` tries the name with its dots kept. Without `search` the name is an asset path already,
  // and `retry` then also tries it with .lua added.
  const struct {
    std::string luapath;
    bool search, retry;
    std::optional<std::string> found;
    std::string where;
  } cases[] = {
      {"ui.helpers", true, true, "-- helpers", "Assets/Res/LuaFiles/ui/helpers.lua"},
      {"money", true, true, "-- money", "Assets/Res/Modules/money.lua"},  // second path, encoded
      {"odd.name", true, true, "-- dotted", "Assets/Res/LuaFiles/odd.name.lua"},  // by retry
      {"odd.name", true, false, std::nullopt, ""},
      {"Assets/Res/Modules/money.lua", false, false, "-- money", "Assets/Res/Modules/money.lua"},
      {"Assets/Res/Modules/money", false, true, "-- money", "Assets/Res/Modules/money.lua"},
      {"Assets/Res/Modules/money", false, false, std::nullopt, ""},
      {"ui.nothing", true, true, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    std::string where;
    EXPECT_EQ(asset.Require(c.luapath, c.search, c.retry, &error, &where), c.found) << c.luapath;
    EXPECT_EQ(where, c.where) << c.luapath;
    if (!c.found) {
      // A failed lookup names the module as it was asked for and goes on to list the places tried.
      EXPECT_THAT(error, HasSubstr("module '" + c.luapath + "' not found (tried "));
    }
  }
}

// The script host on this content root, as the game runs it.
class EncodedScriptTest : public LuaAssetTest {
 protected:
  // The base class prepares the content root first, since the application is started on it. The
  // Lua host comes last, when GameEntry already has the application's services.
  void SetUp() override {
    LuaAssetTest::SetUp();
    engine::ApplicationOptions options;
    options.dataDir = m_dir.path() / "data";
    options.contentRoot = root();
    options.consoleLog = false;
    m_app = std::make_unique<engine::Application>(options);
    game::GameEntry::InitBuiltinComponents(m_app->Services());
    m_lua = std::make_unique<game::LuaComponent>();
  }
  // The host, the registrations and the application go in the reverse order of their creation. The
  // base class resets the paths only after nothing is left that could use them.
  void TearDown() override {
    m_lua.reset();
    game::GameEntry::Clear();
    m_app.reset();
    LuaAssetTest::TearDown();
  }
  // The result starts out as a failure, so a callback that never comes cannot look like a
  // successful run. The callback writes to a local of this function by reference and therefore has
  // to be delivered within the single frame run here.
  engine::LuaResult LoadAndRun(const std::string& assetPath) {
    engine::LuaResult result = engine::LuaResult::Failure("never loaded");
    EXPECT_TRUE(m_lua->LoadLua(assetPath, [&](const std::string&, const engine::Asset* asset, float,
                                              void*) { result = m_lua->RunScript(asset); }));
    m_app->Frame(1.0f / 60.0f);
    return result;
  }

  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::LuaComponent> m_lua;
};

TEST_F(EncodedScriptTest, TheHostRunsEncodedScriptsAndRequiresModules) {
  // Both the script and the module it requires are encoded, so the value 2 * 21 = 42 shows that
  // `require` decodes as well.
  Write("Assets/Res/LuaFiles/secret.lua",
        LuaAsset::Encode("local m = require('ui.money')\nsecret = m.twice(21)\n", kKey));
  Write("Assets/Res/LuaFiles/ui/money.lua",
        LuaAsset::Encode(
            "loads = (loads or 0) + 1\nreturn { twice = function(x) return 2 * x end }", kKey));
  const engine::LuaResult run = LoadAndRun("Assets/Res/LuaFiles/secret.lua");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("secret"), LuaValue(int64_t{42}));
  // A module runs once however often it is required.
  ASSERT_TRUE(m_lua->RunScript("require('ui.money') require('ui.money')", "again.lua").ok);
  // The module's body adds 1 to `loads` whenever it runs. After three requires from two separate
  // scripts it is still 1, so the loaded module is kept by the Lua state and not by the script
  // that asked for it.
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("loads"), LuaValue(int64_t{1}));
  // Errors name the module's own path and line.
  Write("Assets/Res/LuaFiles/broken.lua", "local x = nil\nreturn x.y\n");
  const engine::LuaResult broken = m_lua->RunScript("require('broken')", "user.lua");
  EXPECT_THAT(broken.error, HasSubstr("Assets/Res/LuaFiles/broken.lua:2:"));
  EXPECT_THAT(m_lua->RunScript("require('absent')", "user.lua").error,
              HasSubstr("module 'absent' not found"));
}

TEST_F(EncodedScriptTest, AWrongKeyIsAClearErrorNamingTheAsset) {
  // Encoded with a key other than the one in the settings, which were written with kKey.
  Write("Assets/Res/LuaFiles/secret.lua",
        LuaAsset::Encode("secret = 1", "the key it was made with"));
  const int errorsBefore = engine::Log::ErrorCount();
  const engine::LuaResult run = LoadAndRun("Assets/Res/LuaFiles/secret.lua");
  EXPECT_FALSE(run.ok);
  EXPECT_THAT(run.error, HasSubstr("Assets/Res/LuaFiles/secret.lua: the encoded script does not "
                                   "decode (wrong key or damaged data)"));
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 1);
  // Still nil: nothing of the script was run after decoding failed.
  EXPECT_EQ(m_lua->GlobalLuaEnv().GetGlobal("secret"), LuaValue());
  // The host goes on.
  EXPECT_TRUE(m_lua->RunScript("after = 2", "after.lua").ok);
}

TEST(ShippedScripts, HotfixShipsEncodedUnderTheConfiguredKey) {
  const fs::path built = fs::path(STACKWORKS_BINARY_DIR) / "content/Res/LuaFiles/hotfix.lua";
  const std::string bytes = testsupport::ReadText(built);
  // Without this check a plain copy in the build would pass the comparison below, because plain
  // scripts are returned unchanged.
  ASSERT_TRUE(LuaAsset::IsEncoded(bytes)) << built;
  std::string error;
  // The settings come from the source tree while the script comes from the build, so the test also
  // fails if the build encoded it with a different key.
  const auto settings = LuaAsset::LoadSettings(
      fs::path(STACKWORKS_SOURCE_DIR) / "content" / LuaAsset::kSettingsFile, &error);
  ASSERT_TRUE(settings.has_value()) << error;
  const LuaAsset asset("Assets/Res/LuaFiles/hotfix.lua", bytes, *settings);
  // The decoded script must equal the source file in full, so encoding may not alter or add
  // anything.
  EXPECT_EQ(asset.GetDecodeBytes(&error), testsupport::ReadText(fs::path(STACKWORKS_SOURCE_DIR) /
                                                                "content-src/LuaFiles/hotfix.lua"))
      << error;
}

}  // namespace
