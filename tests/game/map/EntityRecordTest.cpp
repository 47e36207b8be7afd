// The record an entity takes from its show user data: shared, or lent by an owner that holds it
// (the form that keeps a show from copying a shared_ptr onto the heap).
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "game/map/EntityData.h"
#include "game/map/EntityLogic.h"
#include "support/alloc/AllocationCounter.h"

namespace {

TEST(EntityRecord, ShowDataGivesTheRecordItCarriesOrNone) {
  const auto owned = std::make_shared<game::EntityData>(7, "Assets/Res/Cup");
  game::EntityData unowned(8, "Assets/Res/Cup");
  struct Case {
    const char* name;
    std::any userData;
    const game::EntityData* expected;
  };
  const Case cases[] = {
      {"shared", std::any(std::shared_ptr<game::EntityData>(owned)), owned.get()},
      {"lent by its owner", std::any(static_cast<game::EntityData*>(owned.get())), owned.get()},
      {"lent, but no shared_ptr holds it", std::any(&unowned), nullptr},
      {"a null pointer", std::any(static_cast<game::EntityData*>(nullptr)), nullptr},
      {"an empty shared_ptr", std::any(std::shared_ptr<game::EntityData>()), nullptr},
      {"no user data", std::any(), nullptr},
      {"something else", std::any(std::string("record")), nullptr},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<game::EntityData> record = game::EntityLogic::RecordOf(c.userData);
    EXPECT_EQ(record.get(), c.expected) << c.name;
  }
  // The lent form shares ownership with the owner's pointer from then on.
  const long owners = owned.use_count();
  const std::shared_ptr<game::EntityData> taken =
      game::EntityLogic::RecordOf(std::any(static_cast<game::EntityData*>(owned.get())));
  EXPECT_EQ(owned.use_count(), owners + 1);
}

TEST(EntityRecord, ShowingALentRecordAllocatesNothing) {
  const auto owned = std::make_shared<game::EntityData>(7, "Assets/Res/Cup");
  game::EntityData* lent = owned.get();
  AllocationCounter::Start();
  {
    const std::any userData(lent);  // a pointer stays inside std::any
    const std::any copied = userData;
    const std::shared_ptr<game::EntityData> record = game::EntityLogic::RecordOf(copied);
    EXPECT_EQ(record.get(), lent);
  }
  EXPECT_EQ(AllocationCounter::Stop(), 0);
}

}  // namespace
