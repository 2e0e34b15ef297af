#pragma once

// A server on 127.0.0.1 that accepts every connection and then says nothing: it never reads,
// never writes and never closes until it goes. A client that waits for it is ended only by its
// own time-outs (for TLS already the handshake goes unanswered).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillane::support {

class SilentServer {
 public:
  // Throws std::runtime_error when it cannot listen.
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // "https://127.0.0.1:PORT" or "http://127.0.0.1:PORT".
  std::string Origin(bool secure) const;
  // Connections accepted so far.
  int Accepted() const { return accepted_; }
  // Waits until at least `count` connections were accepted or `deadline` has passed, and gives
  // the number accepted then. The deadline only bounds a wait for a count that never comes.
  int WaitForAccepted(int count, std::chrono::milliseconds deadline);

 private:
  void AcceptLoop();

  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::mutex acceptedMutex_;
  std::condition_variable acceptedChanged_;
  std::mutex heldMutex_;
  std::vector<int> held_;  // accepted sockets, closed when the server goes
  std::thread thread_;
};

}  // namespace quillane::support
