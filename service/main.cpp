// stackworks-service: the local game service for development and tests.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include <pthread.h>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "service/FaultTable.h"
#include "service/GameService.h"
#include "service/ListenAddress.h"
#include "service/LogText.h"
#include "service/RequestSigner.h"
#include "service/ServiceConfig.h"
#include "service/ServiceServer.h"
#include "service/ServiceStore.h"

namespace {

constexpr const char* kProgram = "stackworks-service";

// Exit status 2, the default, stands for bad options, configuration or database; the calls that
// pass 1 report a failure to listen or to keep running.
int Fail(const std::string& message, int code = 2) {
  std::cerr << kProgram << ": " << message << std::endl;
  return code;
}

// SIGINT and SIGTERM are taken by one thread with sigwait (so no handler runs inside a server
// thread) and turned into an orderly stop. SIGPIPE is ignored: a client that goes away while
// being answered must not end the service.
sigset_t BlockStopSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Threads inherit the mask of the thread that creates them, so this has to run before any other
  // thread starts. A thread with these signals unblocked could take a SIGTERM with its default
  // action, which ends the process without Stop.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  // Done first in main. A stop signal that arrives during start-up stays pending until the stopper
  // thread's sigwait picks it up.
  const sigset_t stopSignals = BlockStopSignals();

  CLI::App app{"Stackworks local game service: answers the game's signed backend requests"};
  std::string listen = "127.0.0.1:8402";
  std::string dbFile;
  std::string configFile;
  std::vector<std::string> faultOptions;
  service::ServiceServer::Options serverOptions;
  bool quiet = false;
  app.add_option("--listen", listen, "HOST:PORT to listen on (port 0 picks a free one)")
      ->capture_default_str();
  app.add_option("--db", dbFile,
                 "SQLite database file (default: service.db in the data directory)");
  app.add_option("--config", configFile,
                 "client configuration file (default: config/client.json of the content root)");
  app.add_option("--fault", faultOptions,
                 "NAME=KIND[:ARG] fault for one request name (\"*\" for all); KIND is "
                 "status500, notjson, close or stall:SECONDS; repeatable");
  app.add_option("--max-body", serverOptions.maxBodyBytes, "largest request body in bytes")
      ->capture_default_str();
  app.add_option("--threads", serverOptions.threads, "worker threads")
      ->check(CLI::Range(2, 256))
      ->capture_default_str();
  app.add_flag("--quiet", quiet, "no log line per request");
  // Returns from main on a parse error and also after --help.
  CLI11_PARSE(app, argc, argv);
  serverOptions.logRequests = !quiet;

  std::string error;
  const auto address = service::ListenAddress::Parse(listen, error);
  if (!address) return Fail(error);

  service::FaultTable faults;
  // Address and faults are checked before the configuration is read or the database folder
  // created, so a mistyped option leaves nothing behind on disk.
  for (const std::string& option : faultOptions) {
    auto parsed = service::FaultTable::ParseOption(option, error);
    if (!parsed) return Fail(error);
    faults.Set(parsed->first, parsed->second);
  }

  const std::filesystem::path configPath = configFile.empty()
                                               ? service::ServiceConfig::DefaultPath()
                                               : std::filesystem::path(configFile);
  // An optional lets the value be made inside the try block and still outlive it; the store below
  // does the same.
  std::optional<service::ServiceConfig> config;
  try {
    config = service::ServiceConfig::Load(configPath);
  } catch (const service::ServiceConfigError& e) {
    return Fail(e.what());
  }

  std::filesystem::path dbPath =
      dbFile.empty() ? engine::Paths::DataDir() / "service.db" : std::filesystem::path(dbFile);
  std::optional<service::ServiceStore> store;
  try {
    std::error_code ec;
    // A bare name such as "service.db" has no parent folder, so there is nothing to create. With
    // ec the call reports failure without throwing, and start-up goes on to the store.
    if (dbPath.has_parent_path()) std::filesystem::create_directories(dbPath.parent_path(), ec);
    store.emplace(dbPath);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }

  // Locals are destroyed in reverse order: the server goes first, then the game, the signer, the
  // store and the configuration.
  service::RequestSigner signer(config->SignKey());
  service::GameService game(*config, *store);
  service::ServiceServer server(game, signer, faults, serverOptions);
  // Gives the port really in use, which differs from address->port when port 0 was asked for; a
  // negative value means that listening failed.
  const int port = server.Bind(address->host, address->port);
  if (port < 0)
    return Fail("cannot listen on " + address->UrlHost() + ":" + std::to_string(address->port) +
                    ": the port is already taken or the address is not on this machine",
                1);

  engine::Log::Info("configuration {}, sign key from {}, database {}",
                    service::LogText(configPath.string()),
                    service::LogText(config->SignKeySource()), service::LogText(dbPath.string()));
  if (!service::ServiceServer::IsLoopbackAddress(address->host))
    engine::Log::Warning("listening on {}, which is not a loopback address",
                         service::LogText(address->host));

  // Run blocks the main thread, so Stop has to come from this one. The server is captured by
  // reference, which holds because the thread is joined before the server is destroyed.
  std::thread stopper([&server, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });

  // Printed once the port is bound, with the real number, and flushed by std::endl so that a
  // script reading the output through a pipe gets it at once.
  std::cout << kProgram << " listening on http://" << address->UrlHost() << ":" << port
            << std::endl;
  const bool ok = server.Run();
  // Run also ends without a signal when the listener fails; wake the stopper thread then.
  if (!ok) pthread_kill(stopper.native_handle(), SIGTERM);
  // Needed on both paths, because destroying a thread that is still joinable calls std::terminate.
  stopper.join();
  if (!ok) return Fail("the server stopped unexpectedly", 1);
  engine::Log::Info("stopped");
  return 0;
}
