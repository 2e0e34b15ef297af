#pragma once

// The web page of a watch and the JSON API under it, served by cpp-httplib on threads of its
// own. What it shows comes from ServeState; what it changes is done by the watching thread,
// through `RunWatching`, which hands it a call to run there and waits for it. Every request passes
// the checks of RequestChecks.h and, where the page has a password, WebAccess.
//
//   GET    /api/rooms                 {"rooms": [ROOM, ...], "problem": TEXT}
//   POST   /api/rooms                 {"room": ROOM, "quality": NAME}: 201 and the room
//   DELETE /api/rooms/ROOM            204
//   POST   /api/rooms/ROOM/stop       the room
//   POST   /api/rooms/ROOM/start      the room
//   GET    /api/rooms/ROOM/files      {"room": ROOM, "files": [FILE, ...]}
//   GET    /api/events                server-sent events: rooms, room, removed, files
//   GET    /files/ID/NAME             a finished file
//   GET    /, /app.js, /app.css       the page; GET and POST /login, POST /logout

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "service/WatchController.h"
#include "web/ListenAddress.h"
#include "web/ServeState.h"
#include "web/WebAccess.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quillane {

// Bounds on what requests may take.
struct WebLimits {
  std::size_t bodyBytes = 16 * 1024;
  int threads = 16;
  int eventStreams = 8;  // open at once; each holds a thread
  std::chrono::seconds keepAlive{2};
  std::chrono::seconds readTimeout{5};
  std::chrono::milliseconds changeWait{10'000};  // for the watching thread to take a change
  std::chrono::seconds streamPing{15};           // a comment on an idle event stream
};

class WebServer {
 public:
  // Runs the call on the watching thread and returns once it has run; false when it could not
  // be run in `wait` (the watch is ending).
  using RunWatching =
      std::function<bool(std::function<void()> call, std::chrono::milliseconds wait)>;

  // `controller` is used on the watching thread only, inside calls given to `runWatching`.
  WebServer(std::shared_ptr<ServeState> state, WatchController& controller, RunWatching runWatching,
            std::optional<std::string> password, WebLimits limits = {});
  ~WebServer();  // Stop(), waiting as long as it takes
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the address and serves on a thread of its own; why not, for a person, when it cannot.
  std::optional<std::string> Listen(const ListenAddress& address);
  int Port() const { return port_; }

  // Stops taking requests. The requests running may still hand calls to the watching thread:
  // `pump` runs them, and is called until every request has ended or `wait` has passed. False
  // when a request still runs then (a client that keeps one going): the server must then be
  // left alive, never destroyed, until the process ends.
  bool Stop(const std::function<void()>& pump,
            std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Whether it still takes connections (false once stopped, or when accepting failed).
  bool Listening() const { return listening_; }

 private:
  void Route();
  bool Admit(const httplib::Request& request, httplib::Response& response);
  // A change of a listed room, on the watching thread: false when it did not apply.
  using RoomChange = std::function<bool(WatchController& controller, const std::string& room)>;
  void ChangeRoom(const httplib::Request& request, httplib::Response& response,
                  const RoomChange& change, int status);
  void AddRoom(const httplib::Request& request, httplib::Response& response);
  void LogIn(const httplib::Request& request, httplib::Response& response);
  void StreamEvents(httplib::Response& response);
  void SendFile(const httplib::Request& request, httplib::Response& response);

  const std::shared_ptr<ServeState> state_;
  WatchController& controller_;
  const RunWatching runWatching_;
  WebAccess access_;
  const WebLimits limits_;
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;
  std::atomic<bool> listening_{false};
  std::shared_ptr<std::atomic<int>> streams_ = std::make_shared<std::atomic<int>>(0);
  int port_ = 0;
  bool loopback_ = true;  // bound to this machine's own address
};

}  // namespace quillane
