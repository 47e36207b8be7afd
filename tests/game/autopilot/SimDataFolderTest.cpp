// `stackworks sim` and `play` as child processes against trouble on their data folder: another
// game process using it, another connection holding device.db's write lock, a full disk.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/FileText.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using testsupport::ReadText;

namespace fs = std::filesystem;

fs::path StackworksExe() {
  return fs::path(STACKWORKS_BINARY_DIR) / "src" / "apps" / "stackworks";
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits (polling, bounded) until `done` holds.
bool Eventually(const std::function<bool()>& done, int seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The stackworks command run as a child with its output in a file; the game service address
// points at a closed port, so service requests fail at once. Killed if still running at the end.
class Child {
 public:
  Child(std::vector<std::string> args, fs::path output) : m_output(std::move(output)) {
    args.insert(args.begin(), StackworksExe().string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"STACKWORKS_SERVICE_URL=http://127.0.0.1:9/plimo/",
                                    "STACKWORKS_SERVICE_URL2=http://127.0.0.1:9/plimo/"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("STACKWORKS_SERVICE_URL", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (m_pid > 0 && !m_status) {
      kill(m_pid, SIGKILL);
      Wait();
    }
  }
  pid_t Pid() const { return m_pid; }
  // The exit status; -1 when it did not run, 128 + N when signal N ended it.
  int Wait() {
    if (m_status) return *m_status;
    int status = 0;
    if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return *(m_status = -1);
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *m_status;
  }
  bool Running() {
    if (m_status || m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  void Kill() {
    if (Running()) kill(m_pid, SIGKILL);
    Wait();
  }
  std::string Output() const { return ReadText(m_output); }

 private:
  pid_t m_pid = -1;
  fs::path m_output;
  std::optional<int> m_status;
};

std::vector<std::string> SimArgs(const fs::path& data, int seconds, const fs::path& report) {
  return {"sim",     "--seconds", std::to_string(seconds), "--seed",     "1",
          "--quiet", "--report",  report.string(),         "--data-dir", data.string()};
}

// The committed "playerData" of a data folder; empty when there is none.
std::string StoredRecord(const fs::path& data) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2((data / "device.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'playerData'", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
        value = text;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

class SimDataFolder : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(StackworksExe())) GTEST_SKIP() << "build the stackworks command first";
  }
  testsupport::TempDir dir{"stackworks-folder"};
};

// A second game process on a folder in use refuses to start and names the holder, and so does
// writing a record into it; once the holder is gone (even killed), the folder is free again.
TEST_F(SimDataFolder, ASecondProcessRefusesAFolderInUseAndNamesTheHolder) {
  const fs::path data = dir / "data";
  Child first(SimArgs(data, 100000, dir / "first.json"), dir / "first.out");
  ASSERT_GT(first.Pid(), 0);
  ASSERT_TRUE(Eventually([&] {
    return ReadText(data / "stackworks.lock").find("pid " + std::to_string(first.Pid())) !=
           std::string::npos;
  })) << first.Output();

  std::ofstream(dir / "record.json") << "{}";
  struct Second {
    std::vector<std::string> args;
    int status;
  };
  const Second seconds[] = {
      {SimArgs(data, 5, dir / "second.json"), 3},
      {{"play", "--headless", "--fast", "--seconds", "5", "--data-dir", data.string()}, 3},
      {{"save", "encode", (dir / "record.json").string(), "--into-data-dir", data.string()}, 1},
  };
  for (const Second& c : seconds) {
    SCOPED_TRACE(c.args[0]);
    Child second(c.args, dir / "second.out");
    EXPECT_EQ(second.Wait(), c.status) << second.Output();
    const std::string said = second.Output();
    EXPECT_NE(said.find("in use by another process"), std::string::npos) << said;
    EXPECT_NE(said.find("pid " + std::to_string(first.Pid())), std::string::npos) << said;
    EXPECT_NE(said.find("sim"), std::string::npos) << said;
    EXPECT_TRUE(first.Running()) << "the holder goes on";
  }

  first.Kill();
  Child after(SimArgs(data, 5, dir / "after.json"), dir / "after.out");
  EXPECT_EQ(after.Wait(), 0) << after.Output();
}

// Another connection holds device.db's write lock for a while during a sim: the sim's saves give
// up without waiting and retry, the run ends cleanly and the record is saved afterwards.
TEST_F(SimDataFolder, AWriteLockHeldByAnotherConnectionDuringASimLosesNothing) {
  const fs::path data = dir / "data";
  {
    Child setup(SimArgs(data, 5, dir / "setup.json"), dir / "setup.out");
    ASSERT_EQ(setup.Wait(), 0) << setup.Output();
  }
  const std::string before = StoredRecord(data);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data / "device.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  Child sim(SimArgs(data, 3000, dir / "sim.json"), dir / "sim.out");
  // Held until the sim has met the lock at a save check, and then a second more.
  const bool met = Eventually([&] {
    return !sim.Running() ||
           ReadText(data / "stackworks.log").find("locked by another process") != std::string::npos;
  });
  if (met && sim.Running()) std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(sim.Running()) << "the sim ended while the lock was held";
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_EQ(sim.Wait(), 0) << sim.Output() << ReadText(data / "stackworks.log");
  const auto report = nlohmann::json::parse(ReadText(dir / "sim.json"), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << sim.Output();
  EXPECT_NEAR(report.value("seconds", 0.0), 3000.0, 0.05);
  const std::string after = StoredRecord(data);
  EXPECT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the sim's progress reached the device after the lock";
}

// A small file system of its own, mounted in the test's folder and filled to the last byte.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& at) : m_at(at) {
    fs::create_directories(at);
    m_mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m") == 0;
  }
  ~FullDisk() {
    if (m_mounted) umount2(m_at.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return m_mounted; }
  // Writes a filler file until the file system refuses more.
  void Fill() {
    const int fd = open((m_at / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }

 private:
  fs::path m_at;
  bool m_mounted = false;
};

// With the data folder on a full disk the game keeps playing from memory: the log file and
// device.db cannot grow, and neither ends the run. The failed device writes are said once.
TEST_F(SimDataFolder, AFullDiskNeverEndsTheGame) {
  FullDisk disk(dir / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  const fs::path data = dir / "disk" / "data";
  {
    Child setup(SimArgs(data, 5, dir / "setup.json"), dir / "setup.out");
    ASSERT_EQ(setup.Wait(), 0) << setup.Output();
  }
  disk.Fill();

  std::vector<std::string> args = SimArgs(data, 120, dir / "full.json");
  args.erase(std::find(args.begin(), args.end(), "--quiet"));  // the console says what failed
  Child sim(args, dir / "full.out");
  const int status = sim.Wait();
  const std::string said = sim.Output();
  EXPECT_TRUE(status == 0 || status == 1) << "status " << status << "\n" << said;
  const auto report = nlohmann::json::parse(ReadText(dir / "full.json"), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << said;
  EXPECT_NEAR(report.value("seconds", 0.0), 120.0, 0.05) << "every frame ran";
  EXPECT_EQ(CountOf(said, "keeping the changes in memory"), 1) << said;
}

}  // namespace
