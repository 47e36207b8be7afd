/*
 * Checks that the singleton is built on first access and only once, by counting constructor runs
 * and comparing the value and address that later accesses return.
 */
#include "game/device/Singleton.h"

#include <gtest/gtest.h>

namespace {

struct Counted {
  static inline int made = 0;
  Counted() { ++made; }
  int value = 0;
};

TEST(SingletonTest, MadeOnFirstAccessAndKept) {
  EXPECT_EQ(Counted::made, 0) << "nothing before the first access";
  game::Singleton<Counted>::instance().value = 5;
  EXPECT_EQ(game::Singleton<Counted>::instance().value, 5);
  EXPECT_EQ(&game::Singleton<Counted>::instance(), &game::Singleton<Counted>::instance());
  EXPECT_EQ(Counted::made, 1);
}

}  // namespace
