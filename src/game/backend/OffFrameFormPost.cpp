/*
 * Carries one signed form post from the frame thread to the network thread and its outcome back.
 * Prepare copies the inputs, Build signs and encodes them, Read turns the ending into m_result,
 * and Delivered hands that to the owner. No lock guards the buffers here: the frame thread may
 * write them only while the post is not pending.
 */
#include "game/backend/OffFrameFormPost.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/backend/ZebSDKMgr.h"

namespace game {

OffFrameFormPost::~OffFrameFormPost() {
  // Must happen in this destructor: the strings and maps that Build uses belong to this class and
  // are gone by the time the base destructor runs.
  CancelPending();
}

void OffFrameFormPost::Cancel() {
  CancelPending();
}

void OffFrameFormPost::Prepare(const std::string& baseUrl, const char* apiName, bool wholeUrl,
                               const FieldMap& fields, const Identity& identity, bool isAutoPackage,
                               AnswerReader reader, Outcome outcome) {
  // Assignments into kept room: the strings and the spans keep their capacity.
  if (wholeUrl) {
    m_url.assign(apiName);
  } else {
    m_url.assign(baseUrl);
    m_url.append(apiName);
  }
  CopyFields(fields);
  m_uid.assign(identity.uid);
  m_bossId.assign(identity.bossId);
  m_userId.assign(identity.userId);
  m_appVersion = identity.appVersion;
  m_signKey.assign(identity.signKey);
  m_isAutoPackage = isAutoPackage;
  m_reader = reader;
  m_outcome = std::move(outcome);
}

void OffFrameFormPost::CopyFields(const FieldMap& fields) {
  // One flat text with offsets replaces a string per field. Key=a and Value=xy give "KeyaValuexy"
  // with spans (0,3,3,1) and (4,5,9,2). Offsets stay right when the text reallocates; pointers
  // would not.
  m_fieldText.clear();
  m_fieldSpans.clear();
  for (const auto& [key, value] : fields) {
    FieldSpan& span = m_fieldSpans.emplace_back();
    span.keyAt = m_fieldText.size();
    span.keyLength = key.size();
    m_fieldText.append(key);
    span.valueAt = m_fieldText.size();
    span.valueLength = value.size();
    m_fieldText.append(value);
  }
}

void OffFrameFormPost::ReadFields(FieldMap& fields) const {
  fields.clear();
  for (const FieldSpan& span : m_fieldSpans)
    fields.emplace(m_fieldText.substr(span.keyAt, span.keyLength),
                   m_fieldText.substr(span.valueAt, span.valueLength));
}

void OffFrameFormPost::KeepRoomFor(const OffFrameFormPost& other) {
  if (IsPending()) return;  // the network thread reads the buffers
  auto keep = [](std::string& mine, const std::string& theirs, size_t extra) {
    // The extra is added only when the room is too small, so repeated calls for the same size do
    // not allocate again.
    if (mine.capacity() < theirs.size()) mine.reserve(theirs.size() + extra);
  };
  constexpr size_t kUrlExtra = 64;  // another request name under the same base
  keep(m_url, other.m_url, kUrlExtra);
  keep(m_fieldText, other.m_fieldText, other.m_fieldText.size() / 2);
  if (m_fieldSpans.capacity() < other.m_fieldSpans.size())
    m_fieldSpans.reserve(other.m_fieldSpans.size());
  keep(m_uid, other.m_uid, 0);
  keep(m_bossId, other.m_bossId, 0);
  keep(m_userId, other.m_userId, 0);
  keep(m_signKey, other.m_signKey, 0);
}

std::string OffFrameFormPost::Name() const {
  return "POST " + m_url.substr(0, m_url.find_first_of("?#"));
}

void OffFrameFormPost::Build(std::string& url, std::string& body) {
  ReadFields(m_signed);
  // A stale signature in the caller's map is replaced, never signed over.
  m_signed.erase(ZebSDKMgr::kSignField);
  ZebSDKMgr::AddCommonFields(m_signed, m_uid, m_bossId, m_userId, m_appVersion);
  m_signed.emplace(ZebSDKMgr::kSignField, ZebSDKMgr::Sign(m_signed, m_signKey));
  url.assign(m_url);
  m_logLine.clear();
  if (m_isAutoPackage) {
    ZebSDKMgr::AppendLogFields(m_logLine, nullptr, &m_signed);
  } else {
    // Logs the fields as the caller gave them, without the common fields or the signature.
    ReadFields(m_plain);
    ZebSDKMgr::AppendLogFields(m_logLine, &m_plain, nullptr);
  }
  engine::Log::Info("PostFormMsg req: {0},{1}", m_url, m_logLine);
  for (const auto& [key, value] : m_signed) engine::HttpClient::AppendFormField(body, key, value);
}

void OffFrameFormPost::Read(const engine::HttpResult& result) {
  const bool success = !result.transportFailure;
  const std::string& text = success ? result.body : result.error;
  // Without a reader the outcome says only that the exchange had no transport failure; the HTTP
  // status plays no part here.
  m_result = m_reader != nullptr ? m_reader(success, text) : success;
}

void OffFrameFormPost::Delivered() {
  // Taken out first: the outcome may prepare and start this post again.
  Outcome outcome = std::move(m_outcome);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
  // outcome can run.
  m_outcome = nullptr;
  if (outcome) outcome(m_result);
}

}  // namespace game
