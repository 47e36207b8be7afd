/*
 * Runs HTTP exchanges through libcurl on two routes. Ordinary requests share a multi handle that
 * advances inside Poll: they wait in m_active, move to m_finished when they end, and get their
 * callback from there. Off-frame posts are linked into queues and sent one after another by a
 * network thread, which also builds them and reads their answers; Poll then calls Delivered.
 * m_offMutex guards the queues, the stages and m_sending, while the request lists, m_offPending
 * and m_nextId have no lock, so starting, cancelling and polling must happen on one thread.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

// One ordinary request with all that its transfer points to. curl holds the addresses of the error
// buffer, the result body and the post body, so the object stays at one heap address and only its
// unique_ptr moves between the lists.
struct HttpClient::Request {
  RequestId id = kInvalidRequest;
  std::string name;  // "METHOD URL" without the query, for logs
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string postBody;  // must outlive the transfer: curl reads it in place
  Callback callback;
  HttpResult result;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Set on requests already in m_finished, which delivery then passes over and erases.
  bool cancelled = false;
  // Set just before the callback runs, so that inside it the request no longer counts as pending
  // and can no longer be cancelled.
  bool delivered = false;

  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // The handle refers to the header list, so it is cleaned up first. It must have left the multi
  // handle by then.
  ~Request() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

namespace {

CURLM* Multi(void* handle) {
  return static_cast<CURLM*>(handle);
}

void InitCurlOnce() {
  // Shared by all clients of the process, so global set-up runs once even if several are created
  // at the same time. A failure is logged and not tried again.
  static std::once_flag once;
  std::call_once(once, [] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      Log::EngineError("HttpClient: curl_global_init failed: {}", curl_easy_strerror(code));
    }
  });
}

// Body sink. Must not throw into curl: a failed append ends the transfer with a write error.
size_t WriteBody(char* data, size_t size, size_t count, void* userData) {
  const size_t bytes = size * count;
  try {
    static_cast<std::string*>(userData)->append(data, bytes);
  } catch (...) {
    return 0;
  }
  return bytes;
}

// Percent-encodes like curl_easy_escape (RFC 3986 unreserved characters kept, every other byte
// as %XX in upper case), appending to `out`. Done here rather than through curl so that large
// form values (the save upload) are encoded in one pass without a temporary per field.
void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Room for about one escaped byte in eight: 1000 bytes reserve 1250. Text with more escapes
  // still fits, as the string grows as needed.
  out.reserve(out.size() + text.size() + text.size() / 4);
  // Bytes are taken as unsigned, since a negative char would index outside kHex. Byte 0xC3 gives
  // 12 and 3, so %C3; a space becomes %20 and not a plus sign.
  for (unsigned char ch : text) {
    const bool unreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                            (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' ||
                            ch == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(ch));
    } else {
      const char enc[3] = {'%', kHex[ch >> 4], kHex[ch & 15]};
      out.append(enc, 3);
    }
  }
}

std::string RequestName(bool post, const std::string& url) {
  // Without a query or fragment the search returns npos, and substr then keeps the whole URL.
  return std::string(post ? "POST " : "GET ") + url.substr(0, url.find_first_of("?#"));
}

// The options every exchange has, whichever interface runs it.
void SetCommonOptions(CURL* easy, char* errorBuffer, std::string* body, int timeout) {
  // curl keeps the addresses of the buffer and the body, so both must live until the transfer has
  // ended.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
  // Keeps libcurl from using signals for its time-outs, which do not go together with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // With no limit set, curl lets a transfer run for as long as it takes.
  if (timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeout));
}

void SetPostOptions(CURL* easy, const std::string& body, curl_slist* headers) {
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  // The explicit size makes curl send bodies with zero bytes in full instead of stopping at the
  // first one.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

curl_slist* FormHeaders() {
  curl_slist* headers =
      curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  // No "Expect: 100-continue" round trip for larger bodies.
  if (headers != nullptr) {
    // A failed append returns null and leaves the list as it was, so the result is checked before
    // it replaces the pointer; otherwise the list would be lost.
    curl_slist* withExpect = curl_slist_append(headers, "Expect:");
    if (withExpect != nullptr) headers = withExpect;
  }
  return headers;
}

// A transfer that did not end cleanly (refused, reset, timed out, cut off after the status
// line) gave no answer that may be read, whatever part of it arrived.
void SetEnding(HttpResult& result, CURL* easy, CURLcode code, const char* errorBuffer) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  result.status = status;
  // An HTTP error is no transport failure: a 404 that arrives whole keeps its status and body. A
  // 200 whose connection breaks halfway ends with status 0 and an empty body.
  if (code != CURLE_OK) {
    // The buffer holds the more exact text when curl wrote one; the general text for the code
    // fills in otherwise.
    result.error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    result.transportFailure = true;
    result.status = 0;
    result.body.clear();
  }
}

// Progress hook of the network thread's exchanges: a non-zero return aborts the transfer.
int AbortWhenAsked(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Relaxed order is enough, as the flag guards no other data. curl calls this about once a second
  // on an idle transfer, so an abort can take that long to act.
  return static_cast<std::atomic<bool>*>(abort)->load(std::memory_order_relaxed) ? 1 : 0;
}

// One blocking exchange of the network thread on its reused handle.
void SendPost(CURL* easy, curl_slist* headers, const std::string& url, const std::string& body,
              int timeout, std::atomic<bool>& abort, HttpResult& result) {
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // The result is reused from post to post; clearing keeps the capacity of its strings.
  result.transportFailure = false;
  result.status = 0;
  result.body.clear();
  result.error.clear();
  // Reset keeps the open connection and the caches, and forgets the previous post's options.
  curl_easy_reset(easy);
  // When the URL cannot be set nothing is sent, and this code goes to SetEnding as the reason.
  CURLcode code = curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  if (code == CURLE_OK) {
    SetCommonOptions(easy, errorBuffer, &result.body, timeout);
    SetPostOptions(easy, body, headers);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &AbortWhenAsked);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &abort);
    // curl calls the progress hook only while this option is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    code = curl_easy_perform(easy);
  }
  SetEnding(result, easy, code, errorBuffer);
}

int CheckedTimeout(int timeoutSeconds, const std::string& url) {
  if (timeoutSeconds >= 0) return timeoutSeconds;
  Log::EngineWarning("HttpClient: negative time-out {} for {}; sending without a time-out",
                     timeoutSeconds, url);
  return 0;
}

}  // namespace

HttpClient::HttpClient() {
  InitCurlOnce();
  m_multi = curl_multi_init();
  // The client stays usable without the handle: Start then turns each ordinary request into a
  // failed one.
  if (m_multi == nullptr) Log::EngineError("HttpClient: curl_multi_init failed");
}

HttpClient::~HttpClient() {
  // Comes before the stop, because a post that is being sent is ended by the network thread, which
  // has to be still running. Afterwards no post points to this client.
  CancelAllOffFrame();
  if (m_network.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_offMutex);
      // Set under the mutex, so the thread cannot miss it between testing its wait condition and
      // falling asleep.
      m_stop = true;
    }
    m_offWork.notify_all();
    m_network.join();
  }
  // libcurl wants an easy handle taken out of the multi handle before it is cleaned up, which the
  // clear below does. No callback is called for these requests.
  for (auto& request : m_active) curl_multi_remove_handle(Multi(m_multi), request->easy);
  m_active.clear();
  m_finished.clear();
  if (m_multi != nullptr) curl_multi_cleanup(Multi(m_multi));
}

std::string HttpClient::EncodeForm(const FormFields& fields) {
  std::string body;
  for (const auto& [key, value] : fields) AppendFormField(body, key, value);
  return body;
}

void HttpClient::AppendFormField(std::string& body, std::string_view key, std::string_view value) {
  // The separator goes in front of each field but the first: a=1 followed by b with the value "x
  // y" gives a=1&b=x%20y.
  if (!body.empty()) body += '&';
  AppendEscaped(body, key);
  body += '=';
  AppendEscaped(body, value);
}

HttpClient::RequestId HttpClient::PostForm(const std::string& url, const FormFields& fields,
                                           int timeoutSeconds, Callback callback) {
  auto request = std::make_unique<Request>();
  request->callback = std::move(callback);
  request->postBody = EncodeForm(fields);
  request->headers = FormHeaders();
  return Start(std::move(request), url, timeoutSeconds);
}

HttpClient::RequestId HttpClient::Get(const std::string& url, int timeoutSeconds,
                                      Callback callback) {
  auto request = std::make_unique<Request>();
  request->callback = std::move(callback);
  return Start(std::move(request), url, timeoutSeconds);
}

HttpClient::RequestId HttpClient::Start(std::unique_ptr<Request> request, const std::string& url,
                                        int timeoutSeconds) {
  // Ordinary requests and off-frame posts draw from the same counter, so ids also give the order
  // in which they were started.
  request->id = m_nextId++;
  request->name = RequestName(request->headers != nullptr, url);
  // Copied now, as the request is moved into a list before the id is returned.
  const RequestId id = request->id;
  const int timeout = CheckedTimeout(timeoutSeconds, url);

  CURL* easy = curl_easy_init();
  request->easy = easy;
  bool ok = easy != nullptr && m_multi != nullptr;
  if (ok) {
    ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    SetCommonOptions(easy, request->errorBuffer, &request->result.body, timeout);
    if (request->headers != nullptr) {
      SetPostOptions(easy, request->postBody, request->headers);
    } else {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
  }
  // This only registers the transfer; it makes progress in the curl_multi_perform of later Polls.
  if (ok) ok = curl_multi_add_handle(Multi(m_multi), easy) == CURLM_OK;

  if (!ok) {
    // Reported like any other transport failure, from the next Poll.
    Log::EngineError("HttpClient: could not start a request to {}", url);
    request->result.transportFailure = true;
    request->result.error = "could not start the request";
    m_finished.push_back(std::move(request));
    return id;
  }
  m_active.push_back(std::move(request));
  return id;
}

bool HttpClient::Cancel(RequestId id) {
  auto active = std::find_if(m_active.begin(), m_active.end(),
                             [id](const auto& request) { return request->id == id; });
  if (active != m_active.end()) {
    // An active request can be freed at once, even from a callback, because delivery walks
    // m_finished and not this list.
    curl_multi_remove_handle(Multi(m_multi), (*active)->easy);
    m_active.erase(active);
    return true;
  }
  // A finished request is only marked: this call may come from a callback while DeliverFinished is
  // walking the list by index, and erasing would shift the entries under it.
  for (auto& request : m_finished) {
    if (request->id == id && !request->delivered && !request->cancelled) {
      request->cancelled = true;
      return true;
    }
  }
  return false;
}

size_t HttpClient::PendingCount() const {
  size_t waiting = 0;
  for (const auto& request : m_finished) {
    if (!request->delivered && !request->cancelled) ++waiting;
  }
  // m_offPending covers an off-frame post from its start until it is delivered or cancelled,
  // whichever thread has it meanwhile.
  return m_active.size() + waiting + m_offPending;
}

std::vector<std::string> HttpClient::PendingRequestNames() const {
  std::vector<std::pair<RequestId, std::string>> pending;
  for (const auto& request : m_active) pending.emplace_back(request->id, request->name);
  for (const auto& request : m_finished) {
    if (!request->delivered && !request->cancelled)
      pending.emplace_back(request->id, request->name);
  }
  if (m_offPending > 0) {
    // Name() runs with the mutex held, so it must not call back into a method of this client that
    // locks it.
    std::lock_guard<std::mutex> lock(m_offMutex);
    for (const OffFrameQueue* queue : {&m_offQueued, &m_offDone})
      for (const OffFramePost* post = queue->head; post != nullptr; post = post->m_next)
        pending.emplace_back(post->m_id, post->Name());
    if (m_sending != nullptr) pending.emplace_back(m_sending->m_id, m_sending->Name());
  }
  // Sorting by id merges the lists into the order in which the requests were started.
  std::sort(pending.begin(), pending.end());
  std::vector<std::string> names;
  names.reserve(pending.size());
  for (auto& entry : pending) names.push_back(std::move(entry.second));
  return names;
}

size_t HttpClient::FinishPending(double maxSeconds) {
  // Called from a callback, the nested Poll would do nothing and the loop below would just use up
  // its time.
  if (m_polling) return PendingCount();
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, maxSeconds)));
  // One round runs even with a limit of zero or less.
  Poll();
  while (PendingCount() > 0) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0.0) break;
    // Short slices, so that the bound holds even when curl has no socket to wait on yet.
    const int sliceMs = static_cast<int>(std::clamp(std::ceil(left * 1000.0), 1.0, 50.0));
    if (m_multi != nullptr && !m_active.empty()) {
      // While ordinary requests are active, the end of an off-frame post does not wake this wait;
      // it is noticed after the slice, at most 50 ms later.
      curl_multi_poll(Multi(m_multi), nullptr, 0, sliceMs, nullptr);
    } else if (m_offPending > 0) {
      WaitOffFrame(sliceMs);
    }
    Poll();
  }
  return PendingCount();
}

std::vector<std::string> HttpClient::CancelAll() {
  // Gathered first, since nothing is pending any more after the steps below.
  std::vector<std::string> names = PendingRequestNames();
  CancelAllOffFrame();
  for (auto& request : m_active) curl_multi_remove_handle(Multi(m_multi), request->easy);
  m_active.clear();
  // Marked and not erased, for the case that a callback makes this call; a later delivery drops
  // them without calling back.
  for (auto& request : m_finished) request->cancelled = true;
  return names;
}

void HttpClient::Poll() {
  if (m_polling) return;  // a callback polling again would deliver out of order
  m_polling = true;
  if (m_multi != nullptr && !m_active.empty()) {
    int running = 0;
    const CURLMcode code = curl_multi_perform(Multi(m_multi), &running);
    if (code != CURLM_OK) {
      Log::EngineError("HttpClient: curl_multi_perform failed: {}", curl_multi_strerror(code));
    }
    // Runs before delivery, so a request that ends in this Poll gets its callback in this Poll
    // too.
    CollectFinished();
  }
  DeliverFinished();
  DeliverOffFrame();
  m_polling = false;
}

void HttpClient::CollectFinished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Read before the handle is removed, because libcurl's message is no longer valid after that.
    const CURLcode code = message->data.result;

    auto it = std::find_if(m_active.begin(), m_active.end(),
                           [easy](const auto& request) { return request->easy == easy; });
    curl_multi_remove_handle(Multi(m_multi), easy);
    if (it == m_active.end()) continue;
    Request& request = **it;
    SetEnding(request.result, easy, code, request.errorBuffer);
    // The Request stays at its address when its pointer moves; what curl was given of it remains
    // valid.
    m_finished.push_back(std::move(*it));
    m_active.erase(it);
  }
}

void HttpClient::DeliverFinished() {
  // Only what ended before this delivery started; requests a callback starts wait for the
  // next Poll.
  const size_t count = m_finished.size();
  for (size_t i = 0; i < count; ++i) {
    // Taken by index, because a callback may start a request that fails at once and is appended
    // here, moving the list's storage but not the request.
    Request& request = *m_finished[i];
    if (request.cancelled) continue;
    request.delivered = true;
    if (!request.callback) continue;
    // In a local, the callback and what it captured are released as soon as it returns, not at the
    // erase below.
    Callback callback = std::move(request.callback);
    callback(request.result);
  }
  // Only the entries walked above go; those added by callbacks are behind them and stay for the
  // next Poll.
  m_finished.erase(m_finished.begin(), m_finished.begin() + static_cast<std::ptrdiff_t>(count));
}

// ---- Off-frame posts ----

void HttpClient::OffFrameQueue::Push(OffFramePost* post) {
  // The link lives in the post itself, so queuing allocates nothing and a post can be in only one
  // queue at a time.
  post->m_next = nullptr;
  if (tail != nullptr) {
    tail->m_next = post;
  } else {
    head = post;
  }
  tail = post;
}

OffFramePost* HttpClient::OffFrameQueue::Pop() {
  OffFramePost* post = head;
  if (post == nullptr) return nullptr;
  head = post->m_next;
  // A tail left on the removed post would make the next Push link behind it, out of reach of head.
  if (head == nullptr) tail = nullptr;
  post->m_next = nullptr;
  return post;
}

bool HttpClient::OffFrameQueue::Remove(OffFramePost* post) {
  OffFramePost* before = nullptr;
  // The post before is tracked because links run one way. Taking B out of A, B, C links A to C;
  // taking C out makes B the tail.
  for (OffFramePost* at = head; at != nullptr; before = at, at = at->m_next) {
    if (at != post) continue;
    (before != nullptr ? before->m_next : head) = at->m_next;
    if (tail == at) tail = before;
    at->m_next = nullptr;
    return true;
  }
  return false;
}

// The caller owns the post and must keep it alive until it is delivered or cancelled. A post that
// already belongs to a client is refused, as queuing it again would break the links.
bool HttpClient::StartOffFrame(OffFramePost& post, int timeoutSeconds) {
  if (post.m_client != nullptr) return false;
  post.m_client = this;
  post.m_id = m_nextId++;
  post.m_timeoutSeconds = timeoutSeconds < 0 ? 0 : timeoutSeconds;
  ++m_offPending;
  {
    std::lock_guard<std::mutex> lock(m_offMutex);
    post.m_stage = OffFramePost::Stage::Queued;
    post.m_cancelled = false;
    // The network thread can see the post only from here; the mutex makes the fields set above
    // visible to it as well.
    m_offQueued.Push(&post);
  }
  // Started once, with the first post: most clients never send one.
  if (!m_network.joinable()) m_network = std::thread(&HttpClient::NetworkLoop, this);
  m_offWork.notify_one();
  return true;
}

// On return the network thread no longer touches the post, so it may be destroyed or started
// again. Delivered is not called.
bool HttpClient::Cancel(OffFramePost& post) {
  if (post.m_client != this) return false;
  {
    std::unique_lock<std::mutex> lock(m_offMutex);
    switch (post.m_stage) {
      case OffFramePost::Stage::Queued:
        m_offQueued.Remove(&post);
        break;
      case OffFramePost::Stage::Sending:
        // Tells the network thread to drop the post to Idle instead of queuing it as done.
        post.m_cancelled = true;
        m_abortSending.store(true, std::memory_order_relaxed);
        // The wait releases the mutex so that the thread can finish. It lasts through a running
        // Build or Read, and neither of them may cancel its own post, as the thread would then
        // wait for itself.
        m_offEnded.wait(lock, [&post] { return post.m_stage != OffFramePost::Stage::Sending; });
        break;
      case OffFramePost::Stage::Done:
        // The count has to follow the queue, or a waiting FinishPending would wake for a post that
        // is no longer there.
        if (m_offDone.Remove(&post)) m_offDoneCount.fetch_sub(1, std::memory_order_relaxed);
        break;
      case OffFramePost::Stage::Idle:
        break;
    }
    post.m_stage = OffFramePost::Stage::Idle;
    post.m_cancelled = false;
  }
  post.m_client = nullptr;
  --m_offPending;
  return true;
}

void HttpClient::CancelAllOffFrame() {
  if (m_offPending == 0) return;
  for (;;) {
    OffFramePost* post = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_offMutex);
      // Queued posts go first, so the network thread has no next one to take when the one being
      // sent ends.
      post = m_offQueued.head != nullptr ? m_offQueued.head
             : m_sending != nullptr      ? m_sending
                                         : m_offDone.head;
    }
    if (post == nullptr) return;
    // Called with the mutex released, since Cancel locks it. The post may have moved on a stage
    // meanwhile, which Cancel looks up afresh.
    Cancel(*post);
  }
}

void HttpClient::WaitOffFrame(int ms) {
  std::unique_lock<std::mutex> lock(m_offMutex);
  // Returns at once if a post is already done; the condition also sorts out wake-ups meant for a
  // waiting Cancel.
  m_offEnded.wait_for(lock, std::chrono::milliseconds(ms),
                      [this] { return m_offDoneCount.load(std::memory_order_relaxed) > 0; });
}

void HttpClient::DeliverOffFrame() {
  // Only what ended before this delivery started, as for the other requests, taken one at a
  // time: a Delivered() may start or cancel posts.
  int left = m_offDoneCount.load(std::memory_order_acquire);
  while (left-- > 0) {
    OffFramePost* post = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_offMutex);
      post = m_offDone.Pop();
      // An earlier Delivered may have cancelled posts that were counted at the start, leaving
      // fewer than expected.
      if (post == nullptr) return;
      m_offDoneCount.fetch_sub(1, std::memory_order_relaxed);
      post->m_stage = OffFramePost::Stage::Idle;
    }
    // Idle from here: Delivered may start it again.
    post->m_client = nullptr;
    --m_offPending;
    // Runs without the mutex and as the last use of the post, so it may start, cancel or destroy
    // posts, this one included.
    post->Delivered();
  }
}

void HttpClient::NetworkLoop() {
#ifdef __linux__
  // A batch thread does not preempt the thread that woke it: the frame that hands a post over
  // goes on at once, and the post is built on another core or once the frame yields.
  sched_param batch{};
  // The batch policy accepts no other static priority. If the call fails, the thread keeps its
  // normal scheduling.
  batch.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
  // One handle for every post: curl keeps the connection to the service open between them.
  CURL* easy = curl_easy_init();
  curl_slist* headers = FormHeaders();
  // The thread's buffers, reused from post to post.
  std::string url;
  std::string body;
  HttpResult result;
  std::unique_lock<std::mutex> lock(m_offMutex);
  for (;;) {
    // The condition is tested before sleeping, so a post queued before the thread got here is not
    // missed.
    m_offWork.wait(lock, [this] { return m_stop || m_offQueued.head != nullptr; });
    if (m_stop) break;
    OffFramePost& post = *m_offQueued.Pop();
    post.m_stage = OffFramePost::Stage::Sending;
    m_sending = &post;
    // Cleared under the mutex that Cancel holds when it sets the flag, so an abort meant for an
    // earlier post cannot hit this one.
    m_abortSending.store(false, std::memory_order_relaxed);
    // Building, sending and reading run unlocked, so the frame can queue or cancel posts
    // meanwhile. The post stays alive because Cancel waits while its stage is Sending.
    lock.unlock();

    // Nothing may escape this thread: a post that cannot be built or read ends as a failure.
    url.clear();
    body.clear();
    std::string buildError;
    try {
      post.Build(url, body);
    } catch (const std::exception& e) {
      buildError = e.what();
    }
    if (easy == nullptr || headers == nullptr || !buildError.empty()) {
      // Starts from an empty result, as the buffer may still hold the answer of the previous post.
      result = {};
      result.transportFailure = true;
      result.error = buildError.empty() ? "could not start the request"
                                        : "could not build the request: " + buildError;
    } else {
      SendPost(easy, headers, url, body, post.m_timeoutSeconds, m_abortSending, result);
    }
    // Failures are passed to Read as well, so the post learns of them; only an aborted post is not
    // read.
    if (!m_abortSending.load(std::memory_order_relaxed)) {
      try {
        post.Read(result);
      } catch (const std::exception& e) {
        Log::EngineError("HttpClient: reading the answer of {} failed: {}", url, e.what());
      }
    }

    lock.lock();
    m_sending = nullptr;
    // A cancel that arrives during Read comes too late for the abort check above, but is still
    // honoured here.
    if (post.m_cancelled) {
      post.m_stage = OffFramePost::Stage::Idle;
    } else {
      post.m_stage = OffFramePost::Stage::Done;
      m_offDone.Push(&post);
      // Release order pairs with the acquire load in DeliverOffFrame, which looks at the count
      // before it takes the mutex.
      m_offDoneCount.fetch_add(1, std::memory_order_release);
    }
    // Both Cancel and WaitOffFrame sleep on this condition, and a cancelled post has to wake its
    // canceller too.
    m_offEnded.notify_all();
  }
  lock.unlock();
  if (headers != nullptr) curl_slist_free_all(headers);
  if (easy != nullptr) curl_easy_cleanup(easy);
}

}  // namespace engine
