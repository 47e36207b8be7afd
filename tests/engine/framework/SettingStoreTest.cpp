/*
 * Checks a settings store that keeps typed values as text rows in a SQLite file and parses them
 * back into the type the caller asks for. The fixture stacks a store on a database on a temporary
 * folder, and rebuilds the upper two to show that a value came from disk and not from memory. A
 * separate raw connection to the same file reads the stored text, or plants text for the getters
 * to parse. Changes stay in memory until a save, so the order of save, reopen and raw read matters
 * in each test.
 */
#include "engine/framework/SettingStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "RawSqlite.h"
#include "engine/core/Log.h"
#include "engine/framework/DeviceDatabase.h"
#include "support/TempDir.h"

using engine::DeviceDatabase;
using engine::SettingStore;

namespace {

class SettingStoreTest : public ::testing::Test {
 protected:
  // The store is dropped before the database it was built on. References handed out earlier by
  // this method or Store() dangle afterwards.
  SettingStore& Reopen() {
    m_store.reset();
    m_db.reset();
    m_db = std::make_unique<DeviceDatabase>(m_dir.path());
    m_store = std::make_unique<SettingStore>(*m_db);
    return *m_store;
  }
  // Opens lazily, so a row planted by PutRaw is already in the file when the store first reads it.
  SettingStore& Store() { return m_store ? *m_store : Reopen(); }
  std::filesystem::path File() const { return m_dir / "device.db"; }

  // Writes a row behind the store's back, as an older build or a hand edit would.
  void PutRaw(const std::string& key, const std::string& value) {
    m_store.reset();
    m_db.reset();
    { DeviceDatabase create(m_dir.path()); }
    // The short-lived DeviceDatabase above leaves a file with the settings table in place, which
    // the insert needs. Key and value are pasted into the SQL as they are, so callers must pass
    // text without single quotes.
    RawSqlite raw(File());
    ASSERT_TRUE(raw.Exec("INSERT OR REPLACE INTO settings VALUES('" + key + "', '" + value + "')"))
        << raw.Error();
  }

  // Declared first so that it is destroyed last, after the store and then the database have let go
  // of the file inside it.
  testsupport::TempDir m_dir;
  std::unique_ptr<DeviceDatabase> m_db;
  std::unique_ptr<SettingStore> m_store;
};

}  // namespace

TEST_F(SettingStoreTest, EveryTypeRoundTripsAcrossAReopenAsDocumentedText) {
  SettingStore& s = Store();
  s.SetBool("IsEnableMusic", false);
  s.SetBool("IsEnableSound", true);
  s.SetInt("Quality", -42);
  s.SetFloat("Volume", 0.1f);
  s.SetFloat("Huge", 3.4e38f);
  s.SetFloat("Inf", -std::numeric_limits<float>::infinity());
  s.SetString("Language", "ChineseSimplified");
  ASSERT_TRUE(s.Save());

  SettingStore& again = Reopen();
  // Each bool default is the opposite of the saved value, so a lost row cannot pass.
  EXPECT_FALSE(again.GetBool("IsEnableMusic", true));
  EXPECT_TRUE(again.GetBool("IsEnableSound", false));
  EXPECT_EQ(again.GetInt("Quality"), -42);
  EXPECT_EQ(again.GetFloat("Volume"), 0.1f);
  EXPECT_EQ(again.GetFloat("Huge"), 3.4e38f);
  EXPECT_EQ(again.GetFloat("Inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(again.GetString("Language"), "ChineseSimplified");

  RawSqlite raw(File());
  EXPECT_EQ(raw.One("SELECT value FROM settings WHERE key='IsEnableMusic'"), "false");
  EXPECT_EQ(raw.One("SELECT value FROM settings WHERE key='IsEnableSound'"), "true");
  EXPECT_EQ(raw.One("SELECT value FROM settings WHERE key='Quality'"), "-42");
  // 0.1f is not exactly a tenth; the stored text must be the short form that still reads back to
  // the same float.
  EXPECT_EQ(raw.One("SELECT value FROM settings WHERE key='Volume'"), "0.1");
}

struct TextCase {
  const char* text;
  bool asBool;  // with default false
  // Separates a parsed false from text that is no bool, since asBool is false for both.
  bool boolParses;
  int asInt;      // with default -7
  float asFloat;  // with default -7
};

class SettingStoreText : public SettingStoreTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SettingStoreText, StoredTextIsReadAsEachTypeOrGivesTheDefault) {
  const TextCase& c = GetParam();
  PutRaw("k", c.text);
  SettingStore& s = Store();
  EXPECT_EQ(s.GetBool("k", false), c.asBool);
  // With default true, "0" still gives false because it parses, while "12" gives true because it
  // does not.
  EXPECT_EQ(s.GetBool("k", true), c.boolParses ? c.asBool : true);
  EXPECT_EQ(s.GetInt("k", -7), c.asInt);
  EXPECT_EQ(s.GetFloat("k", -7.0f), c.asFloat);
  EXPECT_EQ(s.GetString("k", "d"), c.text);
}

// Numbers must use up the whole text: " 3" and "3x" both give the default. "1.5" is not cut to 1
// for an int, and 99999999999 is too large for a 32-bit int but still reads as a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingStoreText,
    ::testing::Values(
        TextCase{"true", true, true, -7, -7.0f}, TextCase{"True", true, true, -7, -7.0f},
        TextCase{"FALSE", false, true, -7, -7.0f}, TextCase{"1", true, true, 1, 1.0f},
        TextCase{"0", false, true, 0, 0.0f}, TextCase{"12", false, false, 12, 12.0f},
        TextCase{"1.5", false, false, -7, 1.5f}, TextCase{"+2.5", false, false, -7, 2.5f},
        TextCase{" 3", false, false, -7, -7.0f}, TextCase{"3x", false, false, -7, -7.0f},
        TextCase{"99999999999", false, false, -7, 1e11f}, TextCase{"yes", false, false, -7, -7.0f},
        TextCase{"", false, false, -7, -7.0f}));

TEST_F(SettingStoreTest, AbsentKeysGiveTheDefault) {
  SettingStore& s = Store();
  EXPECT_TRUE(s.GetBool("IsShowJoyStick", true));
  EXPECT_FALSE(s.GetBool("IsShowJoyStick", false));
  EXPECT_EQ(s.GetInt("n", 5), 5);
  EXPECT_EQ(s.GetFloat("f", 0.5f), 0.5f);
  EXPECT_EQ(s.GetString("s", "x"), "x");
  EXPECT_FALSE(s.HasSetting("n"));
}

TEST_F(SettingStoreTest, WritesAndRemovalsReachTheFileOnlyWithSave) {
  SettingStore& s = Store();
  s.SetBool("IsEnableShake", true);
  s.SetInt("Level", 3);
  ASSERT_TRUE(s.Save());

  s.RemoveSetting("IsEnableShake");
  s.SetInt("Level", 4);
  EXPECT_FALSE(s.HasSetting("IsEnableShake"));
  EXPECT_EQ(s.GetInt("Level"), 4);
  // Opened while the store holds unsaved changes, so it sees only what the first save wrote.
  RawSqlite other(File());
  EXPECT_EQ(other.One("SELECT value FROM settings WHERE key='IsEnableShake'"), "true");
  EXPECT_EQ(other.One("SELECT value FROM settings WHERE key='Level'"), "3");

  ASSERT_TRUE(s.Save());
  EXPECT_EQ(other.One("SELECT value FROM settings WHERE key='IsEnableShake'"), std::nullopt);
  EXPECT_EQ(other.One("SELECT value FROM settings WHERE key='Level'"), "4");

  s.RemoveAllSettings();
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(other.One("SELECT count(*) FROM settings"), "0");
}

TEST_F(SettingStoreTest, FailedSaveKeepsChangesPendingForTheNextSave) {
  SettingStore& s = Store();
  s.SetBool("IsEnableMusic", false);
  ASSERT_TRUE(m_db->SetWritesRefused(true));
  const int errorsBefore = engine::Log::ErrorCount();
  EXPECT_FALSE(s.Save());
  EXPECT_GT(engine::Log::ErrorCount(), errorsBefore);
  // The refused change is still counted, so the second save can write it without the setter being
  // called again.
  EXPECT_EQ(s.PendingCount(), 1u);
  ASSERT_TRUE(m_db->SetWritesRefused(false));
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(Reopen().GetBool("IsEnableMusic", true));
}
