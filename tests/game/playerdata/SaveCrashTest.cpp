// A process saving in a loop is killed at random moments; each time the device still holds a
// record that decodes, and it is the last one the process committed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "PlayerDataWorld.h"
#include "StoredDb.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "support/TempDir.h"

namespace {

// What the saving child tells the test, one fixed-size message per write (atomic on a pipe).
struct Report {
  enum Kind : int32_t { Loaded, Saving, Committed };
  int32_t kind;
  int32_t gold;
};

void Send(int fd, Report::Kind kind, int gold) {
  const Report r{kind, gold};
  if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
}

// The child: loads the record, then adds one gold and saves, over and over, reporting each
// value before and after its commit. It never returns.
[[noreturn]] void RunSavingChild(const std::filesystem::path& dataDir, int fd) {
  {
    playerdatatest::PlayerDataWorld world(dataDir);
    game::PlayerDataMgr& mgr = world.StartManager();
    game::NormalDataMgr& normal = mgr.NormalDataMgr();
    Send(fd, Report::Loaded, normal.GetGold());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      normal.AddGold(1);
      Send(fd, Report::Saving, normal.GetGold());
      if (mgr.SavePlayerDataToDrive()) Send(fd, Report::Committed, normal.GetGold());
    }
  }
  _exit(0);
}

// Kills and reaps the child when a round stops early on a failed assertion.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Blocks until the child reports (true) or closes the pipe (false).
bool Receive(int fd, Report& r) {
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&r);
  while (got < sizeof r) {
    const ssize_t n = read(fd, bytes + got, sizeof r - got);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

TEST(SaveCrash, EveryKillLeavesTheLastCommittedRecord) {
  testsupport::TempDir dir;
  std::mt19937 random(20241223);
  std::uniform_int_distribution<int> afterLoadUs(0, 20'000);
  std::uniform_int_distribution<int> afterForkUs(0, 4'000);
  std::optional<int> onDevice;  // gold of the record the device holds, once there is one

  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunSavingChild(dir.path(), fds[1]);
    }
    close(fds[1]);
    ChildGuard guard{child};

    // Kills land after the first commit (even rounds), anywhere in the saving loop (most odd
    // rounds), or anywhere from the start-up on (every tenth round).
    std::optional<int> loaded;
    std::optional<int> committed;
    std::optional<int> saving;
    Report r{};
    if (round % 10 == 9) {
      std::this_thread::sleep_for(std::chrono::microseconds(afterForkUs(random)));
    } else {
      ASSERT_TRUE(Receive(fds[0], r)) << "the child died before loading";
      ASSERT_EQ(r.kind, Report::Loaded);
      loaded = r.gold;
      while (round % 2 == 0 && !committed) {
        ASSERT_TRUE(Receive(fds[0], r)) << "the child died before its first commit";
        if (r.kind == Report::Saving) saving = r.gold;
        if (r.kind == Report::Committed) committed = r.gold;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(afterLoadUs(random)));
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    guard.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";

    while (Receive(fds[0], r)) {
      if (r.kind == Report::Loaded) loaded = r.gold;
      if (r.kind == Report::Saving) saving = r.gold;
      if (r.kind == Report::Committed) committed = r.gold;
    }
    close(fds[0]);

    // The child started from what the previous round left.
    if (loaded) {
      EXPECT_EQ(*loaded, onDevice.value_or(0));
    }

    playerdatatest::StoredDb stored(dir.path());
    const std::optional<std::string> text = stored.KvString("playerData");
    EXPECT_TRUE(stored.KvKeysWithPrefix("playerData_corrupt_").empty());
    if (!text) {
      ASSERT_FALSE(committed.has_value()) << "a committed record is missing";
      continue;
    }
    Msg::PlayerData record;
    std::string error;
    ASSERT_TRUE(game::PlayerDataText::Decode(*text, record, &error)) << error;
    const int gold = record.normaldata().goldcount();
    // The last commit the child saw finish, or the one under way when it was killed.
    const int lastCommitted = committed.value_or(onDevice.value_or(0));
    if (gold != lastCommitted) {
      ASSERT_TRUE(saving.has_value());
      EXPECT_EQ(gold, *saving) << "neither the last committed record nor the one being saved";
    }
    EXPECT_GE(gold, onDevice.value_or(0));
    onDevice = gold;
  }
}

}  // namespace
