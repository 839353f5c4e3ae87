#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

/// A small HTTP/1.1 server on 127.0.0.1 for unit tests of code that talks HTTP. It runs on a thread of its
/// own, answers one request per connection, records every request and answers from a queue of scripted
/// replies (then from the default reply).
class LoopbackHttpServer {
public:
  struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; ///< in sending order
    std::string body;                                         ///< chunk framing removed
    std::string framing;                                      ///< "content-length", "chunked" or "none"

    /// The first value of header `name` (compared without regard to case).
    std::optional<std::string> header(std::string_view name) const;
  };

  struct Reply {
    int status = 200;
    std::string body;
  };

  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer &) = delete;
  LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

  int port() const noexcept { return port_; }
  /// "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path = "") const;

  /// Answers the next request with `reply` (queued replies are used once each, in order).
  void queue(Reply reply);
  /// The reply once the queue is empty (200 with an empty body unless set).
  void setDefault(Reply reply);
  /// Every request received so far, in arrival order.
  std::vector<Request> requests() const;

private:
  void serve();
  void handle(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::deque<Reply> queued_;
  Reply default_;
  std::vector<Request> requests_;
  std::thread thread_;
};

} // namespace testing_support
