// First-start facts kept for the run.

#include <gtest/gtest.h>

#include "BackendWorld.h"
#include "game/backend/Globe.h"

namespace backendtest {
namespace {

using game::Globe;

TEST(GlobeTest, FirstStartHoldsForTheWholeRunAndEndsWithIt) {
  BackendWorld::Options options;
  options.createManagers = false;
  BackendWorld world(options);

  EXPECT_TRUE(Globe::IsFirstAppStart());
  Globe::SaveFirstAppStart();
  EXPECT_EQ(world.settings.GetString("FirstAppStart"), "1714564800");
  EXPECT_EQ(world.settings.PendingCount(), 0u) << "saved at once";
  EXPECT_TRUE(Globe::IsFirstAppStart()) << "the answer is cached for the run";

  // A later call leaves the first start time alone.
  world.clockMs += 3600 * 1000;
  Globe::SaveFirstAppStart();
  EXPECT_EQ(world.settings.GetString("FirstAppStart"), "1714564800");

  Globe::Reset();  // the next run
  EXPECT_FALSE(Globe::IsFirstAppStart());
}

}  // namespace
}  // namespace backendtest
