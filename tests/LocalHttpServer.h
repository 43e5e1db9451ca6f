// The tests' own HTTP server: cpp-httplib on 127.0.0.1 at a free port, answering from its own
// thread (the game under test stays on the main thread). Routes can be changed while it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Engine;
namespace httplib {
class Server;
}

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:PORT" + path; `path` starts with "/".
  std::string Url(const std::string& path) const;

  // Answers GET `path` with `status` and `body` (and its length).
  void Serve(const std::string& path, std::string body, int status = 200);
  // Answers with a redirect to `location`.
  void Redirect(const std::string& path, std::string location, int status = 302);
  // Waits `delay` before answering (sooner if the server stops).
  void ServeSlowly(const std::string& path, std::chrono::milliseconds delay, std::string body);
  // Streams `bytes` bytes without saying their length first (chunked).
  void ServeChunked(const std::string& path, std::size_t bytes);
  // Forgets `path`: it answers 404 again.
  void Remove(const std::string& path);

  // GET requests that reached `path` so far.
  int Hits(const std::string& path) const;

 private:
  struct Route {
    int status = 200;
    std::string body;
    std::string location;
    std::chrono::milliseconds delay{0};
    std::size_t chunkedBytes = 0;
  };
  void Set(const std::string& path, Route route);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

// Runs frames of 1/60 s with a millisecond of real time between them, so that answers can
// arrive, until `done` holds (checked after each frame) or `wallSeconds` have passed. Returns
// whether `done` held.
bool RunFramesUntil(Engine& engine, const std::function<bool()>& done, double wallSeconds = 10);
