// A unix socket standing for a sound server that is missing, that hangs up at once, or that
// takes every connection and never says a word: what the tone tests and the start-up
// benchmark point the client library at.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace support {

class FakeSoundServer {
 public:
  enum class Kind { Missing, HangsUp, Silent };

  // Listens on path (except when Missing); ok() says whether it could.
  FakeSoundServer(Kind kind, const std::string& path) : kind_(kind) {
    if (kind == Kind::Missing) {
      ok_ = true;
      return;
    }
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd_, 64) != 0)
      return;
    ok_ = true;
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++accepted_;
        if (kind_ == Kind::HangsUp) {
          close(client);
        } else {
          held_.push_back(client);
        }
      }
    });
  }
  ~FakeSoundServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int c : held_) close(c);
    if (fd_ >= 0) close(fd_);
  }
  FakeSoundServer(const FakeSoundServer&) = delete;
  FakeSoundServer& operator=(const FakeSoundServer&) = delete;

  bool ok() const { return ok_; }
  int accepted() const { return accepted_; }

 private:
  Kind kind_;
  int fd_ = -1;
  bool ok_ = false;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> held_;  // only the accepting thread touches it until the join
};

}  // namespace support
