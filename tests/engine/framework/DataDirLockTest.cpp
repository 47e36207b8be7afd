// One data folder, one game process: the lock, its refusal message and its release.
#include "engine/framework/DataDirLock.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace {

using engine::DataDirLock;

TEST(DataDirLock, IsRefusedWhileHeldNamingTheHolderAndFreeOnceReleased) {
  testsupport::TempDir dir;
  const auto folder = dir / "data";  // made by the first lock
  std::string error;
  auto first = DataDirLock::Acquire(folder, &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_TRUE(first->Held());

  std::string refusal;
  EXPECT_EQ(DataDirLock::Acquire(folder, &refusal), nullptr);
  EXPECT_NE(refusal.find("in use by another process"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("pid " + std::to_string(getpid())), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(folder.string()), std::string::npos) << refusal;

  first.reset();
  auto again = DataDirLock::Acquire(folder, &error);
  ASSERT_NE(again, nullptr) << error;
  EXPECT_TRUE(again->Held());
}

}  // namespace
