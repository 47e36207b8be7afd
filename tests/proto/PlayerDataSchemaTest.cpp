/*
 * Checks the save record Msg::PlayerData in three ways. A reference encoding is parsed, compared
 * value by value and rewritten to identical bytes; a filled-in copy is then searched by field
 * number on the wire; and hand-written byte strings pin which sub-messages count as present. The
 * presence test matters because a sub-message holding only defaults still takes two bytes, while a
 * default scalar takes none. The tests share ParseFixture but no state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PlayerData.pb.h"
#include "ProtoTestUtil.h"

using ::testing::ElementsAre;
using namespace prototest;

namespace {

// A parse failure is recorded without stopping, and the partly filled record is returned for the
// caller's own assertions to judge.
Msg::PlayerData ParseFixture(const std::string& bytes) {
  Msg::PlayerData record;
  EXPECT_TRUE(record.ParseFromString(bytes)) << "generated classes reject protoc's encoding";
  return record;
}

}  // namespace

// protoc encodes the text fixture from the schema source; the generated classes must read it
// back to the same values and write exactly the same bytes.
TEST(PlayerDataSchema, ReadsAndRewritesTheReferenceEncoding) {
  const std::string bytes = ReadEncodedFixture("player_data");
  const Msg::PlayerData record = ParseFixture(bytes);

  // 4294967301 is 2^32 + 5, so a field narrowed to 32 bits would read back as 5 and fail here.
  EXPECT_EQ(record.userid(), 4294967301);
  EXPECT_EQ(record.userdeviceid(), "a1b2c3d4-device");

  // Present although its three fields are at their defaults: presence of a sub-message is separate
  // from its content.
  ASSERT_TRUE(record.has_normaldata());
  EXPECT_EQ(record.normaldata().goldcount(), 0);
  EXPECT_FALSE(record.normaldata().isnoads());
  EXPECT_EQ(record.normaldata().totalgold(), 0);

  ASSERT_TRUE(record.has_buffdatas());
  // The repeated 101 is deliberate data: the list keeps duplicates and order, and does not act as
  // a set.
  EXPECT_THAT(record.buffdatas().listbuffdata(), ElementsAre(101, 102, 205, 101));

  ASSERT_TRUE(record.has_posunlockdata());
  const Msg::PosUnlockData& unlock = record.posunlockdata();
  EXPECT_THAT(unlock.listunlockpos(), ElementsAre(1001, 1002, 1005));
  ASSERT_EQ(unlock.listposusegold_size(), 2);
  EXPECT_EQ(unlock.listposusegold(0).posid(), 1003);
  EXPECT_EQ(unlock.listposusegold(0).usedcount(), 250);
  EXPECT_EQ(unlock.listposusegold(1).posid(), 1007);
  EXPECT_EQ(unlock.listposusegold(1).usedcount(), 40000);
  EXPECT_THAT(unlock.listlockrestpos(), ElementsAre(0, 2));
  ASSERT_EQ(unlock.listareaunlock_size(), 2);
  // The first entry has both flags true and the second has both false. False is not written, so
  // the second entry shows that an absent flag reads as false and does not pick up the value of
  // the entry before it.
  EXPECT_EQ(unlock.listareaunlock(0).areaindex(), 2);
  EXPECT_TRUE(unlock.listareaunlock(0).isadvarea());
  EXPECT_EQ(unlock.listareaunlock(0).usedcount(), 1200);
  EXPECT_TRUE(unlock.listareaunlock(0).bisunlock());
  EXPECT_EQ(unlock.listareaunlock(1).areaindex(), 1);
  EXPECT_FALSE(unlock.listareaunlock(1).isadvarea());
  EXPECT_EQ(unlock.listareaunlock(1).usedcount(), 7);
  EXPECT_FALSE(unlock.listareaunlock(1).bisunlock());
  EXPECT_THAT(unlock.listrestlockaskcount(), ElementsAre(0, 3, 1));
  // The large values do not fit in 32 bits, while 1 and 0 check that small entries in the same
  // packed list keep their positions.
  EXPECT_THAT(unlock.listhrposadunlockstarttime(),
              ElementsAre(1718000000123LL, 1, 0, 4102444800000LL));

  ASSERT_TRUE(record.has_guidedata());
  EXPECT_THAT(record.guidedata().listfinishguide(),
              ElementsAre(Msg::NewBie, Msg::UnlockHrAndManger, Msg::Area2AddStaff));
  EXPECT_EQ(Msg::Area2AddStaff, 10);
  EXPECT_EQ(Msg::Max, 11);

  // Needed beside the byte comparison, since unknown fields would be written back unchanged and
  // pass it. This looks at the root message only, not inside sub-messages.
  EXPECT_TRUE(record.GetReflection()->GetUnknownFields(record).empty());
  EXPECT_EQ(record.SerializeAsString(), bytes);
}

// Field numbers, wire types and encodings held against the raw bytes, independently of the
// schema: a renumbered field, a changed type (sint32, fixed64) or an unpacked list fails here.
TEST(PlayerDataSchema, EveryFieldSitsAtItsNumberOnTheWire) {
  Msg::PlayerData record = ParseFixture(ReadEncodedFixture("player_data"));
  // The fixture leaves normalData at its defaults, which puts none of its fields on the wire.
  // Non-zero values give the lookup something to find; 2000000000 still fits in an int32.
  record.mutable_normaldata()->set_goldcount(123456);
  record.mutable_normaldata()->set_isnoads(true);
  record.mutable_normaldata()->set_totalgold(2000000000);
  const std::string bytes = record.SerializeAsString();

  // In repeated messages the first entry is the one found, so {5, 2, 1} yields posId 1003 and not
  // 1007.
  const WireCase cases[] = {
      VarintAt("userId", {1}, 4294967301),
      LenAt("userDeviceId", {2}, "a1b2c3d4-device"),
      VarintAt("normalData.goldCount", {3, 1}, 123456),
      VarintAt("normalData.isNoAds", {3, 2}, 1),
      VarintAt("normalData.totalGold", {3, 3}, 2000000000),
      LenAt("buffDatas.listBuffData", {4, 1}, PackedVarints({101, 102, 205, 101})),
      LenAt("posUnlockData.listUnlockPos", {5, 1}, PackedVarints({1001, 1002, 1005})),
      VarintAt("listPosUseGold.posId", {5, 2, 1}, 1003),
      VarintAt("listPosUseGold.usedCount", {5, 2, 2}, 250),
      LenAt("posUnlockData.listLockRestPos", {5, 3}, PackedVarints({0, 2})),
      VarintAt("listAreaUnlock.areaIndex", {5, 4, 1}, 2),
      VarintAt("listAreaUnlock.isAdvArea", {5, 4, 2}, 1),
      VarintAt("listAreaUnlock.usedCount", {5, 4, 3}, 1200),
      VarintAt("listAreaUnlock.bIsUnlock", {5, 4, 4}, 1),
      LenAt("posUnlockData.listRestLockAskCount", {5, 5}, PackedVarints({0, 3, 1})),
      LenAt("posUnlockData.listHrPosAdUnlockStartTime", {5, 6},
            PackedVarints({1718000000123ULL, 1, 0, 4102444800000ULL})),
      LenAt("guideData.listFinishGuide", {6, 1}, PackedVarints({1, 3, 10})),
  };
  for (const WireCase& expected : cases) ExpectOnWire(bytes, expected);
}

// A sub-message that is set is written even when everything in it is at its default, and
// reads back as present; zero-valued singular fields are not written.
TEST(PlayerDataSchema, PresentEmptySubMessagesStayPresent) {
  // One row: how to fill a fresh record, the exact bytes it must give, and the sub-messages that
  // must be present after reading those bytes back.
  struct Case {
    const char* name;
    std::function<void(Msg::PlayerData&)> fill;
    std::string bytes;
    std::vector<std::string> present;
  };
  const Case cases[] = {
      {"nothing set", [](Msg::PlayerData&) {}, "", {}},
      {"empty normalData",
       [](Msg::PlayerData& r) { r.mutable_normaldata(); },
       Bytes({0x1a, 0x00}),
       {"normalData"}},
      {"normalData with zero values",
       [](Msg::PlayerData& r) {
         // Assigning a default leaves no trace in a proto3 scalar, so this row expects the same
         // two bytes as the empty one: tag 0x1a (field 3, length-delimited) and length 0.
         r.mutable_normaldata()->set_goldcount(0);
         r.mutable_normaldata()->set_isnoads(false);
         r.mutable_normaldata()->set_totalgold(0);
       },
       Bytes({0x1a, 0x00}),
       {"normalData"}},
      {"new player's first record",
       [](Msg::PlayerData& r) {
         r.mutable_normaldata();
         r.mutable_buffdatas();
         // Three zeros in a packed list are three elements. They give 0x2a 0x03 0x00 0x00 0x00,
         // five bytes, hence the outer 0x2a 0x05; both tags are 0x2a because field 5 sits inside
         // field 5.
         for (int area = 0; area < 3; ++area)
           r.mutable_posunlockdata()->add_listrestlockaskcount(0);
         r.mutable_guidedata();
       },
       Bytes({0x1a, 0x00, 0x22, 0x00, 0x2a, 0x05, 0x2a, 0x03, 0x00, 0x00, 0x00, 0x32, 0x00}),
       {"normalData", "buffDatas", "posUnlockData", "guideData"}},
  };
  const char* const subMessages[] = {"normalData", "buffDatas", "posUnlockData", "guideData"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Msg::PlayerData record;
    c.fill(record);
    const std::string written = record.SerializeAsString();
    EXPECT_EQ(written, c.bytes);

    Msg::PlayerData reread;
    ASSERT_TRUE(reread.ParseFromString(written));
    for (const char* name : subMessages) {
      // Presence is compared in both directions, so a sub-message that appears unasked fails just
      // like one that is lost.
      const bool expected = std::find(c.present.begin(), c.present.end(), name) != c.present.end();
      const auto* field = Msg::PlayerData::descriptor()->FindFieldByName(name);
      // A renamed field makes the lookup return null, and HasField must not be called with that.
      ASSERT_NE(field, nullptr) << name;
      EXPECT_EQ(reread.GetReflection()->HasField(reread, field), expected) << name;
    }
    EXPECT_EQ(reread.SerializeAsString(), c.bytes);
  }
}
