// Building and signing the save-record upload ("api/Data/SaveUserBlockData" with the Base64
// save as its value), which the player data manager posts every ten seconds while the record
// changes. The body encoding the HTTP client then does is measured on its own, and MD5 alone
// shows the floor the signature sets.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/EngineServices.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/SettingStore.h"
#include "engine/net/HttpClient.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"

namespace {

// Length of the Base64 text, not of the record behind it: 65536 characters stand for about 48 KB
// of binary data.
constexpr size_t kSaveBytes = 64 * 1024;

// Builds the same pseudo-random text for a given length on each call. The length must be at least
// 1, because the last character is overwritten with padding.
std::string Base64Text(size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(length, 'A');
  uint32_t state = 12345;
  for (char& c : text) {
    // A linear congruential generator that wraps modulo 2^32. The index comes from the top byte
    // because the low bits of such a generator repeat after short periods; 256 values modulo 64
    // hit each letter of the alphabet equally often.
    state = state * 1664525u + 1013904223u;
    c = kAlphabet[(state >> 24) % 64];
  }
  text[length - 1] = '=';
  return text;
}

// A device store and a backend client set up once for every benchmark.
struct Fixture {
  // Order matters: the store and the HTTP client exist before they are registered with GameEntry,
  // and the backend client is made last.
  Fixture() {
    char pattern[] = "stackworks-bench-XXXXXX";
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string templ = (base / pattern).string();
    // mkdtemp creates the directory and replaces the six X's in place, hence the writable string.
    dir = mkdtemp(templ.data());
    database = std::make_unique<engine::DeviceDatabase>(dir);
    settings = std::make_unique<engine::SettingStore>(*database);
    engine::EngineServices services;
    services.setting = settings.get();
    services.webRequest = &http;
    game::GameEntry::InitBuiltinComponents(services);
    // Written before the configuration is read, since the document below refers to this file by
    // name.
    std::ofstream(dir / "sign.key") << "0123456789abcdef0123456789abcdef\n";
    const nlohmann::json doc = {{"baseUrl", "http://127.0.0.1:8402/plimo/"},
                                {"appVersion", "1.0.0"},
                                {"signKeyFile", "sign.key"}};
    // The lookup callback returns no value for any name, so the settings come from the document
    // alone. No client.json is written; only its path is passed.
    const game::ClientConfig config = game::ClientConfig::FromJson(
        doc, dir / "client.json", [](const char*) { return std::optional<std::string>(); });
    backend = std::make_unique<game::ZebSDKMgr>(config);
    // The payload is built once here, so the benchmarks pass a pointer to it and never time its
    // generation.
    backend->postData = {{"Key", "UserInfo"}, {"Value", Base64Text(kSaveBytes)}};
  }
  // Takes things down in reverse: the backend first, then GameEntry's registrations, then the
  // settings before the database they were built on. The directory goes last, and the error_code
  // overload keeps a failed removal from throwing out of the destructor.
  ~Fixture() {
    backend.reset();
    game::GameEntry::Clear();
    settings.reset();
    database.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  engine::HttpClient http;
  std::unique_ptr<engine::DeviceDatabase> database;
  std::unique_ptr<engine::SettingStore> settings;
  std::unique_ptr<game::ZebSDKMgr> backend;
};

// Built on first use, in the setup of whichever benchmark asks first, and destroyed at program
// exit.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BuildAndSignSaveUpload(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // Nothing is sent: the loop covers building and signing the request, plus destroying it at the
    // end of each pass.
    game::ZebSDKMgr::SignedRequest request =
        f.backend->BuildSignedRequest("api/Data/SaveUserBlockData", &f.backend->postData);
    benchmark::DoNotOptimize(request);
  }
  // Counts only the save text, not the other fields, so the throughput of the three benchmarks can
  // be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSaveBytes));
}
BENCHMARK(BM_BuildAndSignSaveUpload)->Unit(benchmark::kMicrosecond);

void BM_EncodeSaveUploadBody(benchmark::State& state) {
  Fixture& f = Shared();
  const game::ZebSDKMgr::SignedRequest request =
      f.backend->BuildSignedRequest("api/Data/SaveUserBlockData", &f.backend->postData);
  // Signing and the copy into form fields happen once, ahead of the loop, which leaves EncodeForm
  // alone in the timing.
  const engine::HttpClient::FormFields form(request.fields.begin(), request.fields.end());
  for (auto _ : state) {
    std::string body = engine::HttpClient::EncodeForm(form);
    benchmark::DoNotOptimize(body);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSaveBytes));
}
BENCHMARK(BM_EncodeSaveUploadBody)->Unit(benchmark::kMicrosecond);

void BM_Md5Of64KB(benchmark::State& state) {
  // The generator is deterministic, so this is the very text the fixture uploads as its value.
  const std::string text = Base64Text(kSaveBytes);
  for (auto _ : state) {
    std::string digest = game::ZebUtility::Md5(text);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSaveBytes));
}
BENCHMARK(BM_Md5Of64KB)->Unit(benchmark::kMicrosecond);

}  // namespace
