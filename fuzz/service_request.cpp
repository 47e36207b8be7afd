// A request as the local game service reads it: the name under "/plimo/", the query string
// and the form body are decoded by the service's own form decoder (cpp-httplib only splits the
// request and de-chunks the body), the fields merged, the signature checked, the operation run
// on a real store, the answer written as JSON.
//
// Input: byte 0 picks the request name (of the known ones, or a name that is not one), byte 1
// says whether to sign the decoded fields with the service's key so that the operation itself
// runs; the rest is "<query>\n<body>".
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/FormDecoder.h"
#include "service/GameService.h"
#include "service/RequestFields.h"
#include "service/RequestSigner.h"
#include "service/ServiceConfig.h"
#include "service/ServiceStore.h"
#include "support/FuzzSupport.h"

namespace {

constexpr int kInputsPerStore = 20000;  // a fresh in-memory store now and then bounds memory

struct Service {
  service::ServiceConfig config = service::ServiceConfig::Load(
      std::filesystem::path(STACKWORKS_SOURCE_DIR) / "content" / "config" / "client.json");
  service::RequestSigner signer{config.SignKey()};
  std::unique_ptr<service::ServiceStore> store;
  std::unique_ptr<service::GameService> game;
  std::vector<std::string_view> names = service::GameService::RequestNames();
  int inputs = 0;

  void Renew() {
    game.reset();
    store = std::make_unique<service::ServiceStore>(":memory:");
    game = std::make_unique<service::GameService>(config, *store,
                                                  [] { return std::int64_t{1'734'000'000'000}; });
  }
  Service() { Renew(); }
};

Service& TheService() {
  static Service* s = new Service;  // lives for the process, like the service's
  return *s;
}

// What the service's field reading does with a request: the query's fields and, for a form
// body, the body's, one map, no key twice.
bool ReadFields(std::string_view query, std::string_view body, service::FormFields& fields,
                std::string& error) {
  service::FormDecoder::Pairs pairs;
  if (!service::FormDecoder::Decode(query, pairs, error)) return false;
  if (!body.empty() && !service::FormDecoder::Decode(body, pairs, error)) return false;
  return service::FormDecoder::ToFields(pairs, fields, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  (void)TheService();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Service& s = TheService();
  if (++s.inputs % kInputsPerStore == 0) s.Renew();

  const std::string_view name =
      data[0] < s.names.size() ? s.names[data[0]] : std::string_view("api/No/Such");
  const bool sign = data[1] & 1;
  const std::string_view rest = fuzzsupport::AsText(data + 2, size - 2);
  const size_t split = rest.find('\n');
  const std::string_view query = rest.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? "" : rest.substr(split + 1);

  service::FormFields fields;
  std::string error;
  if (!ReadFields(query, body, fields, error)) {
    if (error.empty()) fuzzsupport::Fail("a refused request names no reason");
    return 0;
  }
  for (const auto& [key, value] : fields) {
    (void)service::RequestFields::ParseInt(value);
    (void)service::RequestFields::IsDecimal(value);
  }
  if (sign) fields[std::string(service::RequestSigner::kSignField)] = s.signer.Sign(fields);
  if (!s.signer.Verify(fields)) return 0;
  try {
    const service::ResultInfo result = s.game->Handle(name, fields);
    (void)result.ToJson();
  } catch (const std::exception& e) {
    // The server would answer 500 "internal error": a request it cannot read must get a
    // field error instead.
    fuzzsupport::Fail(std::string("an operation failed on its input: ") + e.what());
  }
  return 0;
}
