#include "support/LoopbackHttpServer.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {

bool sameName(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

/// Reads from a connection with a time-out, keeping what was read beyond the current need.
class Connection {
public:
  explicit Connection(int socket) : socket_(socket) {}

  // Ensures at least `count` buffered bytes; false when the peer closed or went quiet first.
  bool fill(std::size_t count) {
    while (buffered_.size() < count) {
      pollfd waiting{socket_, POLLIN, 0};
      if (::poll(&waiting, 1, 10'000) <= 0) {
        return false;
      }
      char chunk[16384];
      ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
      if (got <= 0) {
        return false;
      }
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }

  std::optional<std::string> readUntil(std::string_view mark) {
    for (;;) {
      auto at = buffered_.find(mark);
      if (at != std::string::npos) {
        std::string text = buffered_.substr(0, at);
        buffered_.erase(0, at + mark.size());
        return text;
      }
      if (!fill(buffered_.size() + 1)) {
        return std::nullopt;
      }
    }
  }

  std::optional<std::string> read(std::size_t count) {
    if (!fill(count)) {
      return std::nullopt;
    }
    std::string text = buffered_.substr(0, count);
    buffered_.erase(0, count);
    return text;
  }

private:
  int socket_;
  std::string buffered_;
};

const char *reason(int status) { return status == 200 ? "OK" : "Status"; }

} // namespace

std::optional<std::string> LoopbackHttpServer::Request::header(std::string_view name) const {
  for (const auto &[key, value] : headers) {
    if (sameName(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) {
    throw std::runtime_error("socket() failed");
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::queue(Reply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

void LoopbackHttpServer::setDefault(Reply reply) {
  std::lock_guard lock(mutex_);
  default_ = std::move(reply);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) {
      continue;
    }
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) {
      continue;
    }
    handle(connection);
    ::close(connection);
  }
}

void LoopbackHttpServer::handle(int socket) {
  Connection connection(socket);
  auto head = connection.readUntil("\r\n\r\n");
  if (!head) {
    return;
  }
  Request request;
  std::string_view lines(*head);
  auto lineEnd = lines.find("\r\n");
  std::string_view requestLine = lines.substr(0, lineEnd);
  auto firstSpace = requestLine.find(' ');
  auto secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = std::string(requestLine.substr(0, firstSpace));
  request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
  while (lineEnd != std::string_view::npos) {
    std::size_t start = lineEnd + 2;
    lineEnd = lines.find("\r\n", start);
    std::string_view headerLine = lines.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start);
    auto colon = headerLine.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view value = headerLine.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') {
      value.remove_prefix(1);
    }
    request.headers.emplace_back(std::string(headerLine.substr(0, colon)), std::string(value));
  }

  request.framing = "none";
  if (auto encoding = request.header("Transfer-Encoding"); encoding && sameName(*encoding, "chunked")) {
    request.framing = "chunked";
    for (;;) {
      auto sizeLine = connection.readUntil("\r\n");
      if (!sizeLine) {
        return;
      }
      std::size_t size = std::stoul(*sizeLine, nullptr, 16);
      if (size == 0) {
        connection.readUntil("\r\n");
        break;
      }
      auto data = connection.read(size + 2);
      if (!data) {
        return;
      }
      request.body += data->substr(0, size);
    }
  } else if (auto length = request.header("Content-Length")) {
    request.framing = "content-length";
    auto data = connection.read(std::stoul(*length));
    if (!data) {
      return;
    }
    request.body = *data;
  }

  Reply reply;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (queued_.empty()) {
      reply = default_;
    } else {
      reply = queued_.front();
      queued_.pop_front();
    }
  }
  std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                       reply.body;
  std::size_t sent = 0;
  while (sent < answer.size()) {
    ssize_t written = ::send(socket, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (written <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(written);
  }
}

} // namespace testing_support
