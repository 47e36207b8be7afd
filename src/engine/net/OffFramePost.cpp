/*
 * Withdraws a post that is still pending from its client, on request or on destruction.
 */
#include "engine/net/OffFramePost.h"

#include "engine/net/HttpClient.h"

namespace engine {

OffFramePost::~OffFramePost() {
  CancelPending();
}

void OffFramePost::CancelPending() {
  if (m_client != nullptr) m_client->Cancel(*this);
}

}  // namespace engine
