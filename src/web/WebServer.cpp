#include "web/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/JsonString.h"
#include "web/PageFiles.h"
#include "web/RequestChecks.h"

namespace quillane {
namespace {

constexpr char kJson[] = "application/json; charset=utf-8";
constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr std::size_t kFileChunk = 256 * 1024;

// Nothing the page loads comes from elsewhere, nothing runs inline, and no other page may frame
// it.
const httplib::Headers kSecurityHeaders = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
     "img-src 'self' data:; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

void Fail(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content("{\"error\":" + JsonString(message) + "}", kJson);
}

std::string LoginPage(const std::string& message) {
  std::string page(LoginHtml());
  const std::size_t mark = page.find("{{message}}");
  if (mark != std::string::npos) page.replace(mark, 11, message);
  return page;
}

// The listening socket's options instead of the library's, which let a second program listen on
// the same port beside this one (SO_REUSEPORT) and share its requests. A client that vanished
// without a word is let go after 30 s of unanswered data, and its connection's thread with it
// (accepted sockets take these from the listening one).
void ListeningSocketOptions(socket_t socket) {
  int on = 1;
#ifdef _WIN32
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
#else
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
#ifdef TCP_USER_TIMEOUT
  unsigned int timeout = 30'000;
  setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout);
#endif
#endif
}

// The room's view, when the room is listed.
const WatchedRoomView* ListedRoom(const WatchController& controller, const std::string& room) {
  for (const WatchedRoomView& view : controller.Rooms()) {
    if (view.entry.room == room) return &view;
  }
  return nullptr;
}

// The room of a path's match, when it is one a list can hold.
std::optional<std::string> RoomOf(const httplib::Request& request) {
  if (request.matches.size() < 2) return std::nullopt;
  std::string room = request.matches[1];
  if (RoomProblem(room)) return std::nullopt;
  return room;
}

const char* FileType(const std::filesystem::path& path) {
  const std::string extension = platform::PathToUtf8(path.extension());
  if (extension == ".flv") return "video/x-flv";
  if (extension == ".mp4") return "video/mp4";
  return "application/octet-stream";
}

// A name every browser takes in the header, beside the exact one in UTF-8.
std::string AsciiName(const std::string& name) {
  std::string ascii;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    ascii += byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' ? c : '_';
  }
  return ascii;
}

}  // namespace

WebServer::WebServer(std::shared_ptr<ServeState> state, WatchController& controller,
                     RunWatching runWatching, std::optional<std::string> password, WebLimits limits)
    : state_(std::move(state)),
      controller_(controller),
      runWatching_(std::move(runWatching)),
      access_(std::move(password)),
      limits_(limits),
      server_(std::make_unique<httplib::Server>()) {
  Route();
}

WebServer::~WebServer() {
  // An owner that must not wait long calls Stop() itself and keeps the server when it failed.
  Stop([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::hours(1));
}

std::optional<std::string> WebServer::Listen(const ListenAddress& address) {
  loopback_ = IsLoopback(address);
  if (address.ipv6) server_->set_address_family(AF_INET6);
  if (address.port == 0) {
    port_ = server_->bind_to_any_port(address.host);
    if (port_ <= 0) return "cannot listen on " + address.host;
  } else {
    if (!server_->bind_to_port(address.host, address.port)) {
      return "cannot listen on " + AuthorityText(address.host, address.ipv6, address.port) +
             " (is the port taken?)";
    }
    port_ = address.port;
  }
  listening_ = true;
  listener_ = std::thread([this] {
    server_->listen_after_bind();
    listening_ = false;
  });
  // A stop asked for before the listener runs would be lost: the library's stop() does nothing
  // until then.
  while (listening_ && !server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return std::nullopt;
}

bool WebServer::Stop(const std::function<void()>& pump, std::chrono::milliseconds wait) {
  if (!listener_.joinable()) return true;
  server_->stop();
  state_->Close();
  // The listener joins its request threads before it returns; they may wait for the watching
  // thread meanwhile. A client that keeps a request going (a header line now and then) keeps its
  // thread: past `wait` it is left to the process's end.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (listening_ && std::chrono::steady_clock::now() < deadline)
    pump();
  if (listening_) return false;
  listener_.join();
  return true;
}

namespace {

// The routes that read a request's body; every other one answers without reading it (and the
// connection closes after each answer, so that nothing unread is taken for a request).
bool ReadsBody(const httplib::Request& request) {
  return request.method == "POST" && (request.path == "/api/rooms" || request.path == "/login");
}

}  // namespace

bool WebServer::Admit(const httplib::Request& request, httplib::Response& response) {
  const auto refuse = [&](const Refusal& refusal) {
    Fail(response, refusal.status, refusal.message);
    return false;
  };
  const std::string host = request.get_header_value("Host");
  // On this machine's address only this machine can reach the page; a name other than its own
  // means a page elsewhere reaches it through a name of its own (DNS rebinding), to change
  // things or to guess the password.
  if (loopback_ && !LoopbackHost(host, port_)) {
    return refuse({403, "此页面只接受本机地址的访问"});
  }
  if (!access_.Required()) {
    const bool forwarded = request.has_header("Forwarded") ||
                           request.has_header("X-Forwarded-For") || request.has_header("X-Real-IP");
    if (auto problem = ForwardedProblem(forwarded)) return refuse(*problem);
  }
  if (auto problem = BodyProblem(ReadsBody(request), request.get_header_value("Content-Length"),
                                 request.get_header_value("Transfer-Encoding"),
                                 request.get_header_value("Content-Encoding"))) {
    return refuse(*problem);
  }
  if (auto problem = RangeProblem(request.get_header_value("Range"))) return refuse(*problem);
  if (!SameOriginChange(request.method, request.get_header_value("Origin"), host,
                        request.get_header_value("Sec-Fetch-Site"))) {
    return refuse({403, "拒绝来自其他网站的更改请求"});
  }
  if (!access_.Required() || request.path == "/login" || request.path == "/app.css") return true;
  if (access_.SessionValid(SessionFromCookies(request.get_header_value("Cookie")))) return true;
  if (const auto token = BearerToken(request.get_header_value("Authorization"))) {
    const WebAccess::Login login = access_.CheckPassword(*token, WebAccess::Clock::now());
    if (login.verdict == WebAccess::Verdict::Accepted) return true;
    if (login.verdict == WebAccess::Verdict::TooMany) {
      response.set_header("Retry-After", std::to_string(login.retryAfter.count()));
      Fail(response, 429, "密码错误次数过多，请稍后再试");
      return false;
    }
  }
  const bool api = request.path.starts_with("/api/") || request.path.starts_with("/files/");
  if (api) {
    response.set_header("WWW-Authenticate", "Bearer");
    Fail(response, 401, "需要登录：请先在页面登录，或以 Authorization: Bearer 密码 访问");
  } else {
    response.set_redirect("/login", 303);
  }
  return false;
}

void WebServer::Route() {
  httplib::Server& server = *server_;
  server.set_default_headers(kSecurityHeaders);
  server.set_payload_max_length(limits_.bodyBytes);
  // One request a connection: a refused request's body is never read, and must not be taken
  // for the next request.
  server.set_keep_alive_max_count(1);
  server.set_keep_alive_timeout(limits_.keepAlive.count());
  server.set_socket_options(ListeningSocketOptions);
  server.set_read_timeout(limits_.readTimeout.count());
  server.set_write_timeout(limits_.readTimeout.count());
  const int threads = limits_.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        return Admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                        : httplib::Server::HandlerResponse::Handled;
      });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      Fail(response, response.status,
           response.status == 413   ? "请求过大"
           : response.status == 404 ? "没有这个地址"
                                    : "请求无效");
    }
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                  std::exception_ptr) { Fail(response, 500, "服务器内部错误"); });

  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(IndexHtml()), kHtml);
  });
  server.Get("/app.js", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(AppJs()), "text/javascript; charset=utf-8");
  });
  server.Get("/app.css", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(AppCss()), "text/css; charset=utf-8");
  });
  server.Get("/login", [this](const httplib::Request&, httplib::Response& response) {
    if (!access_.Required()) return response.set_redirect("/", 303);
    response.set_content(LoginPage(""), kHtml);
  });
  server.Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
    LogIn(request, response);
  });
  server.Post("/logout", [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader&) {
    access_.EndSession(SessionFromCookies(request.get_header_value("Cookie")));
    response.set_header("Set-Cookie", std::string(kSessionCookie) +
                                          "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    response.set_redirect("/login", 303);
  });

  server.Get("/api/rooms", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(state_->RoomsJson(), kJson);
  });
  server.Post("/api/rooms", [this](const httplib::Request& request, httplib::Response& response) {
    AddRoom(request, response);
  });
  server.Delete("/api/rooms/([^/]+)",
                [this](const httplib::Request& request, httplib::Response& response) {
                  ChangeRoom(
                      request, response,
                      [](WatchController& controller, const std::string& room) {
                        controller.Remove(room);
                        return true;
                      },
                      204);
                });
  // Stopping and starting read no body: a POST without one (curl -X POST) is answered at once.
  server.Post("/api/rooms/([^/]+)/stop",
              [this](const httplib::Request& request, httplib::Response& response,
                     const httplib::ContentReader&) {
                ChangeRoom(
                    request, response,
                    [](WatchController& controller, const std::string& room) {
                      controller.Stop(room);
                      return true;
                    },
                    200);
              });
  server.Post("/api/rooms/([^/]+)/start",
              [this](const httplib::Request& request, httplib::Response& response,
                     const httplib::ContentReader&) {
                ChangeRoom(
                    request, response,
                    [](WatchController& controller, const std::string& room) {
                      const WatchedRoomView* view = ListedRoom(controller, room);
                      if (view != nullptr) controller.Add(WatchEntry(view->entry));
                      return view != nullptr;
                    },
                    200);
              });
  server.Get("/api/rooms/([^/]+)/files",
             [this](const httplib::Request& request, httplib::Response& response) {
               const std::optional<std::string> room = RoomOf(request);
               if (!room) return Fail(response, 404, "没有这个房间");
               response.set_content(state_->FilesJson(*room), kJson);
             });
  server.Get("/api/events", [this](const httplib::Request&, httplib::Response& response) {
    StreamEvents(response);
  });
  server.Get("/files/([0-9]{1,18})/([^/]+)",
             [this](const httplib::Request& request, httplib::Response& response) {
               SendFile(request, response);
             });
}

void WebServer::LogIn(const httplib::Request& request, httplib::Response& response) {
  if (!access_.Required()) return response.set_redirect("/", 303);
  // The password in the address would stay in histories and logs: only the form's body counts.
  if (request.target.find('?') != std::string::npos) {
    return Fail(response, 400, "密码只能在表单中提交");
  }
  const WebAccess::Login login =
      access_.LogIn(request.get_param_value("password"), WebAccess::Clock::now());
  switch (login.verdict) {
    case WebAccess::Verdict::Accepted:
      response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + login.session +
                                            "; Path=/; HttpOnly; SameSite=Strict");
      return response.set_redirect("/", 303);
    case WebAccess::Verdict::Wrong:
      response.status = 401;
      return response.set_content(LoginPage("密码错误"), kHtml);
    case WebAccess::Verdict::TooMany:
      response.status = 429;
      response.set_header("Retry-After", std::to_string(login.retryAfter.count()));
      return response.set_content(LoginPage("密码错误次数过多，请 " +
                                            std::to_string(login.retryAfter.count()) + " 秒后再试"),
                                  kHtml);
  }
}

void WebServer::AddRoom(const httplib::Request& request, httplib::Response& response) {
  const AddRequest add = ReadAddRequest(request.body);
  if (!add.problem.empty()) return Fail(response, 400, add.problem);
  // The call may outlive this request when the watch is too busy to take it in time: it holds
  // what it needs itself.
  auto room = std::make_shared<std::optional<std::string>>();
  auto listed = std::make_shared<bool>(false);
  WatchController& controller = controller_;
  ServeState& state = *state_;
  const WatchEntry entry = add.entry;
  const bool ran = runWatching_(
      [&controller, &state, entry, room, listed] {
        *listed = ListedRoom(controller, entry.room) != nullptr;
        controller.Add(entry);
        state.Update(controller.Rooms(), controller.Problem());
        *room = state.RoomJsonOf(entry.room);
      },
      limits_.changeWait);
  if (!ran || !*room) return Fail(response, 503, "监视正在结束，未能添加");
  response.status = *listed ? 200 : 201;
  response.set_content(**room, kJson);
}

void WebServer::ChangeRoom(const httplib::Request& request, httplib::Response& response,
                           const RoomChange& change, int status) {
  const std::optional<std::string> room = RoomOf(request);
  if (!room) return Fail(response, 404, "没有这个房间");
  auto outcome = std::make_shared<std::optional<std::string>>();
  auto listed = std::make_shared<bool>(false);
  WatchController& controller = controller_;
  ServeState& state = *state_;
  const std::string name = *room;
  const bool ran = runWatching_(
      [&controller, &state, name, change, outcome, listed] {
        *listed = ListedRoom(controller, name) != nullptr;
        if (!*listed || !change(controller, name)) return;
        state.Update(controller.Rooms(), controller.Problem());
        *outcome = state.RoomJsonOf(name);
      },
      limits_.changeWait);
  if (!ran) return Fail(response, 503, "监视正在结束");
  if (!*listed) return Fail(response, 404, "房间 " + name + " 不在监视列表中");
  response.status = status;
  if (status != 204 && *outcome) response.set_content(**outcome, kJson);
}

void WebServer::StreamEvents(httplib::Response& response) {
  if (streams_->fetch_add(1) >= limits_.eventStreams) {
    streams_->fetch_sub(1);
    return Fail(response, 503, "打开的事件流过多");
  }
  response.set_header("X-Accel-Buffering", "no");
  auto last = std::make_shared<std::optional<std::uint64_t>>();
  std::shared_ptr<const ServeState> state = state_;
  const std::chrono::milliseconds ping = limits_.streamPing;
  // Exactly this type: the library compresses any other text for a browser that takes gzip, and
  // a compressor holds the events back until its buffer fills.
  response.set_chunked_content_provider(
      "text/event-stream",
      [state, last, ping](std::size_t, httplib::DataSink& sink) {
        ServeState::StreamText next = *last ? state->Next(**last, ping) : state->Begin();
        if (next.closed) {
          sink.done();
          return true;
        }
        *last = next.upTo;
        // A comment on an idle stream: a client that left is noticed, and proxies keep it open.
        const std::string text = next.text.empty() ? ": ping\n\n" : next.text;
        return sink.write(text.data(), text.size());
      },
      [streams = streams_](bool) { streams->fetch_sub(1); });
}

void WebServer::SendFile(const httplib::Request& request, httplib::Response& response) {
  const std::optional<FinishedFile> file = state_->File(std::stoull(request.matches[1].str()));
  // The request names a file by its number; its name must be the file's own, and nothing of
  // the request reaches the file system.
  const std::string name = file ? platform::PathToUtf8(file->path.filename()) : "";
  if (!file || name != request.matches[2].str()) return Fail(response, 404, "没有这个文件");
  auto stream = std::make_shared<std::ifstream>(file->path, std::ios::binary);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file->path, error);
  if (!*stream || error) return Fail(response, 404, "文件已不在原处：" + name);
  response.set_header("Content-Disposition", "attachment; filename=\"" + AsciiName(name) +
                                                 "\"; filename*=UTF-8''" + PercentEncoded(name));
  // The library answers a range without checking it against the file: only one that lies in
  // the file is left to it (a download taken up again: "bytes=N-").
  if (!request.ranges.empty()) {
    const auto [first, last] = request.ranges.front();
    const auto length = static_cast<long long>(size);
    if (first < 0 || first >= length || last >= length) {
      response.set_header("Content-Range", "bytes */" + std::to_string(size));
      return Fail(response, 416, "范围超出文件");
    }
  }
  if (size == 0) return response.set_content("", FileType(file->path));
  response.set_content_provider(
      size, FileType(file->path),
      [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::vector<char> buffer(std::min(length, kFileChunk));
        stream->seekg(static_cast<std::streamoff>(offset));
        stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(stream->gcount());
        // A file cut short since it was listed ends the response early rather than padding it.
        return got > 0 && sink.write(buffer.data(), got);
      });
}

}  // namespace quillane
