// Runs the web requests of the current engine: one curl multi handle, driven at the start of
// every frame without waiting and without threads. Requests are made by WebRequest::Get.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/EngineSystem.h"

class WebRequest;

class WebSystem : public EngineSystem {
 public:
  WebSystem();
  // Requests still running end with the error "cancelled: the game is closing".
  ~WebSystem() override;
  WebSystem(const WebSystem&) = delete;
  WebSystem& operator=(const WebSystem&) = delete;

  int Order() const override { return 600; }
  // Moves every transfer on as far as it can go without blocking, then finishes the requests
  // whose transfers ended: their routines resume in this frame's routine phase.
  void BeginFrame() override;

  // Hands an accepted request to curl (WebRequest::Get checks the address first).
  void Start(const std::shared_ptr<WebRequest>& request);
  // Requests not yet done.
  int ActiveCount() const { return static_cast<int>(active_.size()); }

 private:
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
  // Starts (or, after a redirect, restarts) the transfer of `request` at `url`.
  void Begin(WebRequest& request, const std::string& url);
  // What to do with a transfer curl reports as ended: follow a redirect or finish.
  void OnTransferEnded(WebRequest& request, int curlResult);
  void Release(WebRequest& request);

  void* multi_ = nullptr;  // CURLM
  std::vector<std::shared_ptr<WebRequest>> active_;
};
