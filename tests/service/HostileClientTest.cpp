// The real stackworks-service against clients that do not play by the rules: bodies over the
// limit in every framing, heads that never end, malformed lengths, shifted identities, admin
// calls from pages elsewhere and values that try to forge log lines.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RawConnection.h"
#include "ServiceProcess.h"
#include "service/RequestSigner.h"
#include "support/TempDir.h"

namespace servicetest {
namespace {

using nlohmann::json;
using service::FormFields;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// Handed to the service as --max-body below, so bodies the tests derive from it stay half or twice
// the limit if it changes.
constexpr size_t kMaxBody = 64 * 1024;

// Peak resident memory of a process, from the kernel's account of it.
long PeakMemoryKiB(pid_t pid) {
  // The kernel writes a line such as "VmHWM:   5120 kB". substr(6) drops the label, and stol skips
  // the blanks and stops at the unit, giving 5120. A process whose status cannot be opened yields
  // no lines, so the result is -1 and callers must check for a positive value.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Builds the signed form as raw text for connections that bypass the HTTP client. Only values are
// percent-encoded, since a bare '+', '&' or '=' in one would change what the service decodes and
// break the sign. Keys are written as they are and so must need no encoding.
std::string FormBody(const FormFields& fields) {
  std::string body;
  for (const auto& [key, value] : SignedParams(fields)) {
    if (!body.empty()) body += '&';
    body += key + "=" + httplib::detail::encode_query_param(value);
  }
  return body;
}

// The body as chunks of `chunkSize` bytes and the last, empty chunk.
std::string Chunked(const std::string& body, size_t chunkSize) {
  // A body of 10000 bytes in chunks of 4096 becomes pieces of 4096, 4096 and 1808 bytes, announced
  // in hexadecimal as 1000, 1000 and 710. An empty body gives just the closing chunk.
  std::string out;
  for (size_t at = 0; at < body.size(); at += chunkSize) {
    const std::string piece = body.substr(at, chunkSize);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Every test gets its own service process, directory and database, so a block or fault left by one
// cannot affect the next.
class HostileClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceProcess::Options options;
    options.config = WriteTestConfig(dir.path());
    options.db = dir / "service.db";
    options.extraArgs = {"--max-body", std::to_string(kMaxBody)};
    process = std::make_unique<ServiceProcess>(std::move(options), dir / "output.txt");
    // A failed start ends the test here, with the service's own output as the explanation.
    ASSERT_TRUE(process->Start()) << process->Output();
  }
  // Exit status 0 is demanded after each test, so a service that crashed on hostile input fails
  // the test even if the answers seen before looked right.
  void TearDown() override { EXPECT_EQ(process->Stop(), 0) << process->Output(); }

  // Signs the fields and posts them through the ordinary client. Without an answer the result is a
  // null value, whose "code" is null too, so a comparison with a number fails as an expectation
  // and does not throw.
  json Call(const std::string& name, FormFields fields) {
    const auto res = process->Client().Post("/plimo/" + name, SignedParams(std::move(fields)));
    return res ? json::parse(res->body, nullptr, false) : json();
  }
  // Asks through the service's own API whether a block is stored for the user. Only a JSON true
  // counts; an absent field reads as false.
  bool BlockExists(const std::string& userId) {
    FormFields f = CommonFields(userId);
    f["Key"] = "UserInfo";
    return Call("api/Data/GetUserBlockData", f)["data"]["Exists"] == true;
  }
  // Completes a raw head with the Host line this service expects. Each line in `headers` must
  // bring its own line break, because the one added at the end forms the blank line that closes
  // the head.
  std::string Head(const std::string& requestLine, const std::string& headers) {
    return requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(process->Port()) + "\r\n" +
           headers + "\r\n";
  }

  // Declared before `process` so that it is destroyed after it: the directory with the database
  // and output file outlives the service using them.
  testsupport::TempDir dir{"stackworks-hostile-test"};
  std::unique_ptr<ServiceProcess> process;
};

TEST_F(HostileClientTest, ChunkedSavesAreStoredWithinTheLimitAndRefusedOverIt) {
  struct Case {
    const char* user;
    size_t valueSize;
    int status;
  };
  // The value alone is 32768 bytes in the first case and 131072 in the second, against a limit of
  // 65536. The remaining fields and the sign add a little, which leaves the small body well
  // inside.
  const Case cases[] = {{"small", kMaxBody / 2, 200}, {"large", kMaxBody * 2, 413}};
  for (const Case& c : cases) {
    FormFields fields = CommonFields(c.user);
    fields["Key"] = "UserInfo";
    fields["Value"] = std::string(c.valueSize, 'A');
    RawConnection conn(process->Port());
    ASSERT_TRUE(conn.Send(Head("POST /plimo/api/Data/SaveUserBlockData HTTP/1.1",
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Transfer-Encoding: chunked\r\n")));
    // The result is not checked, because the service may answer and close while the large body is
    // still being sent. The answer read next decides the test.
    conn.Send(Chunked(FormBody(fields), 4096));
    const auto answer = conn.Read(10s);
    ASSERT_TRUE(answer) << c.user;
    EXPECT_EQ(answer->status, c.status) << c.user << ": " << answer->body;
    // The status alone is not enough: a refused save must leave no block behind, and an accepted
    // one must have stored it.
    EXPECT_EQ(BlockExists(c.user), c.status == 200) << c.user;
  }
}

TEST_F(HostileClientTest, EndlessChunkedBodyIsRefusedWithoutBeingHeldInMemory) {
  // The kernel's figure is a high-water mark that does not fall when memory is freed, so even a
  // buffer held only briefly shows in the difference between the two readings.
  const long before = PeakMemoryKiB(process->Pid());
  ASSERT_GT(before, 0);
  RawConnection conn(process->Port());
  ASSERT_TRUE(conn.Send(Head("POST /plimo/api/Data/SaveUserBlockData HTTP/1.1",
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Transfer-Encoding: chunked\r\n")));
  // 128 MiB offered in 64 KiB chunks; the sender stops once the service has had enough.
  std::atomic<size_t> sent{0};
  // Sending runs on its own thread so that the answer can be read while the body is still flowing.
  // The two threads share the connection without a lock: Send uses only the socket, while Read
  // alone touches the input buffer.
  std::thread sender([&] {
    const std::string chunk = Chunked(std::string(64 * 1024, 'A'), 64 * 1024);
    // The closing chunk "0\r\n\r\n" is five characters long. Cutting it off leaves one data chunk
    // that can be repeated without ever ending the body, so a service that waits for the end gets
    // no chance to answer.
    const std::string piece = chunk.substr(0, chunk.size() - 5);  // without the last chunk
    // 2048 rounds of 64 KiB make the 128 MiB. Send returns false once the service has closed the
    // connection, which ends the loop early.
    for (int i = 0; i < 2048 && conn.Send(piece); ++i) sent += 64 * 1024;
  });
  const auto answer = conn.Read(20s);
  // Joined before the first assertion that can leave the test, since destroying a thread that is
  // still joinable terminates the whole program.
  sender.join();
  ASSERT_TRUE(answer) << "no answer after " << sent << " bytes";
  EXPECT_EQ(answer->status, 413) << answer->body;
  EXPECT_EQ(json::parse(answer->body, nullptr, false)["msg"], "request body too large");
  // The figures are in KiB, so the allowed growth is 16 MiB, an eighth of what is offered. Normal
  // buffers fit in that; the collected body would not.
  EXPECT_LT(PeakMemoryKiB(process->Pid()) - before, 16 * 1024)
      << "the service held the body in memory (" << sent << " bytes sent)";
}

TEST_F(HostileClientTest, BadLengthsAndFramingsAreRefusedAtOnce) {
  struct Case {
    const char* what;
    std::string head;
    int status;
  };
  const std::string save = "POST /plimo/api/Data/SaveUserBlockData HTTP/1.1";
  // 18446744073709551616 is 2 to the 64th, which a wrapping 64-bit parser would read as 0; it has
  // to count as too large, not as an empty body. Two different lengths, or a length together with
  // chunked coding, leave the end of the body ambiguous and are refused as malformed. The last
  // rows show that a missing route or a wrong method is also reported without waiting for a body.
  const Case cases[] = {
      {"too large", Head(save, "Content-Length: 99999999999\r\n"), 413},
      {"past 64 bits", Head(save, "Content-Length: 18446744073709551616\r\n"), 413},
      {"negative", Head(save, "Content-Length: -1\r\n"), 400},
      {"not a number", Head(save, "Content-Length: 12x\r\n"), 400},
      {"given twice", Head(save, "Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
      {"length and chunked", Head(save, "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"),
       400},
      {"unknown coding", Head(save, "Transfer-Encoding: gzip\r\n"), 400},
      {"no length", Head(save, ""), 411},
      {"body on a GET", Head("GET /plimo/api/Login/Version HTTP/1.1", "Content-Length: 5\r\n"),
       400},
      {"body for no route", Head("POST /nowhere HTTP/1.1", "Transfer-Encoding: chunked\r\n"), 404},
      {"body for a name no route takes",
       Head("POST /plimo/api%0Abroken HTTP/1.1", "Transfer-Encoding: chunked\r\n"), 404},
      {"another method", Head("PUT /plimo/api/Login/Version HTTP/1.1", "Content-Length: 5\r\n"),
       405},
  };
  for (const Case& c : cases) {
    RawConnection conn(process->Port());
    ASSERT_TRUE(conn.Send(c.head)) << c.what;
    // The body is never sent: an answer that waits for it does not come in time.
    const auto answer = conn.Read(3s);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    // The default of 0 makes an answer without a "code" fail the check, so refusals must carry a
    // negative code in their JSON as well as the HTTP status.
    EXPECT_LT(json::parse(answer->body, nullptr, false).value("code", 0), 0) << c.what;
    // The connection must not be used again: bytes of the body that arrived later would otherwise
    // be taken for the start of another request.
    EXPECT_TRUE(conn.ClosedByPeer(3s)) << c.what;
  }
}

TEST_F(HostileClientTest, OversizedHeadIsRefused) {
  // Each line is 78 to 81 bytes, depending on the digits of its number, which adds up to about 157
  // KiB of header lines.
  std::string headers;
  for (int i = 0; i < 2000; ++i)
    headers += "X-Filler-" + std::to_string(i) + ": " + std::string(64, 'x') + "\r\n";
  RawConnection conn(process->Port());
  // The service may refuse before it has read the whole head, so a failed send is no error here.
  conn.Send(Head("GET /plimo/api/Login/Version HTTP/1.1", headers));
  const auto answer = conn.Read(5s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 431);
}

// As many clients as the service has threads (the default 16), each sending its head one line
// a second; the others are still served.
TEST_F(HostileClientTest, SlowClientsDoNotHoldUpOthers) {
  constexpr int kSlow = 16;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawConnection>(process->Port()));
    // Only the request line goes out. The blank line that ends a head is never sent, so none of
    // these requests ever becomes complete.
    ASSERT_TRUE(slow.back()->Send("POST /plimo/api/Login/Version HTTP/1.1\r\n"));
  }
  std::atomic<bool> stop{false};
  // The drip lasts up to 30 seconds, longer than any wait below, so the slow clients do not finish
  // by themselves. Sends to a connection already cut off just return false.
  std::thread trickle([&] {
    for (int line = 0; line < 30 && !stop; ++line) {
      for (auto& conn : slow) conn->Send("X-Line-" + std::to_string(line) + ": 1\r\n");
      // The one-second pause is cut into ten short sleeps so that the thread notices `stop` within
      // about 100 ms and the join stays quick.
      for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(100ms);
    }
  });
  std::this_thread::sleep_for(1s);  // every slow client is being read by now

  httplib::Client client("127.0.0.1", process->Port());
  // If the slow clients held every thread, this request would run into the 8-second timeout, well
  // before the drip ends, and be reported as an error.
  client.set_read_timeout(8);
  FormFields fields = CommonFields("u1");
  fields["ResVersion"] = "1";
  const auto res = client.Post("/plimo/api/Login/Version", SignedParams(fields));
  // Kept in a variable and checked only after the join, because nothing may leave the test while
  // the thread is running.
  const bool answered = res && json::parse(res->body, nullptr, false)["code"] == 0;

  // The slow clients were cut off with an answer that says why.
  int timedOut = 0;
  for (auto& conn : slow) {
    const auto answer = conn->Read(5s);
    if (answer && answer->status == 408) ++timedOut;
  }
  // Set only after all answers have been read, so the drip is not stopped by the test while the
  // service is still deciding to cut the clients off.
  stop = true;
  trickle.join();
  EXPECT_TRUE(answered) << (res ? res->body : httplib::to_string(res.error()));
  EXPECT_EQ(timedOut, kSlow);
}

// Moving characters between neighbouring values keeps the sign; the service refuses the result.
TEST_F(HostileClientTest, ShiftedUidAndUserIdKeepTheirSignButAreRefused) {
  // The client's own sequence: a start report with its first id, then a login that sets another.
  FormFields start = CommonFields("u1");
  start["UserId"] = "3305plimoQuinx_u1";
  start["DeviceMode"] = "desktop";
  ASSERT_EQ(Call("api/Login/AppStart", start)["code"], 0);
  FormFields login = CommonFields("u1");
  login["UserId"] = "tester1";
  login["IsAutoRegist"] = "True";
  ASSERT_EQ(Call("api/Login/UserLogin", login)["code"], 0);
  // Call signs these fields afresh, so the sign is valid and the code -6 can only concern the pair
  // of identities.
  FormFields shiftedLogin = login;
  shiftedLogin["UID"] = "u1test";
  shiftedLogin["UserId"] = "er1";
  EXPECT_EQ(Call("api/Login/UserLogin", shiftedLogin)["code"], -6);

  // Written out in full so that the exact field set is known: the joined text is
  // "10084933UserInfou1tester1QUFB" both before and after the shift.
  FormFields save = {{"UID", "u1"},         {"UserId", "tester1"}, {"BossId", "84933"},
                     {"AppVersion", "100"}, {"Key", "UserInfo"},   {"Value", "QUFB"}};
  const std::string sign = service::RequestSigner(kFileKey).Sign(save);
  // The sign was computed over the original values and is attached to the shifted ones, as someone
  // without the key would have to do it.
  httplib::Params shifted(save.begin(), save.end());
  shifted.find("UID")->second = "u1test";
  shifted.find("UserId")->second = "er1";
  shifted.emplace("Sign", sign);
  const FormFields shiftedFields(shifted.begin(), shifted.end());
  // Confirms the premise of the test. If the shifted form did not verify, the request would be
  // refused for its sign and say nothing about the identity check.
  ASSERT_TRUE(service::RequestSigner(kFileKey).Verify(shiftedFields)) << "the shift keeps the sign";

  const auto refused = process->Client().Post("/plimo/api/Data/SaveUserBlockData", shifted);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body, R"({"code":-6,"msg":"UserId does not belong to this UID"})");
  // The same save with its proper identities goes through, so nothing else in the fields caused
  // the refusal.
  EXPECT_EQ(Call("api/Data/SaveUserBlockData", save)["code"], 0);
  EXPECT_TRUE(BlockExists("tester1"));
  // Looks under the shifted UserId as well, to show that the refused request stored nothing there.
  FormFields load = CommonFields("er1");
  load["Key"] = "UserInfo";
  EXPECT_EQ(Call("api/Data/GetUserBlockData", load)["data"]["Exists"], false);
}

TEST_F(HostileClientTest, AdminRequestsFromPagesOrHostsElsewhereAreRefused) {
  const std::string port = std::to_string(process->Port());
  struct Case {
    std::string host;    // empty: no Host header
    std::string origin;  // empty: no Origin header
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "", 200},
      {"localhost:" + port, "http://localhost:3000", 200},
      {"[::1]:" + port, "http://127.0.0.1", 200},
      {"127.8.9.10", "https://[::1]:8443", 200},
      {"", "", 403},
      {"evil.example:" + port, "", 403},
      {"localhost.evil.example", "", 403},
      {"127.0.0.1.evil.example:" + port, "", 403},
      {"127.0.0.1:" + port, "http://evil.example", 403},
      {"127.0.0.1:" + port, "null", 403},
      {"127.0.0.1:" + port, "http://localhost.evil.example", 403},
  };
  for (const Case& c : cases) {
    const std::string body = "name=*&kind=notjson";
    // Assembled by hand because Head puts in a Host line each time, while one case needs the
    // header to be absent.
    std::string head = "POST /admin/fault HTTP/1.1\r\n";
    if (!c.host.empty()) head += "Host: " + c.host + "\r\n";
    if (!c.origin.empty()) head += "Origin: " + c.origin + "\r\n";
    head += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    RawConnection conn(process->Port());
    ASSERT_TRUE(conn.Send(head + body));
    const auto answer = conn.Read(5s);
    ASSERT_TRUE(answer) << c.host << " " << c.origin;
    EXPECT_EQ(answer->status, c.status) << c.host << " " << c.origin << ": " << answer->body;

    const auto listed = process->Client().Get("/admin/faults");
    ASSERT_TRUE(listed);
    // Checks the effect as well as the status: an accepted request adds exactly one fault and a
    // refused one adds none. The list can be parsed although a notjson fault for "*" is set, since
    // that fault leaves admin answers alone.
    const size_t faults = json::parse(listed->body)["data"]["faults"].size();
    EXPECT_EQ(faults, c.status == 200 ? 1u : 0u) << c.host << " " << c.origin;
    // Clears the fault so that the next case counts from zero.
    ASSERT_EQ(process->Client().Post("/admin/reset")->status, 200);
  }
}

TEST_F(HostileClientTest, ControlCharactersInLoggedValuesAreEscaped) {
  FormFields fields = CommonFields("u1");
  // The NUL is added as a single character because a string built from a literal would end there.
  // Keeping "end" in a separate literal also matters: its 'e' is a hexadecimal digit and would be
  // drawn into the \x7f escape.
  fields["UserId"] = std::string("x\nFORGED line\r\x1b[31mred\x7f") + '\0' + "end\\";
  process->Client().Post("/plimo/api/Login/Version", SignedParams(fields));
  // A line break cannot reach a request name (the route takes none); other controls can.
  process->Client().Post("/plimo/api%1BFORGED%07%7F", SignedParams(CommonFields("u1")));

  // Taken after both posts have returned. Their answers are ignored, as only the log matters.
  const std::string log = process->Output();
  EXPECT_THAT(log, HasSubstr(R"(user=x\nFORGED line\r\x1b[31mred\x7f\x00end\\ )"));
  EXPECT_THAT(log, HasSubstr(R"(/plimo/api\x1bFORGED\x07\x7f user=-)"));
  // The word itself may appear in the log, but not at the start of a line, where it would pass for
  // an entry of its own.
  EXPECT_THAT(log, Not(HasSubstr("\nFORGED")));
  // These searches cover the entire output, so no raw control character of these kinds may come
  // from any other line either.
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_EQ(log.find('\0'), std::string::npos);
  EXPECT_EQ(log.find('\r'), std::string::npos);
  EXPECT_EQ(log.find('\x7f'), std::string::npos);
}

}  // namespace
}  // namespace servicetest
