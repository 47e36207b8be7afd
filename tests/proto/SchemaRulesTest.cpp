/*
 * Inspects the descriptors of both schemas, not encoded data, to enforce one set of field rules.
 * Each file's top-level messages are walked field by field, and 64-bit fields are collected and
 * compared with an explicit list.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <set>
#include <string>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

// Checks the rules the wire bytes cannot show: int32 and int64 (and their unsigned forms)
// encode positive numbers alike, and presence does not show in a default-valued record.
void ExpectPlainProto3Fields(const FileDescriptor* file, const std::set<std::string>& int64Fields) {
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
  // TYPE_INT64 is left out because such fields are matched by name instead. Other kinds, such as
  // sint32, bytes or double, fail.
  const std::set<FieldDescriptor::Type> plain = {
      FieldDescriptor::TYPE_INT32, FieldDescriptor::TYPE_BOOL, FieldDescriptor::TYPE_STRING,
      FieldDescriptor::TYPE_FLOAT, FieldDescriptor::TYPE_ENUM, FieldDescriptor::TYPE_MESSAGE};
  std::set<std::string> seenInt64;
  for (int m = 0; m < file->message_type_count(); ++m) {
    const Descriptor* message = file->message_type(m);
    for (int f = 0; f < message->field_count(); ++f) {
      const FieldDescriptor* field = message->field(f);
      SCOPED_TRACE(field->full_name());
      if (field->type() == FieldDescriptor::TYPE_INT64) {
        seenInt64.insert(field->full_name());
      } else {
        EXPECT_TRUE(plain.count(field->type())) << "unexpected type " << field->type_name();
      }
      // Sub-messages are skipped since they do track presence. A scalar marked optional would fail
      // here.
      if (!field->is_repeated() && field->type() != FieldDescriptor::TYPE_MESSAGE) {
        EXPECT_FALSE(field->has_presence()) << "scalar fields carry no presence";
      }
      if (field->is_packable()) {
        EXPECT_TRUE(field->is_packed()) << "repeated numbers are written packed";
      }
    }
  }
  // Set equality works both ways: an unlisted int64 field fails, and so does a listed one that was
  // narrowed or renamed.
  EXPECT_EQ(seenInt64, int64Fields);
}

}  // namespace

TEST(SchemaRules, ScalarKindsPresenceAndPacking) {
  {
    SCOPED_TRACE("PlayerData.proto");
    ExpectPlainProto3Fields(
        Msg::PlayerData::descriptor()->file(),
        {"Msg.PlayerData.userId", "Msg.PosUnlockData.listHrPosAdUnlockStartTime"});
  }
  {
    SCOPED_TRACE("PbDataTable.proto");
    // The empty list means the config tables may hold no int64 field.
    ExpectPlainProto3Fields(ConfigPB::Table::descriptor()->file(), {});
  }
}
