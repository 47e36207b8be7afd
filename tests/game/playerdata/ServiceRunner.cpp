/*
 * Runs the service executable as a child process for tests and reads back what it wrote. The
 * constructor puts the signing key and client.json into the directory, Start launches the process
 * on them, and BaseUrl and SetFault then take the port from the launcher. Output and RequestCount
 * work from the output file, so they need no running process.
 */
#include "ServiceRunner.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace playerdatatest {
namespace {

const std::filesystem::path kServiceExe =
    std::filesystem::path(STACKWORKS_BINARY_DIR) / "service" / "stackworks-service";

}  // namespace

ServiceRunner::ServiceRunner(const std::filesystem::path& dir)
    : m_dir(dir), m_config(dir / "client.json"), m_output(dir / "service.out") {
  std::ofstream(dir / "sign.key") << kSignKey << "\n";
  std::ofstream(m_config) << R"({"baseUrl": "http://127.0.0.1:8402/plimo/", "bossId": "84933",
    "appVersion": "1.0.0", "signKeyFile": "sign.key",
    "versionCheck": {"AdOut_Interval": 120, "AdOut_Interval_NewUser": 180, "AbTest_Local": 0}})";
}

ServiceRunner::~ServiceRunner() {
  Stop();
}

bool ServiceRunner::Start() {
  std::error_code ec;
  // The error_code overload reports a failed lookup as "not there" instead of throwing.
  if (!std::filesystem::exists(kServiceExe, ec)) {
    std::ofstream(m_output) << "no service executable at " << kServiceExe.string()
                            << " (build the stackworks-service target)\n";
    return false;
  }
  testsupport::ServiceLauncher::Options options;
  options.executable = kServiceExe;
  // Port 0 lets the system pick a free port, which the launcher's Port() reports later.
  options.args = {"--listen", "127.0.0.1:0",    "--db", (m_dir / "service.db").string(),
                  "--config", m_config.string()};
  options.outputFile = m_output;
  // The service takes its signing key from the configuration written above, not from a key
  // the environment might hold.
  options.unsetEnvironment = {"STACKWORKS_SIGN_KEY"};
  m_launcher = std::make_unique<testsupport::ServiceLauncher>(options);
  return m_launcher->Start();
}

std::string ServiceRunner::BaseUrl() const {
  // Without a launcher the port is -1, which gives an unusable URL instead of a null access.
  const int port = m_launcher ? m_launcher->Port() : -1;
  return "http://127.0.0.1:" + std::to_string(port) + "/plimo/";
}

std::string ServiceRunner::Output() const {
  std::ifstream in(m_output, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServiceRunner::RequestCount(const std::string& apiName) const {
  const std::string text = Output();
  int count = 0;
  // Counts occurrences, not lines: a line naming the API twice adds two.
  for (size_t at = text.find(apiName); at != std::string::npos; at = text.find(apiName, at + 1))
    ++count;
  return count;
}

bool ServiceRunner::SetFault(const std::string& apiName, const std::string& kind) {
  if (!m_launcher) return false;
  httplib::Client client("127.0.0.1", m_launcher->Port());
  auto result =
      client.Post("/admin/fault", httplib::Params{{"name", apiName}, {"kind", kind}, {"arg", ""}});
  // The result is false when no HTTP response arrived, so it is tested before the status is read.
  return result && result->status == 200;
}

void ServiceRunner::Stop() {
  // Dropping the launcher makes a second Stop harmless, as when the destructor follows an explicit
  // one.
  if (m_launcher) m_launcher->Stop();
  m_launcher.reset();
}

}  // namespace playerdatatest
