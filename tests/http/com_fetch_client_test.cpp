// The reusable client of the second request engine: what it keeps from one exchange to the next
// (cookies, the connection), and what it never shares (the process's cookie store, other clients).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class ComFetchClient : public LocalSiteTest {
 protected:
  // A null client makes a one-off exchange; `cookies`, when given, are extra cookies for this
  // request only.
  ComResult Fetch(const std::string& path, ComClient* client,
                  std::optional<Text> cookies = std::nullopt) {
    ComRequest request;
    request.url = At(path);
    request.requestObject = client;
    request.cookies = std::move(cookies);
    return ComFetch(request);
  }
};

TEST_F(ComFetchClient, WithoutAClientNothingCarriesOver) {
  // /engine/cookie sets the cookie named in the query, and /engine/cookie-lines answers with the
  // Cookie lines it received, so an empty body means no cookie was sent.
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=42", nullptr).completed);
  const ComResult second = Fetch("/engine/cookie-lines", nullptr);
  ASSERT_TRUE(second.completed);
  EXPECT_EQ(second.body, "");
}

TEST_F(ComFetchClient, KeptClientSendsItsCookiesBack) {
  ComClient client;
  ASSERT_TRUE(client.Valid());
  const ComResult first = Fetch("/engine/cookie?name=sid&value=42", &client);
  ASSERT_TRUE(first.completed);
  // responseCookies holds the name=value pairs that this response set.
  EXPECT_EQ(first.responseCookies, "sid=42");
  const ComResult second = Fetch("/engine/cookie-lines", &client);
  ASSERT_TRUE(second.completed);
  EXPECT_EQ(second.body, "Cookie: sid=42\n");
  EXPECT_EQ(second.responseCookies, "") << "only the cookies this response set";

  // A newer value replaces the kept one.
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=43", &client).completed);
  EXPECT_EQ(Fetch("/engine/cookie-lines", &client).body, "Cookie: sid=43\n");
}

TEST_F(ComFetchClient, SuppliedCookiesJoinTheKeptOnesInOneLine) {
  ComClient client;
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=42", &client).completed);
  const ComResult result = Fetch("/engine/cookie-lines", &client, "a=1");
  ASSERT_TRUE(result.completed);
  // The kept cookie comes first and the supplied one follows in the same header, joined by "; ".
  EXPECT_EQ(result.body, "Cookie: sid=42; a=1\n");
  // result.cookies reports only what the request supplied, not the cookies the client kept.
  EXPECT_EQ(result.cookies, "a=1");
}

TEST_F(ComFetchClient, ClientsAndTheProcessStoreAreApart) {
  ComClient one;
  ComClient two;
  ASSERT_TRUE(Fetch("/engine/cookie?name=one&value=1", &one).completed);
  EXPECT_EQ(Fetch("/engine/cookie-lines", &two).body, "") << "another client";
  // InetFetch goes through the process's store, which must not see a client's cookies.
  EXPECT_EQ(InetFetch(At("/engine/cookie-lines")).body, "") << "the process's store";

  // The reverse direction: a cookie set through the process's store reaches neither a kept client
  // nor a one-off exchange.
  ASSERT_TRUE(InetFetch(At("/engine/cookie?name=inet&value=1")).completed);
  EXPECT_EQ(Fetch("/engine/cookie-lines", &one).body, "Cookie: one=1\n");
  EXPECT_EQ(Fetch("/engine/cookie-lines", nullptr).body, "");
}

TEST_F(ComFetchClient, MovedClientKeepsItsCookies) {
  ComClient client;
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=7", &client).completed);
  ComClient moved = std::move(client);
  // The moved-from client is no longer Valid; the cookies travel with the new object.
  EXPECT_FALSE(client.Valid());
  EXPECT_EQ(Fetch("/engine/cookie-lines", &moved).body, "Cookie: sid=7\n");
}

// A plain HTTP server that answers every request on a connection with a short page and keeps the
// connection open, counting the connections it accepts: it shows whether an exchange reused the
// connection of an earlier one.
class CountingServer {
 public:
  // The port is left 0, so bind picks a free port; getsockname then reads back the one it chose.
  CountingServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("counting server: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // stopping_ is set before shutdown, so when the blocked accept4 fails Serve returns instead of
  // trying again; the listening socket is closed only after join, so the thread never uses a
  // closed descriptor.
  ~CountingServer() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    thread_.join();
    ::close(listenFd_);
  }
  CountingServer(const CountingServer&) = delete;
  CountingServer& operator=(const CountingServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int Accepted() const { return accepted_; }

 private:
  // One connection at a time: the tests make their exchanges one after the other.
  void Serve() {
    while (!stopping_) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      // Any accept failure, including the one shutdown causes, ends the thread.
      if (fd < 0) return;
      ++accepted_;
      std::string received;
      char buffer[4096];
      for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // Gives the next connection its turn when the client keeps this one idle.
        if (::poll(&ready, 1, 200) <= 0) break;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
        // Each complete header block, ended by a blank line, gets one answer and is erased, so two
        // requests arriving in one read get two answers.
        for (std::size_t end; (end = received.find("\r\n\r\n")) != std::string::npos;) {
          received.erase(0, end + 4);
          // Content-Length lets the client find the end of the body without the connection
          // closing, which is what allows it to be reused.
          const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
          if (::write(fd, answer.data(), answer.size()) < 0) break;
        }
      }
      ::close(fd);
    }
  }

  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  // Atomic because the test thread reads it through Accepted while Serve increments it.
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

TEST(ComFetchConnection, KeptClientReusesItsConnection) {
  CountingServer server;
  auto fetch = [&](ComClient* client) {
    ComRequest request;
    request.url = server.Url();
    request.requestObject = client;
    return ComFetch(request);
  };
  ComClient client;
  ASSERT_EQ(fetch(&client).body, "ok");
  ASSERT_EQ(fetch(&client).body, "ok");
  // Two exchanges on one kept client opened one connection between them.
  EXPECT_EQ(server.Accepted(), 1);
  ASSERT_EQ(fetch(nullptr).body, "ok");
  // A one-off exchange does not take the kept client's connection, so it opens a second one.
  EXPECT_EQ(server.Accepted(), 2);
}

}  // namespace
}  // namespace quillane
