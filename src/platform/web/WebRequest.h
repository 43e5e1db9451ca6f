// A web GET of text or bytes. The WebSystem runs it from the frame loop (no threads); a routine
// waits for it through a named awaiter (`WaitFor done{request}; co_await done;`; GCC 12
// destroys a temporary awaiter twice) and then reads the result.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsyncOperation.h"

// What one request may take. Plain settings, so a test can make them short.
struct WebLimits {
  long connectTimeoutMs = 10'000;     // to open each connection [Limit: > 0]
  long totalTimeoutMs = 30'000;       // the whole request, redirects included [Limit: > 0]
  int maxRedirects = 3;               // redirects followed [Limit: >= 0]
  std::size_t maxBytes = 1u << 20;    // response body, enforced while receiving [Limit: > 0]
};

class WebRequest : public AsyncOperation {
 public:
  // Starts a GET of `url` on the current engine's WebSystem. Only http and https addresses are
  // fetched, redirect targets included; any other address ends the request at once with an
  // error, and nothing is sent.
  static std::shared_ptr<WebRequest> Get(std::string url, const WebLimits& limits = {});

  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url_; }                // as asked for
  const std::string& FinalUrl() const { return currentUrl_; }    // after redirects
  // Empty once the request has succeeded (a 2xx answer within the limits); otherwise one line
  // saying what went wrong. Read it after IsDone().
  const std::string& Error() const { return error_; }
  bool Succeeded() const { return IsDone() && error_.empty(); }
  // Not fetched because this run reaches only this machine (LoopbackOnly) and the address is
  // elsewhere: by choice, not a failure of the network or of the address.
  bool KeptOnThisMachine() const { return keptHere_; }
  long ResponseCode() const { return responseCode_; }            // 0 when no answer came
  int RedirectsFollowed() const { return redirects_; }
  const std::vector<std::uint8_t>& Bytes() const { return body_; }
  std::string Text() const { return std::string(body_.begin(), body_.end()); }

  // ---- process-wide ----
  // While on, only this machine is reached (127.0.0.0/8, ::1, localhost): any other host ends
  // the request with an error before a name is looked up, redirects included. On by default,
  // so tests and headless runs never leave the machine; the desktop game turns it off.
  static void SetLoopbackOnly(bool on);
  static bool LoopbackOnly();

  // `text` escaped for a URL query value: letters, digits and -._~ stay, every other byte
  // becomes %XX.
  static std::string EscapeQueryValue(std::string_view text);

  // Why `url` may not be fetched (not a web address, another scheme, a host off this machine
  // while LoopbackOnly); empty when it may.
  static std::string CheckAddress(std::string_view url);

 private:
  static std::string CheckAddress(std::string_view url, bool loopbackOnly);
  friend class WebSystem;
  WebRequest(std::string url, const WebLimits& limits);
  void Fail(std::string error);
  void Succeed();

  std::string url_;
  std::string currentUrl_;
  WebLimits limits_;
  std::string error_;
  long responseCode_ = 0;
  int redirects_ = 0;
  std::vector<std::uint8_t> body_;
  bool overCap_ = false;
  bool keptHere_ = false;
  std::chrono::steady_clock::time_point started_;
  void* easy_ = nullptr;  // the curl easy handle while a transfer runs
  char errorBuffer_[256] = {};
};
