// Quitting the whole game: `stackworks play` and `stackworks sim` run as child processes
// against the real local service, which is then read back to see what reached it.
#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using testsupport::ReadText;

namespace fs = std::filesystem;

// The quit wait when the device sets none.
constexpr double kDefaultQuitWaitSeconds = 2.0;

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Rows of one text column, read-only (the game may still hold the file open in WAL mode).
std::vector<std::string> Column(const fs::path& db, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        rows.emplace_back(text ? text : "");
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return rows;
}

std::string DeviceRecord(const fs::path& dataDir) {
  const auto rows = Column(dataDir / "device.db", "SELECT value FROM kv WHERE key = 'playerData'");
  return rows.empty() ? std::string() : rows.front();
}

// "1" while the device says the service may lack its record, else empty.
std::string ServerSavePendingFlag(const fs::path& dataDir) {
  const auto rows = Column(dataDir / "device.db",
                           "SELECT value FROM kv WHERE key = 'playerDataServerSavePending'");
  return rows.empty() ? std::string() : rows.front();
}

std::string DeviceId(const fs::path& dataDir) {
  const auto rows =
      Column(dataDir / "device.db", "SELECT value FROM settings WHERE key = 'DeviceUniqueId'");
  return rows.empty() ? std::string() : rows.front();
}

// stackworks-service of this build on a free loopback port, with the shipped client
// configuration (the game's signing key), logging every request it answers.
class GameService {
 public:
  explicit GameService(const std::vector<std::string>& extraArgs = {}) {
    const fs::path shipped = fs::path(STACKWORKS_BINARY_DIR) / "content" / "config";
    fs::copy_file(shipped / "sign.key", dir / "sign.key");
    fs::copy_file(shipped / "client.json", dir / "client.json");
    testsupport::ServiceLauncher::Options options;
    options.executable = STACKWORKS_SERVICE_EXE;
    options.args = {"--listen",          "127.0.0.1:0", "--db",
                    Database().string(), "--config",    (dir / "client.json").string()};
    options.args.insert(options.args.end(), extraArgs.begin(), extraArgs.end());
    options.outputFile = dir / "service.out";
    options.unsetEnvironment = {"STACKWORKS_SIGN_KEY"};
    launcher = std::make_unique<testsupport::ServiceLauncher>(options);
    started = launcher->Start();
  }

  std::string BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(launcher->Port()) + "/plimo/";
  }
  fs::path Database() const { return dir / "service.db"; }
  std::string Output() const { return launcher->Output(); }
  // Requests held by a stall fault right now.
  int Stalled() const {
    httplib::Client client("127.0.0.1", launcher->Port());
    const auto answer = client.Get("/admin/faults");
    if (!answer || answer->status != 200) return -1;
    const auto doc = nlohmann::json::parse(answer->body, nullptr, false);
    if (doc.is_discarded()) return -1;
    return doc["data"].value("stalled", -1);
  }
  std::string StoredBlock(const std::string& userId) const {
    const auto rows = Column(Database(),
                             "SELECT value FROM blocks WHERE key = 'UserInfo' AND "
                             "user_id = '" +
                                 userId + "'");
    return rows.empty() ? std::string() : rows.front();
  }
  int Events(const std::string& userId, const std::string& name) const {
    return static_cast<int>(Column(Database(), "SELECT id FROM events WHERE user_id = '" + userId +
                                                   "' AND name = '" + name + "'")
                                .size());
  }

  testsupport::TempDir dir{"stackworks-quit-service"};
  std::unique_ptr<testsupport::ServiceLauncher> launcher;
  bool started = false;
};

// One run of the stackworks command on its own data directory, talking to `service`.
class GameRun {
 public:
  GameRun(const GameService& service, const fs::path& dataDir, std::vector<std::string> args)
      : data(dataDir) {
    testsupport::ServiceLauncher::Options options;
    options.executable = STACKWORKS_EXE;
    options.args = std::move(args);
    options.args.insert(options.args.end(), {"--data-dir", data.string()});
    options.outputFile = data.string() + ".out";
    // Any output line: the process is up. The run itself is followed through Running().
    options.readyPattern = ".";
    options.setEnvironment = {{"STACKWORKS_SERVICE_URL", service.BaseUrl()},
                              {"STACKWORKS_SERVICE_URL2", service.BaseUrl()}};
    launcher = std::make_unique<testsupport::ServiceLauncher>(options);
  }

  bool Start() { return launcher->Start(); }
  int Wait() { return launcher->WaitForExit(); }
  std::string Log() const { return ReadText(data / "stackworks.log"); }
  std::string Output() const { return launcher->Output(); }

  fs::path data;
  std::unique_ptr<testsupport::ServiceLauncher> launcher;
};

// Five seconds of game time: past the login, short of the first timed server save (10 s), so
// the one save the service sees is the one forced at quit.
const std::vector<std::string> kShortPlay = {"play", "--headless", "--fast", "--frames", "300"};

TEST(QuitSave, PlaySendsItsLastSaveOffLineAndAppEndBeforeItEnds) {
  GameService service;
  ASSERT_TRUE(service.started) << service.Output();
  testsupport::TempDir dir("stackworks-quit");
  GameRun run(service, dir / "data", kShortPlay);
  ASSERT_TRUE(run.Start()) << run.Output();
  ASSERT_EQ(run.Wait(), 0) << run.Output();

  const std::string userId = DeviceId(run.data);
  ASSERT_FALSE(userId.empty()) << run.Log();
  const std::string record = DeviceRecord(run.data);
  ASSERT_FALSE(record.empty()) << run.Log();
  // The service holds what the device holds: the save forced at quit got there.
  EXPECT_EQ(service.StoredBlock(userId), record) << service.Output();
  EXPECT_EQ(CountOf(service.Output(), "SaveUserBlockData user=" + userId + " -> 200"), 1);
  EXPECT_EQ(service.Events(userId, "OffLine"), 1) << service.Output();
  // "AppEnd", tracked at quit, is in the analytics file, written before the process ended.
  EXPECT_EQ(CountOf(ReadText(run.data / "analytics.jsonl"), "\"event\":\"AppEnd\""), 1);
  EXPECT_THAT(run.Log(), Not(HasSubstr("abandoned web request")));
}

TEST(QuitSave, StalledSaveIsAbandonedByNameAfterTheBoundWithTheDeviceRecordSafe) {
  GameService service({"--fault", "api/Data/SaveUserBlockData=stall:120"});
  ASSERT_TRUE(service.started) << service.Output();
  testsupport::TempDir dir("stackworks-quit");
  GameRun run(service, dir / "data", kShortPlay);
  ASSERT_TRUE(run.Start()) << run.Output();

  // The moment the service holds the quit save, the device record is already committed.
  std::optional<std::chrono::steady_clock::time_point> heldAt;
  std::string recordWhenHeld;
  while (run.launcher->Running()) {
    if (service.Stalled() > 0) {
      heldAt = std::chrono::steady_clock::now();
      recordWhenHeld = DeviceRecord(run.data);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(heldAt.has_value()) << "the save never reached the service\n" << run.Log();
  ASSERT_EQ(run.Wait(), 0) << run.Output();
  const double quitSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - *heldAt).count();

  // A loose bound: the process ends after the wait, not after the service's two minutes.
  EXPECT_LT(quitSeconds, kDefaultQuitWaitSeconds + 3.0);
  EXPECT_FALSE(recordWhenHeld.empty());
  EXPECT_EQ(recordWhenHeld, DeviceRecord(run.data)) << "the device record changed after the "
                                                       "server save had started";
  const std::string log = run.Log();
  EXPECT_THAT(log, HasSubstr("quit: abandoned web request POST " + service.BaseUrl() +
                             "api/Data/SaveUserBlockData after 2 s"));
  EXPECT_EQ(CountOf(log, "abandoned web request"), 1) << log;
  // The other request sent at quit was not held back by the stalled one.
  EXPECT_EQ(service.Events(DeviceId(run.data), "OffLine"), 1) << service.Output();
}

// A whole sim quits the same way: every save the client sent reached the service, the last
// one included, so the service's copy is the device's.
TEST(QuitSave, SimLeavesTheServiceWithTheDevicesLastSave) {
  GameService service;
  ASSERT_TRUE(service.started) << service.Output();
  testsupport::TempDir dir("stackworks-quit");
  GameRun run(service, dir / "data", {"sim", "--seconds", "120", "--seed", "1"});
  ASSERT_TRUE(run.Start()) << run.Output();
  ASSERT_EQ(run.Wait(), 0) << run.Output() << run.Log();

  const std::string userId = DeviceId(run.data);
  ASSERT_FALSE(userId.empty());
  const int sent =
      CountOf(run.Log(), "PostFormMsg req: " + service.BaseUrl() + "api/Data/SaveUserBlockData,");
  EXPECT_GE(sent, 2) << "timed saves and the one at quit";
  EXPECT_EQ(CountOf(service.Output(), "SaveUserBlockData user=" + userId + " -> 200"), sent);
  EXPECT_EQ(service.StoredBlock(userId), DeviceRecord(run.data));
  EXPECT_EQ(service.Events(userId, "OffLine"), 1);
}

// The finished map played by the sim for two minutes: the record changes as the bot plays, so
// the timed server saves go out between steady frames, and each reaches the service; the
// service's copy is the device's at the end. A service that refuses every save leaves the
// device marked as not uploaded, and no save is reported stored.
TEST(QuitSave, LateGameSavesReachTheServiceOrStayMarkedPending) {
  struct Case {
    const char* name;
    std::vector<std::string> serviceArgs;
    bool refused;
  } cases[] = {
      {"service stores", {}, false},
      {"service refuses", {"--fault", "api/Data/SaveUserBlockData=status500"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameService service(c.serviceArgs);
    ASSERT_TRUE(service.started) << service.Output();
    testsupport::TempDir dir("stackworks-quit");
    const testsupport::ChildOutcome made = testsupport::RunToExit(
        {STACKWORKS_EXE, "save", "late-game", "--into-data-dir", (dir / "data").string()}, {},
        dir / "make.log");
    ASSERT_EQ(made.status, 0) << made.output;
    GameRun run(service, dir / "data", {"sim", "--seconds", "120", "--seed", "1"});
    ASSERT_TRUE(run.Start()) << run.Output();
    ASSERT_EQ(run.Wait(), 0) << run.Output() << run.Log();

    const std::string userId = DeviceId(run.data);
    ASSERT_FALSE(userId.empty());
    const std::string log = run.Log();
    const int sent =
        CountOf(log, "PostFormMsg req: " + service.BaseUrl() + "api/Data/SaveUserBlockData,");
    EXPECT_GE(sent, 3) << "timed saves while playing and the one at quit";
    if (!c.refused) {
      EXPECT_EQ(CountOf(service.Output(), "SaveUserBlockData user=" + userId + " -> 200"), sent);
      EXPECT_EQ(CountOf(log, "SaveToServer Success"), sent) << log;
      EXPECT_EQ(service.StoredBlock(userId), DeviceRecord(run.data));
      EXPECT_EQ(ServerSavePendingFlag(run.data), "");
    } else {
      EXPECT_EQ(CountOf(service.Output(), "SaveUserBlockData: playing fault status500"), sent);
      EXPECT_EQ(CountOf(log, "SaveToServer Success"), 0);
      EXPECT_EQ(service.StoredBlock(userId), "");
      EXPECT_EQ(ServerSavePendingFlag(run.data), "1");
    }
    EXPECT_THAT(log, Not(HasSubstr("abandoned web request")));
  }
}

}  // namespace
