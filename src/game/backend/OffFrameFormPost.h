#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/net/OffFramePost.h"

namespace game {

// One signed form post of the backend client made on the HTTP client's network thread (see
// engine::OffFramePost), for the request the game sends every few seconds: the save upload.
//
// The frame thread fills the inputs (Prepare: the fields into reused map nodes, the whole URL,
// the client's identity and the signing key, all copied into buffers that keep their room) and
// starts it. The network thread adds the common fields, signs, writes the "PostFormMsg req" log
// line, encodes the body, sends it and turns the ending into one outcome with the owner's
// reader; the frame thread gets that outcome in the poll step.
class OffFrameFormPost final : public engine::OffFramePost {
 public:
  using FieldMap = std::map<std::string, std::string>;
  // Network thread: (success, text) as the request layer's callback gets them -> the outcome.
  // Must touch nothing but its arguments.
  using AnswerReader = bool (*)(bool success, const std::string& text);
  using Outcome = std::function<void(bool outcome)>;

  // The client's identity and key at the start of a request.
  struct Identity {
    const std::string& uid;
    const std::string& bossId;
    const std::string& userId;
    int appVersion;
    const std::string& signKey;
  };

  OffFrameFormPost() = default;
  ~OffFrameFormPost() override;

  // Frame thread, while not pending. `baseUrl` followed by `apiName` (or `apiName` alone when
  // `wholeUrl`) is where it goes.
  void Prepare(const std::string& baseUrl, const char* apiName, bool wholeUrl,
               const FieldMap& fields, const Identity& identity, bool isAutoPackage,
               AnswerReader reader, Outcome outcome);
  const std::string& Url() const { return m_url; }
  // Stops a pending post without its outcome (waits for the network thread to let go of it).
  void Cancel();

  std::string Name() const override;

 protected:
  void Build(std::string& url, std::string& body) override;
  void Read(const engine::HttpResult& result) override;
  void Delivered() override;

 private:
  // Inputs, written by the frame thread before the start.
  std::string m_url;
  FieldMap m_fields;
  std::string m_uid;
  std::string m_bossId;
  std::string m_userId;
  int m_appVersion = 0;
  std::string m_signKey;
  bool m_isAutoPackage = true;
  AnswerReader m_reader = nullptr;
  Outcome m_outcome;
  // The network thread's own: the signed fields and the log line.
  FieldMap m_signed;
  std::string m_logLine;
  // Output, read by the frame thread in Delivered.
  bool m_result = false;
};

}  // namespace game
