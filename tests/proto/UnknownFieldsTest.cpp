/*
 * Feeds hand-written records containing unlisted field numbers through the generated classes and
 * expects identical bytes back. Each case supplies a message factory, the input and a check of the
 * known fields, so one loop can handle both schemas through the base Message type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "ProtoTestUtil.h"

using namespace prototest;

// Fields a newer build or tool writes (numbers this schema does not list) are carried along:
// parsing and serialising again gives the same bytes, and the known fields read correctly.
TEST(UnknownFields, SurviveAParseSerialiseRoundTrip) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<google::protobuf::Message>()> make;
    std::string bytes;
    std::function<void(const google::protobuf::Message&)> checkKnown;
  };
  // Tags of 16 and above take two bytes: 0x98 0x06 decodes to 792, which is field 99 with wire
  // type 0. Unknown fields are written after the known ones of the same message, so each input
  // places them last; any other order would come back rearranged and fail the comparison.
  const Case cases[] = {
      {"save record: inside normalData and at the root, every wire type",
       [] { return std::make_unique<Msg::PlayerData>(); },
       Bytes({0x1a, 0x04, 0x08, 0x05, 0x48, 0x07,              // normalData{goldCount 5, #9: 7}
              0x98, 0x06, 0x2a,                                // #99 varint 42
              0xa2, 0x06, 0x03, 'x',  'y',  'z',               // #100 "xyz"
              0xa9, 0x06, 1,    2,    3,    4,    5, 6, 7, 8,  // #101 fixed64
              0xb5, 0x06, 9,    10,   11,   12}),              // #102 fixed32
       [](const google::protobuf::Message& m) {
         // The cast is valid because the factory in the same row creates this type. Keep the two
         // together when adding a case.
         EXPECT_EQ(static_cast<const Msg::PlayerData&>(m).normaldata().goldcount(), 5);
       }},
      {"save record: inside a listAreaUnlock entry",
       [] { return std::make_unique<Msg::PlayerData>(); },
       Bytes({0x2a, 0x06, 0x22, 0x04, 0x08, 0x01, 0x28, 0x09}),  // areaIndex 1, #5: 9
       [](const google::protobuf::Message& m) {
         const auto& record = static_cast<const Msg::PlayerData&>(m);
         // Inside the lambda, ASSERT returns from the lambda only, so the byte comparison still
         // runs.
         ASSERT_EQ(record.posunlockdata().listareaunlock_size(), 1);
         EXPECT_EQ(record.posunlockdata().listareaunlock(0).areaindex(), 1);
       }},
      {"config table: inside an AreaPos row and a new row list",
       [] { return std::make_unique<ConfigPB::Table>(); },
       Bytes({0x1a, 0x05, 0x08, 0x07, 0x90, 0x01, 0x01,  // AreaPos{PosID 7, #18: 1}
              0x52, 0x03, 'r', 'o', 'w'}),               // #10 "row"
       [](const google::protobuf::Message& m) {
         const auto& table = static_cast<const ConfigPB::Table&>(m);
         ASSERT_EQ(table.areapos_size(), 1);
         EXPECT_EQ(table.areapos(0).posid(), 7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<google::protobuf::Message> message = c.make();
    ASSERT_TRUE(message->ParseFromString(c.bytes));
    c.checkKnown(*message);
    EXPECT_EQ(message->SerializeAsString(), c.bytes);
  }
}
