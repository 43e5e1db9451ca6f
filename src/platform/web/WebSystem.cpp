/*
 * Carries web GETs from start to finish on libcurl's multi interface, polled once a frame. Start
 * puts a request in active_ and Begin sets up its easy handle; BeginFrame then pushes the
 * transfers, while OnBody gathers the bytes. An ended transfer goes to OnTransferEnded, which
 * finishes the request or sends it through Begin again for the next redirect. Curl holds plain
 * pointers to the requests, so active_ must own each one until its handle is released.
 */
#include "platform/web/WebSystem.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>

#include "platform/web/WebRequest.h"

namespace {

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }
CURL* Easy(void* e) { return static_cast<CURL*>(e); }

void InitCurlOnce() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  assert(ok && "libcurl failed to initialise");
  (void)ok;
}

// Counts from the request's start, so all redirects share one budget: with 30000 ms in total and
// 12000 spent, the next hop gets 18000. The result can be zero or negative.
long RemainingMs(std::chrono::steady_clock::time_point started, long totalMs) {
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  return totalMs - static_cast<long>(spent.count());
}

}  // namespace

WebSystem::WebSystem() {
  InitCurlOnce();
  multi_ = curl_multi_init();
  assert(multi_ && "curl_multi_init failed");
}

WebSystem::~WebSystem() {
  for (const auto& request : active_) {
    // The easy handles must leave the multi handle before it is cleaned up below.
    Release(*request);
    request->Fail("cancelled: the game is closing");
  }
  active_.clear();
  curl_multi_cleanup(Multi(multi_));
}

std::size_t WebSystem::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<WebRequest*>(user);
  // body_ never grows past maxBytes, so the subtraction below cannot wrap. With a cap of 1048576
  // and 1048000 bytes held, a chunk of 576 fits and one of 577 is refused whole.
  const std::size_t bytes = size * count;
  // Checked as the bytes arrive: a server that sends no length, or a false one, still cannot
  // make us hold more than the cap. Returning short makes curl stop the transfer.
  if (bytes > request.limits_.maxBytes - request.body_.size()) {
    request.overCap_ = true;
    return 0;
  }
  request.body_.insert(request.body_.end(), data, data + bytes);
  return bytes;
}

void WebSystem::Start(const std::shared_ptr<WebRequest>& request) {
  active_.push_back(request);
  Begin(*request, request->url_);
}

void WebSystem::Begin(WebRequest& request, const std::string& url) {
  if (request.easy_) {
    // Curl takes a handle back only after it was removed, so a redirect detaches it here and adds
    // it again at the end.
    curl_multi_remove_handle(Multi(multi_), Easy(request.easy_));
  } else {
    request.easy_ = curl_easy_init();
    if (!request.easy_) {
      request.Fail("cannot start a web request (curl_easy_init failed)");
      return;
    }
  }
  const long remaining = RemainingMs(request.started_, request.limits_.totalTimeoutMs);
  // Must come before the options are set: curl reads a timeout of 0 as no limit at all.
  if (remaining <= 0) {
    Release(request);
    request.Fail("timed out after " + std::to_string(request.limits_.totalTimeoutMs) + " ms");
    return;
  }
  request.currentUrl_ = url;
  // Drops what the redirect answer carried, so that only the final answer's body remains and
  // counts towards the cap.
  request.body_.clear();
  request.overCap_ = false;
  request.errorBuffer_[0] = '\0';
  CURL* e = Easy(request.easy_);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // Redirects are followed here, not by curl, so that every target passes CheckAddress.
  // Curl is told the same rules as a second line of defence.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(request.limits_.connectTimeoutMs, remaining));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remaining);
  // Ends the transfer early when the server declares too great a length; OnBody covers the other
  // cases.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits_.maxBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebSystem::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, request.errorBuffer_);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "citybus/1.0");
  // A proxy from the environment would carry loopback-only traffic off the machine.
  curl_easy_setopt(e, CURLOPT_NOPROXY, WebRequest::LoopbackOnly() ? "*" : "");
  if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
    Release(request);
    request.Fail("cannot start a web request (curl_multi_add_handle failed)");
  }
}

void WebSystem::Release(WebRequest& request) {
  // Makes a second call harmless, also for a request whose handle was never created.
  if (!request.easy_) return;
  curl_multi_remove_handle(Multi(multi_), Easy(request.easy_));
  curl_easy_cleanup(Easy(request.easy_));
  request.easy_ = nullptr;
}

void WebSystem::OnTransferEnded(WebRequest& request, int curlResult) {
  const auto result = static_cast<CURLcode>(curlResult);
  CURL* e = Easy(request.easy_);
  const std::string capText = "the response is larger than the " + std::to_string(request.limits_.maxBytes) +
                              " bytes allowed";
  // Tested before the general error, because curl reports OnBody's short return only as a failed
  // write.
  if (request.overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
    Release(request);
    request.Fail(capText);
    return;
  }
  if (result != CURLE_OK) {
    // Copied before Release, since curl may still write to the buffer while the handle lives.
    std::string text = request.errorBuffer_[0] ? request.errorBuffer_ : curl_easy_strerror(result);
    Release(request);
    request.Fail(std::move(text));
    return;
  }
  long code = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
  request.responseCode_ = code;
  if (code >= 300 && code < 400) {
    char* location = nullptr;
    curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
    if (!location) {
      Release(request);
      request.Fail("HTTP " + std::to_string(code) + " without a Location to go to");
      return;
    }
    // A copy, because curl owns the location text and it goes with the handle.
    const std::string target(location);
    // With maxRedirects 3, the counts 0, 1 and 2 pass and the fourth redirect fails.
    if (request.redirects_ >= request.limits_.maxRedirects) {
      Release(request);
      request.Fail("more than " + std::to_string(request.limits_.maxRedirects) + " redirects");
      return;
    }
    if (std::string why = WebRequest::CheckAddress(target); !why.empty()) {
      Release(request);
      request.Fail("redirect " + why);
      return;
    }
    ++request.redirects_;
    Begin(request, target);
    return;
  }
  Release(request);
  if (code < 200 || code >= 300) {
    request.Fail("HTTP " + std::to_string(code));
    return;
  }
  request.Succeed();
}

void WebSystem::BeginFrame() {
  if (active_.empty()) return;
  // A request nobody holds any more (its routine's scene went) is not worth finishing.
  std::erase_if(active_, [this](const std::shared_ptr<WebRequest>& r) {
    // A count of 1 means that only active_ still holds the request.
    if (r.use_count() > 1 || r->IsDone()) return false;
    Release(*r);
    r->Fail("abandoned");
    return true;
  });
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  int queued = 0;
  // Collected first and handled afterwards: removing a handle invalidates curl's messages, and
  // OnTransferEnded does just that.
  std::vector<std::pair<WebRequest*, CURLcode>> ended;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* owner = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
    ended.emplace_back(reinterpret_cast<WebRequest*>(owner), msg->data.result);
  }
  for (auto [request, result] : ended) OnTransferEnded(*request, result);
  // A restarted redirect has not run yet; give it its first push in this frame too.
  if (!ended.empty()) curl_multi_perform(Multi(multi_), &running);
  std::erase_if(active_, [](const std::shared_ptr<WebRequest>& r) { return r->IsDone(); });
}
