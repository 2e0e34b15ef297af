// serve through the program's own code against the local site: the API adds, lists, stops,
// starts and removes rooms, the event stream sees a room go live, finished files download, and
// what a request may not do it cannot.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/RunCli.h"
#include "support/ConfigHome.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ServedPort.h"
#include "support/TestFiles.h"
#include "text/TextBetween.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// serve run by the program's own code on a thread of the test, its stderr in `errFile`, a
// room's looks 500 ms apart; Stop() ends it as SIGTERM does.
class RunningServe {
 public:
  // The serve arguments follow the common options and the fixed listen address; port 0 has the
  // system pick a free port, which Port reads back from stderr.
  RunningServe(std::vector<std::string> serveArgs, const fs::path& errFile, demo::DemoSite& site)
      : errFile_(errFile) {
    std::vector<std::string> args = {"--site", site.Origin(), "--ca-file",  site.CaFile(),
                                     "serve",  "--listen",    "127.0.0.1:0"};
    args.insert(args.end(), serveArgs.begin(), serveArgs.end());
    CliContext context;
    // A 500 ms watch interval lets a room's changes reach the tests well within their 30 s waits.
    context.watchInterval = milliseconds(500);
    // RunCli hands over its stop function through this callback, on the serve thread; it is kept
    // under mutex_ because Stop calls it from the test thread.
    context.whenStopRequested = [this](std::function<void()> stop) {
      const std::lock_guard lock(mutex_);
      stop_ = std::move(stop);
    };
    // args and context are copied into the thread, as the constructor's locals are gone long
    // before RunCli returns; status_ is read by Stop only after join, while ended_ is atomic
    // because Port polls it while the thread runs.
    thread_ = std::thread([this, args, context] {
      std::ofstream err(errFile_, std::ios::binary);
      std::ostringstream out;
      status_ = RunCli(args, context, out, err);
      ended_ = true;
    });
  }
  // Stopping here keeps a test that fails early from destroying a joinable std::thread, which
  // would call std::terminate.
  ~RunningServe() { Stop(); }

  // The port it serves on, from its first line; 0 when it ended or said none in 20 s.
  int Port() {
    // Reads the whole stderr every 50 ms; once the thread has ended without a port line, waiting
    // longer cannot help.
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (const int port = support::ServedPort(support::ReadWholeFile(errFile_))) return port;
      if (ended_) return 0;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return 0;
  }

  int Stop() {
    // A second Stop, such as the destructor's after a test's own call, returns the status kept
    // from the first.
    if (!thread_.joinable()) return status_;
    {
      const std::lock_guard lock(mutex_);
      // Taking the lock keeps the call from racing with the serve thread storing the function.
      if (stop_) stop_();
    }
    thread_.join();
    return status_;
  }

 private:
  const fs::path errFile_;
  std::mutex mutex_;
  std::function<void()> stop_;
  std::atomic<bool> ended_{false};
  int status_ = -1;
  std::thread thread_;
};

class Serve : public support::LocalSiteTest {
 protected:
  // Each test gets its own folder and a config home inside it, so the watch list serve reads and
  // writes is the one at ListFile.
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("serve_");
    fs::create_directories(dir_);
    config_.emplace(dir_ / "config");
  }
  void TearDown() override {
    // The config home is reset before the folder holding it is removed, and scripted rooms are
    // reset so the next test starts without them.
    config_.reset();
    site().ResetRoomScripts();
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  std::unique_ptr<RunningServe> Start(std::vector<std::string> args = {}) {
    // Every run records into rec under the test folder with 3 s segments, so parts finish within a
    // test; these options go after the caller's own.
    const std::vector<std::string> output = {"-o", (dir_ / "rec" / "{room}-{time}.flv").string(),
                                             "--segment-time", "3"};
    args.insert(args.end(), output.begin(), output.end());
    // A line of an earlier run must not be taken for this one's.
    fs::remove(dir_ / "stderr");
    auto serve = std::make_unique<RunningServe>(args, dir_ / "stderr", site());
    // port_ is 0 when no port line came, which each test asserts before making requests.
    port_ = serve->Port();
    return serve;
  }

  httplib::Client Client() {
    httplib::Client client("127.0.0.1", port_);
    // A 10 s read timeout keeps one request to a hung server from stalling the whole test.
    client.set_read_timeout(seconds(10));
    return client;
  }

  // Waits up to 30 s until GET `path` answers with a body that holds `text`; the last body.
  std::string WaitFor(const std::string& path, const std::string& text,
                      const httplib::Headers& headers = {}) {
    httplib::Client client = Client();
    std::string body;
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      // A failed request leaves the previous body in place, so the body returned is the last one
      // actually answered.
      if (auto response = client.Get(path.c_str(), headers)) body = response->body;
      if (body.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(milliseconds(200));
    }
    return body;
  }

  std::string Log() { return support::ReadWholeFile(dir_ / "stderr"); }
  fs::path ListFile() const { return dir_ / "config" / "quillane" / "watch.json"; }

  fs::path dir_;
  int port_ = 0;
  std::optional<support::ConfigHome> config_;
};

// The content type of every JSON body the tests post.
constexpr char kJson[] = "application/json";

// Sends `request` as it is to 127.0.0.1:`port` and reads until the server closes (5 s at most).
std::string RawExchange(int port, const std::string& request) {
  // Connects over loopback to the given port; when the connect or the single send fails, the
  // answer stays empty.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // The 5 s receive timeout ends the read loop if the server holds the connection open instead
    // of closing it.
    timeval timeout{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // MSG_NOSIGNAL turns a peer that already closed into a failed send instead of a SIGPIPE that
    // would end the test process.
    if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(socket);
  return answer;
}

// How many HTTP answers a reply holds.
int Answers(const std::string& reply) {
  // Every answer begins with a "HTTP/1.1 " status line, so counting those counts answers; each
  // search resumes one character past the last match.
  int count = 0;
  for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos;
       at = reply.find("HTTP/1.1 ", at + 1))
    ++count;
  return count;
}

TEST_F(Serve, TheApiAddsListsStopsStartsAndRemovesARoom) {
  site().ScriptRoom("sv1", demo::RoomScript{});
  auto serve = Start();
  ASSERT_NE(port_, 0) << Log();
  httplib::Client client = Client();

  // The event stream, from the start, on a thread of its own.
  std::string events;
  // events is appended on the stream thread and read on the test thread, hence the mutex.
  std::mutex eventsMutex;
  httplib::Client streamClient("127.0.0.1", port_);
  // The event stream may stay quiet a long while, so it reads with a longer timeout than Client's
  // 10 s.
  streamClient.set_read_timeout(seconds(60));
  std::thread stream([&] {
    streamClient.Get("/api/events", [&](const char* data, std::size_t length) {
      const std::lock_guard lock(eventsMutex);
      events.append(data, length);
      // Returning false ends the GET once the room is seen recording, so the join below does not
      // wait on an open stream.
      return events.find("\"state\":\"recording\"") == std::string::npos;
    });
  });

  EXPECT_EQ(client.Get("/api/rooms")->body, "{\"rooms\":[],\"problem\":\"\"}");
  // The first add answers 201 with the room's JSON, quality as sent; a second add of the same room
  // answers 200.
  auto added = client.Post("/api/rooms", "{\"room\": \"sv1\", \"quality\": \"超清\"}", kJson);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->status, 201);
  EXPECT_NE(added->body.find("\"room\":\"sv1\",\"quality\":\"超清\""), std::string::npos);
  // Added again: it was there already.
  EXPECT_EQ(client.Post("/api/rooms", "{\"room\": \"sv1\"}", kJson)->status, 200);
  // The same list the window and the console read.
  EXPECT_NE(support::ReadWholeFile(ListFile()).find("\"sv1\""), std::string::npos);

  // The room records once the local site's scripted room goes live and the 500 ms watch notices
  // it.
  const std::string recording = WaitFor("/api/rooms", "\"state\":\"recording\"");
  EXPECT_NE(recording.find("\"stateText\":\"录制中"), std::string::npos) << recording;
  stream.join();
  {
    const std::lock_guard lock(eventsMutex);
    // rfind at 0 checks that the stream opens with the full "rooms" snapshot before any single
    // room's event.
    EXPECT_EQ(events.rfind("event: rooms\n", 0), 0u) << events;
    EXPECT_NE(events.find("event: room\ndata: {\"room\":\"sv1\""), std::string::npos) << events;
  }

  // A finished part is listed and downloads whole.
  const std::string files = WaitFor("/api/rooms/sv1/files", "\"url\":");
  // With 3 s segments a part finishes while the room records; its url is cut out of the file
  // list's JSON.
  const std::string url = TextBetween(files, "\"url\":\"", "\"");
  ASSERT_TRUE(url.starts_with("/files/")) << files;
  auto file = client.Get(url.c_str());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->get_header_value("Content-Type"), "video/x-flv");
  EXPECT_NE(file->get_header_value("Content-Disposition").find("attachment"), std::string::npos);
  const fs::path downloaded = dir_ / "downloaded.flv";
  std::ofstream(downloaded, std::ios::binary) << file->body;
  // A download taken up again gets the rest; a range past the end gets nothing.
  auto rest = client.Get(url.c_str(), {{"Range", "bytes=100-"}});
  // The range from byte 100 must answer 206 with exactly the whole file's bytes from 100 on.
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->body, file->body.substr(100));
  const std::string past = "bytes=" + std::to_string(file->body.size()) + "-";
  // A start equal to the file's size lies past the end and gets 416; so does an end far beyond the
  // file, shown by the eleven-digit end below.
  EXPECT_EQ(client.Get(url.c_str(), {{"Range", past}})->status, 416);
  EXPECT_EQ(client.Get(url.c_str(), {{"Range", "bytes=0-99999999999"}})->status, 416);
  // The downloaded copy must probe as an FLV file, so the plain GET carried a whole, readable
  // part.
  const support::Probe probe = support::ProbeFile(downloaded);
  EXPECT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");

  auto stopped = client.Post("/api/rooms/sv1/stop", "", kJson);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->status, 200);
  // The stopped state shows its own state text; last is the fileName of the stopped room, the part
  // the stop closed.
  const std::string stoppedRooms = WaitFor("/api/rooms", "\"state\":\"stopped\"");
  EXPECT_NE(stoppedRooms.find("已停止"), std::string::npos);
  // The part the stop finished is listed too.
  const std::string last = TextBetween(stoppedRooms, "\"fileName\":\"", "\"");
  ASSERT_FALSE(last.empty()) << stoppedRooms;
  EXPECT_NE(client.Get("/api/rooms/sv1/files")->body.find("\"name\":\"" + last + "\""),
            std::string::npos)
      << last;
  auto started = client.Post("/api/rooms/sv1/start", "", kJson);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->status, 200);
  // After start the room records again.
  EXPECT_NE(WaitFor("/api/rooms", "\"state\":\"recording\"").find("sv1"), std::string::npos);

  // Removing answers 204, empties the list the API shows and takes the room out of watch.json; a
  // second removal and a stop of the removed room then both answer 404.
  auto removed = client.Delete("/api/rooms/sv1");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->status, 204);
  EXPECT_EQ(client.Get("/api/rooms")->body, "{\"rooms\":[],\"problem\":\"\"}");
  EXPECT_EQ(support::ReadWholeFile(ListFile()).find("\"sv1\""), std::string::npos);
  EXPECT_EQ(client.Delete("/api/rooms/sv1")->status, 404);
  EXPECT_EQ(client.Post("/api/rooms/sv1/stop", "", kJson)->status, 404);

  // Stop ends serve as SIGTERM does, and a clean end returns 0; afterwards every entry in rec must
  // have the .flv extension.
  EXPECT_EQ(serve->Stop(), 0) << Log();
  // Every part finished under its name.
  for (const auto& entry : fs::directory_iterator(dir_ / "rec"))
    EXPECT_EQ(entry.path().extension(), ".flv") << entry.path();
}

TEST_F(Serve, ARoomAnotherProgramAddsToTheListIsShown) {
  auto serve = Start();
  ASSERT_NE(port_, 0) << Log();
  std::ostringstream out, err;
  // This RunCli call takes no CliContext and writes the same watch list under the fixture's config
  // home; the running serve must show the room within 30 s.
  ASSERT_EQ(RunCli({"watch", "--add", "other1"}, out, err), 0) << err.str();
  EXPECT_NE(WaitFor("/api/rooms", "\"room\":\"other1\"").find("other1"), std::string::npos);
}

TEST_F(Serve, RequestsThatMayNotChangeAnythingDoNot) {
  site().ScriptRoom("sv2", demo::RoomScript{});
  auto serve = Start();
  ASSERT_NE(port_, 0) << Log();
  httplib::Client client = Client();
  struct Case {
    const char* what;
    std::string body;
    httplib::Headers headers;
    int status;
  };
  // Each case is one POST that must be refused with its status; the Host case reaches this
  // machine's port under a name of another site.
  const Case cases[] = {
      {"another site's page", "{\"room\":\"sv2\"}", {{"Origin", "http://evil.example"}}, 403},
      {"a page elsewhere by a name of its own",
       "{\"room\":\"sv2\"}",
       {{"Host", "evil.example:" + std::to_string(port_)}},
       403},
      {"no JSON", "room=sv2", {}, 400},
      {"no room", "{\"quality\":\"超清\"}", {}, 400},
      {"a room of a path", "{\"room\":\"../x\"}", {}, 400},
      {"a room that is no string", "{\"room\":[1]}", {}, 400},
      {"a quality with a control character",
       "{\"room\":\"sv2\",\"quality\":\"a\\u0001\"}",
       {},
       400},
      {"too large a body",
       "{\"room\":\"sv2\",\"x\":\"" + std::string(20'000, 'x') + "\"}",
       {},
       413},
  };
  // None of these refusals may add a room or write the list, as the checks after the loop show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto response = client.Post("/api/rooms", c.headers, c.body, kJson);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status) << response->body;
  }
  // Nothing was added and watch.json was never created; a room sent as a JSON number is then
  // accepted with 201.
  EXPECT_EQ(client.Get("/api/rooms")->body, "{\"rooms\":[],\"problem\":\"\"}");
  EXPECT_FALSE(fs::exists(ListFile()));
  // A room number sent as a number is a room.
  EXPECT_EQ(client.Post("/api/rooms", "{\"room\":100100}", kJson)->status, 201);

  // Only files the service finished download: nothing of a path reaches the file system.
  std::ofstream(dir_ / "secret.txt") << "secret";
  // The paths try percent-encoded and plain ../ climbs, id 0, a twenty-digit id beyond any 64-bit
  // integer, and the absolute path of secret.txt; each must answer 404.
  for (const std::string& path : std::vector<std::string>{
           "/files/1/..%2F..%2Fsecret.txt", "/files/1/../secret.txt", "/files/0/secret.txt",
           "/files/99999999999999999999/x.flv", "/files/1/" + (dir_ / "secret.txt").string()}) {
    SCOPED_TRACE(path);
    auto response = client.Get(path.c_str());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->body.find("secret\""), std::string::npos);
  }
  // The page sets its content security policy.
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The page's Content-Security-Policy has 'none' as its default source, and the page loads its
  // script from /app.js.
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
  EXPECT_NE(page->body.find("<script src=\"/app.js\""), std::string::npos);
}

// A request's body comes only with a length the server bounds; a refused request's body is
// never taken for another request; a POST that needs no body is answered without one.
TEST_F(Serve, RequestsAreFramedSoThatNothingUnboundedOrUnreadIsTaken) {
  auto serve = Start();
  ASSERT_NE(port_, 0) << Log();
  // The requests are written raw, since httplib frames its own requests and would not send these.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  // A chunked body and a body without Content-Length get 411, a gzip body 415, a stop of an
  // unknown room 404 without waiting for a body, an X-Forwarded-For header 403 and a Range of
  // three parts 416.
  const Case cases[] = {
      {"a chunked body",
       "POST /api/rooms HTTP/1.1\r\n" + host +
           "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "411"},
      {"a body of no length", "POST /api/rooms HTTP/1.1\r\n" + host + "\r\n{\"room\":\"1\"}",
       "411"},
      {"a compressed body",
       "POST /api/rooms HTTP/1.1\r\n" + host +
           "Content-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
       "415"},
      {"a stop without a body", "POST /api/rooms/none/stop HTTP/1.1\r\n" + host + "\r\n", "404"},
      {"a proxy's request",
       "GET /api/rooms HTTP/1.1\r\n" + host + "X-Forwarded-For: 203.0.113.9\r\n\r\n", "403"},
      {"many ranges", "GET /app.css HTTP/1.1\r\n" + host + "Range: bytes=0-,0-,0-\r\n\r\n", "416"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = std::chrono::steady_clock::now();
    const std::string reply = RawExchange(port_, c.request);
    // Each reply must start with the expected status, hold no second answer and arrive within 3 s,
    // under RawExchange's 5 s read timeout, so the server closed the connection rather than
    // waiting for more.
    EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << reply;
    EXPECT_EQ(Answers(reply), 1) << reply;
    EXPECT_LT(std::chrono::steady_clock::now() - before, seconds(3)) << "answered at once";
  }
  // A refused request whose body is a request of its own: one answer, the connection closed.
  const std::string smuggled = "GET /login HTTP/1.1\r\n" + host + "\r\n";
  // The Content-Length covers the GET exactly, so a server that read it as a request of its own
  // would send a second status line.
  const std::string reply =
      RawExchange(port_, "POST /api/rooms HTTP/1.1\r\n" + host +
                             "Origin: http://evil.example\r\nContent-Length: " +
                             std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled);
  EXPECT_EQ(reply.rfind("HTTP/1.1 403", 0), 0u) << reply;
  EXPECT_EQ(Answers(reply), 1) << reply;
}

TEST_F(Serve, AStopAskedForBeforeThePageIsUpEndsIt) {
  // Run without RunningServe so the stop can be asked for before any port line appears.
  std::vector<std::string> args = {"--site", site().Origin(), "--ca-file",  site().CaFile(),
                                   "serve",  "--listen",      "127.0.0.1:0"};
  CliContext context;
  // The callback calls stop at once, as soon as RunCli hands it over.
  context.whenStopRequested = [](std::function<void()> stop) { stop(); };
  auto ran = std::async(std::launch::async, [&] {
    std::ostringstream out, err;
    return RunCli(args, context, out, err);
  });
  // std::async lets the test give RunCli at most 30 s to end after that early stop.
  ASSERT_EQ(ran.wait_for(seconds(30)), std::future_status::ready) << "serve did not end";
  EXPECT_EQ(ran.get(), 0);
}

TEST_F(Serve, ASecondServeOnTheSamePortIsRefused) {
  auto serve = Start();
  ASSERT_NE(port_, 0) << Log();
  std::ostringstream out, err;
  // Status 2 and a message asking whether the port is taken, when the running serve already holds
  // the address.
  EXPECT_EQ(RunCli({"--site", site().Origin(), "--ca-file", site().CaFile(), "serve", "--listen",
                    "127.0.0.1:" + std::to_string(port_)},
                   out, err),
            2);
  EXPECT_NE(err.str().find("is the port taken?"), std::string::npos) << err.str();
}

TEST_F(Serve, AnyOtherAddressThanThisMachinesNeedsAPassword) {
  std::ostringstream out, err;
  // Listening on every address without a password is refused with status 2 and a message naming
  // --password-file; a password file that does not exist is refused with status 2 too.
  const int status = RunCli({"serve", "--listen", "0.0.0.0:0"}, out, err);
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.str().find("--password-file"), std::string::npos) << err.str();
  std::ostringstream out2, err2;
  EXPECT_EQ(RunCli({"serve", "--password-file", (dir_ / "none").string()}, out2, err2), 2);
  EXPECT_NE(err2.str().find("cannot be read"), std::string::npos) << err2.str();
}

TEST_F(Serve, WithAPasswordEveryRequestShowsIt) {
  // The file ends in a newline, yet the bearer "open sesame" is accepted below, so the password is
  // the file's text without it.
  std::ofstream(dir_ / "password") << "open sesame\n";
  auto serve = Start({"--password-file", (dir_ / "password").string()});
  ASSERT_NE(port_, 0) << Log();
  httplib::Client client = Client();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port_);

  // Without a password the API, the event stream and the files answer 401, while the page sends
  // the browser to /login.
  EXPECT_EQ(client.Get("/api/rooms")->status, 401);
  EXPECT_EQ(client.Get("/api/events")->status, 401);
  EXPECT_EQ(client.Get("/files/1/a.flv")->status, 401);
  auto page = client.Get("/");
  EXPECT_EQ(page->status, 303);
  EXPECT_EQ(page->get_header_value("Location"), "/login");
  // A token one letter short is a wrong password.
  EXPECT_EQ(client.Get("/api/rooms", {{"Authorization", "Bearer open sesam"}})->status, 401);
  // A password in the address would stay in logs: refused.
  EXPECT_EQ(
      client.Post("/login?password=open+sesame", "", "application/x-www-form-urlencoded")->status,
      400);
  // The right password as a bearer token reaches the API.
  EXPECT_EQ(client.Get("/api/rooms", {{"Authorization", "Bearer open sesame"}})->status, 200);

  // The login form gives a session in a cookie the page's own requests carry.
  auto login = client.Post("/login", {{"Origin", origin}}, "password=open+sesame",
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 303);
  // A login with this page's Origin answers 303 and sets a HttpOnly, SameSite=Strict session
  // cookie.
  const std::string cookie = login->get_header_value("Set-Cookie");
  ASSERT_EQ(cookie.rfind("quillane_session=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  // The cookie sent back is the name=value pair before the first ';', without the attributes.
  const std::string session = cookie.substr(0, cookie.find(';'));
  EXPECT_EQ(client.Get("/", {{"Cookie", session}})->status, 200);
  // With the cookie, a change from another site's page is refused; from the page it is made.
  EXPECT_EQ(client
                .Post("/api/rooms", {{"Cookie", session}, {"Origin", "http://evil.example"}},
                      "{\"room\":\"pw1\"}", kJson)
                ->status,
            403);
  EXPECT_EQ(client
                .Post("/api/rooms", {{"Cookie", session}, {"Origin", origin}}, "{\"room\":\"pw1\"}",
                      kJson)
                ->status,
            201);

  // A thousand wrong passwords: after the first few none is heard, the right one neither, and
  // the session made before goes on.
  int wrong = 0;
  // wrong counts 401 answers, tooMany counts 429.
  int tooMany = 0;
  for (int i = 0; i < 1000; ++i) {
    auto response = client.Post("/login", "password=guess" + std::to_string(i),
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(response);
    if (response->status == 401) ++wrong;
    if (response->status == 429) ++tooMany;
  }
  // At most 30 of the thousand guesses are checked at all; all others get 429.
  EXPECT_LE(wrong, 30);
  EXPECT_EQ(wrong + tooMany, 1000);
  auto right = client.Get("/api/rooms", {{"Authorization", "Bearer open sesame"}});
  // While guesses are refused, even the right bearer token gets 429 with a Retry-After header, but
  // the session from before the guesses still reaches the API.
  EXPECT_EQ(right->status, 429);
  EXPECT_FALSE(right->get_header_value("Retry-After").empty());
  EXPECT_EQ(client.Get("/api/rooms", {{"Cookie", session}})->status, 200);
}

TEST_F(Serve, ANewPasswordIsPrintedOnceAndKeptForTheNextRun) {
  {
    // Leaving this scope stops the first serve through its destructor before its log is read.
    auto serve = Start({"--new-password"});
    ASSERT_NE(port_, 0) << Log();
  }
  const std::string log = Log();
  // The log line reads as "password (shown this once, kept in PATH): PASSWORD"; the path is cut
  // out first, then the password after it.
  const fs::path kept = TextBetween(log, "password (shown this once, kept in ", "): ");
  const std::string password = TextBetween(log, kept.string() + "): ", "\n");
  // 32 lowercase hex characters, the form RandomToken(16) gives.
  ASSERT_EQ(password.size(), 32u) << log;
  EXPECT_EQ(password.find_first_not_of("0123456789abcdef"), std::string::npos) << password;
  EXPECT_EQ(support::ReadWholeFile(kept), password + "\n");
  // The kept file has no permission bits for group or others.
  EXPECT_EQ(fs::status(kept).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  // Listening on every address later takes the password kept.
  auto serve = Start({"--listen", "0.0.0.0:0"});
  ASSERT_NE(port_, 0) << Log();
  EXPECT_EQ(Log().find(password), std::string::npos) << "printed once only";
  httplib::Client client = Client();
  EXPECT_EQ(client.Get("/api/rooms")->status, 401);
  EXPECT_EQ(client.Get("/api/rooms", {{"Authorization", "Bearer " + password}})->status, 200);
}

}  // namespace
}  // namespace quillane
