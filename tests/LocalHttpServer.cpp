/*
 * Answers GET requests from a table of routes that a test can change at any moment, and counts the
 * requests per path. The setters each build a complete route and store it through Set; the handler
 * looks it up on the server's side, so one mutex guards both the table and the counts.
 * RunFramesUntil serves the waiting side: it keeps the engine ticking while an answer is on its
 * way.
 */
#include "LocalHttpServer.h"

#include <httplib.h>

#include <cassert>

#include "platform/Engine.h"

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {
  // The pattern matches every path, so routes need no registration with httplib and can come and
  // go while it listens.
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Route route;
    bool known = false;
    {
      // The route is copied under the lock and used after it is released, so a slow answer does
      // not block Set or Hits. Unknown paths are counted too.
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[request.path];
      auto it = routes_.find(request.path);
      if (it != routes_.end()) {
        route = it->second;
        known = true;
      }
    }
    if (!known) {
      response.status = 404;
      return;
    }
    const auto until = std::chrono::steady_clock::now() + route.delay;
    // Sleeps in short slices so that a long delay cannot hold up the destructor.
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    response.status = route.status;
    if (!route.location.empty()) response.set_header("Location", route.location);
    if (route.chunkedBytes > 0) {
      // Copied by value because httplib calls the provider after this handler, and its local
      // route, are gone.
      const std::size_t total = route.chunkedBytes;
      response.set_chunked_content_provider("application/octet-stream",
                                            [total](std::size_t offset, httplib::DataSink& sink) {
                                              static const std::string block(64 * 1024, 'x');
                                              if (offset >= total) {
                                                sink.done();
                                                return true;
                                              }
                                              // 150000 bytes go out as 65536, 65536 and 18928; the
                                              // next call finds the offset at the total and ends
                                              // the stream.
                                              const std::size_t n = std::min(block.size(), total - offset);
                                              return sink.write(block.data(), n);
                                            });
      return;
    }
    response.set_content(route.body, "application/octet-stream");
  });
  // One request per connection: a kept-alive connection would hold the server's worker, and
  // with it the server's shutdown, for its whole keep-alive timeout after each test.
  server_->set_keep_alive_max_count(1);
  // Headers and body go out as two writes; without this the body waits for the client's
  // delayed acknowledgement, some 40 ms an answer.
  server_->set_tcp_nodelay(true);
  // Binding comes before the thread starts, so the port is known by the time the constructor
  // returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  assert(port_ > 0 && "the test server could not bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
  // The flag goes first to cut delays short, then the listener stops, and the join keeps the
  // thread from outliving the members it uses.
  stopping_ = true;
  server_->stop();
  thread_.join();
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::Set(const std::string& path, Route route) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the whole route; a request already being answered keeps its old copy.
  routes_[path] = std::move(route);
}

void LocalHttpServer::Serve(const std::string& path, std::string body, int status) {
  Route r;
  r.status = status;
  r.body = std::move(body);
  Set(path, std::move(r));
}

void LocalHttpServer::Redirect(const std::string& path, std::string location, int status) {
  Route r;
  r.status = status;
  r.location = std::move(location);
  Set(path, std::move(r));
}

void LocalHttpServer::ServeSlowly(const std::string& path, std::chrono::milliseconds delay, std::string body) {
  Route r;
  r.delay = delay;
  r.body = std::move(body);
  Set(path, std::move(r));
}

void LocalHttpServer::ServeChunked(const std::string& path, std::size_t bytes) {
  Route r;
  r.chunkedBytes = bytes;
  Set(path, std::move(r));
}

void LocalHttpServer::Remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The hit count stays, so Hits still reports earlier requests.
  routes_.erase(path);
}

int LocalHttpServer::Hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

bool RunFramesUntil(Engine& engine, const std::function<bool()>& done, double wallSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  // The deadline is checked only between frames: a long frame can overrun it and still succeed,
  // and a limit of zero returns false without a tick.
  while (std::chrono::steady_clock::now() < deadline) {
    engine.Tick(1.0f / 60.0f);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
