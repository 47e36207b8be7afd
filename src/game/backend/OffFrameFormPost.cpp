#include "game/backend/OffFrameFormPost.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/backend/ZebSDKMgr.h"

namespace game {
namespace {

// Copies `from` into `to` in place when both have the same keys (a request of one kind, every
// time), so that the nodes and the values' room are kept; otherwise a plain copy.
void AssignFields(OffFrameFormPost::FieldMap& to, const OffFrameFormPost::FieldMap& from) {
  const bool sameKeys = to.size() == from.size() &&
                        std::equal(to.begin(), to.end(), from.begin(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; });
  if (!sameKeys) {
    to = from;
    return;
  }
  auto at = to.begin();
  for (const auto& field : from) (at++)->second.assign(field.second);
}

}  // namespace

OffFrameFormPost::~OffFrameFormPost() {
  CancelPending();
}

void OffFrameFormPost::Cancel() {
  CancelPending();
}

void OffFrameFormPost::Prepare(const std::string& baseUrl, const char* apiName, bool wholeUrl,
                               const FieldMap& fields, const Identity& identity, bool isAutoPackage,
                               AnswerReader reader, Outcome outcome) {
  // Assignments into kept room: the map reuses its nodes, the strings their capacity.
  if (wholeUrl) {
    m_url.assign(apiName);
  } else {
    m_url.assign(baseUrl);
    m_url.append(apiName);
  }
  AssignFields(m_fields, fields);
  m_uid.assign(identity.uid);
  m_bossId.assign(identity.bossId);
  m_userId.assign(identity.userId);
  m_appVersion = identity.appVersion;
  m_signKey.assign(identity.signKey);
  m_isAutoPackage = isAutoPackage;
  m_reader = reader;
  m_outcome = std::move(outcome);
}

std::string OffFrameFormPost::Name() const {
  return "POST " + m_url.substr(0, m_url.find_first_of("?#"));
}

void OffFrameFormPost::Build(std::string& url, std::string& body) {
  m_signed = m_fields;
  // A stale signature in the caller's map is replaced, never signed over.
  m_signed.erase(ZebSDKMgr::kSignField);
  ZebSDKMgr::AddCommonFields(m_signed, m_uid, m_bossId, m_userId, m_appVersion);
  m_signed.emplace(ZebSDKMgr::kSignField, ZebSDKMgr::Sign(m_signed, m_signKey));
  url.assign(m_url);
  m_logLine.clear();
  if (m_isAutoPackage) {
    ZebSDKMgr::AppendLogFields(m_logLine, nullptr, &m_signed);
  } else {
    ZebSDKMgr::AppendLogFields(m_logLine, &m_fields, nullptr);
  }
  engine::Log::Info("PostFormMsg req: {0},{1}", m_url, m_logLine);
  for (const auto& [key, value] : m_signed) engine::HttpClient::AppendFormField(body, key, value);
}

void OffFrameFormPost::Read(const engine::HttpResult& result) {
  const bool success = !result.transportFailure;
  const std::string& text = success ? result.body : result.error;
  m_result = m_reader != nullptr ? m_reader(success, text) : success;
}

void OffFrameFormPost::Delivered() {
  // Taken out first: the outcome may prepare and start this post again.
  Outcome outcome = std::move(m_outcome);
  m_outcome = nullptr;
  if (outcome) outcome(m_result);
}

}  // namespace game
