#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/net/OffFramePost.h"

namespace game {

// One signed form post of the backend client made on the HTTP client's network thread (see
// engine::OffFramePost), for the request the game sends every few seconds: the save upload.
//
// The frame thread fills the inputs (Prepare: the fields, the whole URL, the client's identity
// and the signing key, all copied into buffers that keep their room; the fields go into one
// flat text, so any kind of request fits the room another left) and starts it. The network thread
// adds the common fields, signs, writes the "PostFormMsg req" log line, encodes the body, sends it
// and turns the ending into one outcome with the owner's reader; the frame thread gets that outcome
// in the poll step.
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
  // Frame thread, while not pending: grows this post's buffers to hold what `other` holds now
  // (the field text with half as much again, the URL with room for another request name), so that
  // its first use, or a use by a request of that size, copies into room already there. Nothing when
  // the room is there already.
  void KeepRoomFor(const OffFrameFormPost& other);
  // Stops a pending post without its outcome (waits for the network thread to let go of it).
  void Cancel();

  std::string Name() const override;

 protected:
  void Build(std::string& url, std::string& body) override;
  void Read(const engine::HttpResult& result) override;
  void Delivered() override;

 private:
  // Where one field's key and value lie in m_fieldText.
  struct FieldSpan {
    size_t keyAt = 0;
    size_t keyLength = 0;
    size_t valueAt = 0;
    size_t valueLength = 0;
  };

  void CopyFields(const FieldMap& fields);
  // Network thread: the fields as a map again.
  void ReadFields(FieldMap& fields) const;

  // Inputs, written by the frame thread before the start.
  std::string m_url;
  std::string m_fieldText;
  std::vector<FieldSpan> m_fieldSpans;
  std::string m_uid;
  std::string m_bossId;
  std::string m_userId;
  int m_appVersion = 0;
  std::string m_signKey;
  bool m_isAutoPackage = true;
  AnswerReader m_reader = nullptr;
  Outcome m_outcome;
  // The network thread's own: the fields as given, the signed fields and the log line.
  FieldMap m_plain;
  FieldMap m_signed;
  std::string m_logLine;
  // Output, read by the frame thread in Delivered.
  bool m_result = false;
};

}  // namespace game
