/*
 * Creates web requests and checks their addresses before any transfer starts. Get hands an
 * accepted request to the WebSystem and fails a refused one at once; the caller receives a request
 * object either way. Fail and Succeed both finish through MarkDone. The loopback switch is shared
 * by all requests and read at each check, so changing it affects later checks only.
 */
#include "platform/web/WebRequest.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cassert>
#include <cctype>
#include <cstring>

#include "platform/Engine.h"
#include "platform/web/WebSystem.h"

namespace {

bool gLoopbackOnly = true;

// Addresses go into log lines; a hostile redirect must not make one endless.
std::string Shown(std::string_view url) {
  constexpr std::size_t kMost = 200;
  std::string s(url.substr(0, kMost));
  if (url.size() > kMost) s += "...";
  return "'" + s + "'";
}

bool IsLoopbackHost(std::string host) {
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  // An IPv6 host in a URL stands in brackets, which inet_pton does not accept.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
}

// One curl URL handle for the length of a check.
struct ParsedUrl {
  CURLU* handle = curl_url();
  ~ParsedUrl() { curl_url_cleanup(handle); }
  std::string Part(CURLUPart part) const {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
  }
};

}  // namespace

WebRequest::WebRequest(std::string url, const WebLimits& limits)
    : url_(std::move(url)), currentUrl_(url_), limits_(limits), started_(std::chrono::steady_clock::now()) {
  assert(limits.connectTimeoutMs > 0 && limits.totalTimeoutMs > 0 && "web timeouts must be positive");
  assert(limits.maxRedirects >= 0 && limits.maxBytes > 0 && "web limits out of range");
}

WebRequest::~WebRequest() { assert(!easy_ && "the web system releases a transfer before its request goes"); }

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, const WebLimits& limits) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url), limits));
  if (std::string why = CheckAddress(request->url_); !why.empty()) {
    // True only when the address passes with the loopback rule off, meaning that rule alone
    // refused it; a bad scheme leaves it false.
    request->keptHere_ = CheckAddress(request->url_, false).empty();
    request->Fail(std::move(why));
    return request;
  }
  Engine::Current().GetOrCreateSystem<WebSystem>().Start(request);
  return request;
}

void WebRequest::Fail(std::string error) {
  assert(!error.empty());
  error_ = std::move(error);
  // Drops whatever had arrived, so a failed request never shows a partial body.
  body_.clear();
  MarkDone();
}

void WebRequest::Succeed() {
  error_.clear();
  MarkDone();
}

void WebRequest::SetLoopbackOnly(bool on) { gLoopbackOnly = on; }
bool WebRequest::LoopbackOnly() { return gLoopbackOnly; }

std::string WebRequest::EscapeQueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Bytes above 127 may be negative as char, which isalnum does not allow and which would index
    // kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      // High half first, then low: a space is 0x20 and becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

std::string WebRequest::CheckAddress(std::string_view url) { return CheckAddress(url, gLoopbackOnly); }

std::string WebRequest::CheckAddress(std::string_view url, bool loopbackOnly) {
  ParsedUrl parsed;
  const std::string text(url);
  // The flag lets curl parse schemes it does not support, so they reach the clearer refusal below.
  if (!parsed.handle || curl_url_set(parsed.handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return Shown(url) + " is not a web address";
  }
  // Schemes are case-insensitive ("HTTP://" is http); lowered here rather than trusting every
  // curl version to do it.
  std::string scheme = parsed.Part(CURLUPART_SCHEME);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") {
    return "refused " + Shown(url) + ": only http and https addresses are fetched";
  }
  if (loopbackOnly && !IsLoopbackHost(parsed.Part(CURLUPART_HOST))) {
    return "refused " + Shown(url) + ": this run reaches only this machine (127.0.0.1, localhost)";
  }
  return {};
}
