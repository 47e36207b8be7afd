/*
 * Prepares and runs stackworks-service as a child process for tests, and builds the signed form
 * fields they send to it. A test writes the configuration, passes its path in the options, and
 * calls Start() before Client(), because the client connects to the port the launcher holds.
 */
#include "ServiceProcess.h"

#include <fstream>

#include "service/RequestSigner.h"

namespace servicetest {
namespace {

testsupport::ServiceLauncher::Options LaunchOptions(const ServiceProcess::Options& o,
                                                    std::filesystem::path outputFile) {
  testsupport::ServiceLauncher::Options launch;
  launch.executable = STACKWORKS_SERVICE_EXE;
  launch.args = {"--listen", o.listen, "--db", o.db.string(), "--config", o.config.string()};
  launch.args.insert(launch.args.end(), o.extraArgs.begin(), o.extraArgs.end());
  launch.outputFile = std::move(outputFile);
  launch.readyPattern = R"(stackworks-service listening on http://[^:\s]+:(\d+))";
  // The child's signing key comes from the test alone: the environment's is never inherited.
  launch.unsetEnvironment = {"STACKWORKS_SIGN_KEY"};
  if (o.envSignKey) launch.setEnvironment = {{"STACKWORKS_SIGN_KEY", *o.envSignKey}};
  return launch;
}

}  // namespace

std::filesystem::path WriteTestConfig(const std::filesystem::path& dir,
                                      const std::string& versionCheckJson) {
  // The temporary stream closes at the end of the statement, so the key is fully written before
  // the path is returned.
  std::ofstream(dir / "sign.key") << kFileKey << "\n";
  const auto config = dir / "client.json";
  // The version-check text is inserted unquoted, so it must be a complete JSON value by itself.
  std::ofstream(config) << R"({"baseUrl": "http://127.0.0.1:8402/plimo/", "bossId": "84933",
    "signKeyFile": "sign.key", "redeemCodes": {"WELCOME": "Gold:100"},
    "versionCheck": )" << versionCheckJson
                        << "}";
  return config;
}

ServiceProcess::ServiceProcess(Options options, std::filesystem::path outputFile)
    : m_launcher(LaunchOptions(options, std::move(outputFile))) {}

ServiceProcess::~ServiceProcess() = default;

bool ServiceProcess::Start() {
  return m_launcher.Start();
}
std::string ServiceProcess::Output() const {
  return m_launcher.Output();
}
int ServiceProcess::Stop() {
  return m_launcher.Stop();
}
int ServiceProcess::WaitForExit() {
  return m_launcher.WaitForExit();
}

httplib::Client ServiceProcess::Client() const {
  httplib::Client client("127.0.0.1", Port());
  client.set_connection_timeout(5);
  client.set_read_timeout(15);
  return client;
}

service::FormFields CommonFields(const std::string& userId) {
  return {{"UID", userId}, {"BossId", "84933"}, {"UserId", userId}, {"AppVersion", "100"}};
}

httplib::Params SignedParams(service::FormFields fields, const std::string& key) {
  // C++17 evaluates the right side first, so the signature is computed before this subscript can
  // insert an empty "Sign" entry.
  fields["Sign"] = service::RequestSigner(key).Sign(fields);
  return {fields.begin(), fields.end()};
}

}  // namespace servicetest
