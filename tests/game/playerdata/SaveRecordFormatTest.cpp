// The stored form of the save record: exact bytes where the layout matters, 64-bit times, and
// what older or newer writers may leave in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PlayerDataWorld.h"
#include "StoredDb.h"
#include "game/playerdata/Base64.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "support/TempDir.h"

namespace {

using playerdatatest::PlayerDataWorld;

// Takes ints so that values above 0x7f can be listed without a narrowing error, and appends them
// one by one so that zero bytes are kept instead of ending the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(SaveRecordFormat, AnEmptyNormalDataIsWrittenAsAPresentEmptySubMessage) {
  Msg::PlayerData record;
  // Scalars equal to their default are not written, but calling mutable_normaldata() alone marks
  // the sub-message as present. That leaves a tag and a zero length, and presence survives the
  // round trip, while buffDatas was not touched and stays absent.
  record.mutable_normaldata()->set_goldcount(0);
  record.mutable_normaldata()->set_isnoads(false);
  record.mutable_normaldata()->set_totalgold(0);
  std::string bytes;
  ASSERT_TRUE(record.SerializeToString(&bytes));
  EXPECT_EQ(bytes, Bytes({0x1a, 0x00}));  // field 3, length-delimited, length 0

  Msg::PlayerData back;
  ASSERT_TRUE(game::PlayerDataText::Decode(game::Base64::Encode(bytes), back));
  EXPECT_TRUE(back.has_normaldata());
  EXPECT_FALSE(back.has_buffdatas());
}

TEST(SaveRecordFormat, ANewPlayersFirstSavedRecordHasItsExactLayout) {
  testsupport::TempDir dir;
  PlayerDataWorld world(dir.path());
  world.StartManager();
  // No gold or unlock is needed to trigger this save: padding the ask counts already makes the new
  // record dirty. In the expected bytes the posUnlockData length is 6, for an inner tag, an inner
  // length and four one-byte zeros.
  world.RunSeconds(1.2f);

  playerdatatest::StoredDb stored(dir.path());
  const auto text = stored.KvString("playerData");
  ASSERT_TRUE(text.has_value());
  std::string bytes;
  ASSERT_TRUE(game::Base64::Decode(*text, bytes));
  // normalData {}, buffDatas {}, posUnlockData {listRestLockAskCount: packed 0 0 0 0},
  // guideData {}.
  EXPECT_EQ(bytes, Bytes({0x1a, 0x00, 0x22, 0x00, 0x2a, 0x06, 0x2a, 0x04, 0x00, 0x00, 0x00, 0x00,
                          0x32, 0x00}));
}

TEST(SaveRecordFormat, MillisecondTimesAbove2To31RoundTripAs64BitValues) {
  testsupport::TempDir dir;
  PlayerDataWorld world(dir.path());
  // The middle value is 2147483653, which a signed 32-bit field would bring back as -2147483643.
  // The two ends cover zero and the largest value the field can hold.
  const int64_t times[] = {0, 1, (int64_t{1} << 31) + 5, 1'734'567'890'123, INT64_MAX};
  Msg::PlayerData record;
  for (int64_t t : times) record.mutable_posunlockdata()->add_listhrposadunlockstarttime(t);
  world.StoreRecord(record);

  game::PlayerDataMgr& mgr = world.StartManager();
  mgr.NormalDataMgr().AddGold(1);  // any change, so the record is written back
  world.RunSeconds(1.2f);

  const Msg::PlayerData saved = playerdatatest::CommittedRecord(dir.path());
  ASSERT_EQ(saved.posunlockdata().listhrposadunlockstarttime_size(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(saved.posunlockdata().listhrposadunlockstarttime(i), times[i]) << i;
}

TEST(SaveRecordFormat, UnpackedListsAndUnknownFieldsSurviveALoadAndASave) {
  // listBuffData = [100, 101] written unpacked (two tag 0x08 varints), and a field 15 that this
  // build does not know, holding the varint 7.
  const std::string buffDatas = Bytes({0x08, 100, 0x08, 101});
  // The length fits in one byte because the payload is 4 bytes long; from 128 on, a varint length
  // would need a second byte.
  std::string bytes = Bytes({0x22, static_cast<int>(buffDatas.size())}) + buffDatas;
  bytes += Bytes({0x78, 0x07});
  testsupport::TempDir dir;
  PlayerDataWorld world(dir.path());
  // The raw bytes are stored directly because StoreRecord would encode them from a message, which
  // writes the list in the build's own form.
  world.StoreText(game::Base64::Encode(bytes));

  game::PlayerDataMgr& mgr = world.StartManager();
  EXPECT_TRUE(mgr.corruptRecordKey().empty());
  ASSERT_EQ(mgr.playerData().buffdatas().listbuffdata_size(), 2);
  EXPECT_EQ(mgr.playerData().buffdatas().listbuffdata(1), 101);
  mgr.NormalDataMgr().AddGold(3);
  world.RunSeconds(1.2f);

  playerdatatest::StoredDb stored(dir.path());
  std::string savedBytes;
  ASSERT_TRUE(game::Base64::Decode(stored.KvString("playerData").value_or(""), savedBytes));
  // The generated class has no accessor for field 15, so the saved bytes are searched for its tag
  // and value.
  EXPECT_NE(savedBytes.find(Bytes({0x78, 0x07})), std::string::npos)
      << "the unknown field was dropped";
  Msg::PlayerData saved;
  ASSERT_TRUE(saved.ParseFromString(savedBytes));
  EXPECT_EQ(saved.buffdatas().listbuffdata_size(), 2);
  EXPECT_EQ(saved.normaldata().goldcount(), 3);
}

}  // namespace
