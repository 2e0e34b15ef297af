/*
 * Runs the local site. The constructor makes a certificate authority and a TLS context from it,
 * writes the authority's PEM into a fresh temporary directory, binds a TLS and a plain listener on
 * loopback, and starts one accept thread. AcceptLoop polls both listeners and gives each accepted
 * socket its own thread running Serve. Serve reads requests, records them and answers through
 * Dispatch until the client closes or the site stops. Dispatch tries registered routes first, then
 * live streams, the front page, scripted rooms and the fixed pages. The destructor runs Stop
 * before it frees the TLS contexts.
 */
#include "DemoSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Channel.h"
#include "DirectoryPages.h"
#include "EngineRoutes.h"
#include "LiveStream.h"
#include "RequestReader.h"
#include "ResponseWriter.h"
#include "SiteContent.h"

namespace quillane::demo {
namespace {

int Listen(std::uint16_t port, std::uint16_t& bound) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("demo site: socket");
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("demo site: cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  // Reads the address back because with `port` 0 the kernel picked the port.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  bound = ntohs(address.sin_port);
  return fd;
}

// Builds a server context from PEM text held in memory. Certificate, key and BIOs are freed here
// on both paths, since installing them gives the context its own references. The minimum version
// is TLS 1.2.
SSL_CTX* MakeTlsContext(const CertificatePem& pem) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) throw std::runtime_error("demo site: TLS context");
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  BIO* certBio = BIO_new_mem_buf(pem.certificate.data(), static_cast<int>(pem.certificate.size()));
  BIO* keyBio = BIO_new_mem_buf(pem.privateKey.data(), static_cast<int>(pem.privateKey.size()));
  X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  // The checks are chained, so a failure at any step leaves `ok` false and skips the later steps.
  const bool ok = cert != nullptr && key != nullptr &&
                  SSL_CTX_use_certificate(context, cert) == 1 &&
                  SSL_CTX_use_PrivateKey(context, key) == 1;
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(certBio);
  BIO_free(keyBio);
  if (!ok) {
    SSL_CTX_free(context);
    throw std::runtime_error("demo site: TLS certificate");
  }
  return context;
}

// Answers go out in several writes (head, body, pieces): without TCP_NODELAY each would wait
// for the client's delayed acknowledgement.
void SetSocketOptions(int fd) {
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  // A read or write that stalls for 30 seconds fails, so a silent client cannot hold its
  // connection thread forever.
  timeval timeout{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace

DemoSite::DemoSite(std::uint16_t port) {
  // A client that goes away mid-body must end a write, not the process.
  std::signal(SIGPIPE, SIG_IGN);
  authority_ = std::make_unique<CertificateAuthority>();
  caPem_ = authority_->Pem();
  tls_ = MakeTlsContext(authority_->Issue({"127.0.0.1", "localhost"}));
  presented_ = tls_;
  // Uses TMPDIR when it is set and not empty, otherwise /tmp; mkdtemp replaces the XXXXXX in
  // place.
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillane-site-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    SSL_CTX_free(tls_);
    throw std::runtime_error("demo site: temporary directory");
  }
  directory_ = pattern;
  caFile_ = directory_ + "/ca.pem";
  std::ofstream(caFile_, std::ios::binary) << caPem_;
  // If the plain listener fails after the TLS one was bound, the TLS listener is closed here
  // before everything built so far is undone.
  try {
    listenFd_ = Listen(port, port_);
    plainListenFd_ = Listen(0, plainPort_);
  } catch (...) {
    if (listenFd_ >= 0) ::close(listenFd_);
    SSL_CTX_free(tls_);
    std::filesystem::remove_all(directory_);
    throw;
  }
  // Routes go in before the accept thread starts, so the first request already finds them.
  InstallOwnRoutes();
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

DemoSite::~DemoSite() {
  // Stop joins every connection thread first, so no channel still uses a context when the contexts
  // are freed below.
  Stop();
  SSL_CTX_free(tls_);
  for (SSL_CTX* context : otherTls_)
    SSL_CTX_free(context);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string DemoSite::Origin() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

std::string DemoSite::PlainOrigin() const {
  return "http://127.0.0.1:" + std::to_string(plainPort_);
}

// A context that was presented once stays alive with the site: a connection may still be making
// its TLS session from it.
void DemoSite::PresentCertificateFor(const std::string& hostName) {
  // The context is built outside the lock; only the list and the switch of `presented_` happen
  // under it.
  SSL_CTX* context = MakeTlsContext(authority_->Issue({hostName}));
  const std::lock_guard lock(otherTlsMutex_);
  otherTls_.push_back(context);
  presented_ = context;
}

void DemoSite::PresentOwnCertificate() {
  presented_ = tls_;
}

std::vector<RecordedRequest> DemoSite::Requests() const {
  const std::lock_guard lock(recordMutex_);
  return requests_;
}

void DemoSite::ClearRequests() {
  const std::lock_guard lock(recordMutex_);
  requests_.clear();
}

void DemoSite::Route(const std::string& method, const std::string& path, DemoHandler handler) {
  const std::lock_guard lock(routesMutex_);
  // Assigning through the map replaces any handler already registered for the same method and
  // path.
  routes_[{method, path}] = std::move(handler);
}

void DemoSite::ResetRoutes() {
  {
    const std::lock_guard lock(routesMutex_);
    routes_.clear();
  }
  // Handlers added through Route are dropped; only the engine and directory routes come back.
  InstallOwnRoutes();
}

void DemoSite::ScriptRoom(const std::string& number, RoomScript script) {
  scriptedRooms_.Set(number, std::move(script), std::chrono::steady_clock::now());
}

void DemoSite::ResetRoomScripts() {
  scriptedRooms_.Reset(std::chrono::steady_clock::now());
}

std::chrono::milliseconds DemoSite::StreamTimeSent(const std::string& number) const {
  const std::shared_ptr<ScriptedRoom> room = scriptedRooms_.Find(number);
  return std::chrono::milliseconds(room ? room->streamTimeSent->load() : 0);
}

void DemoSite::InstallOwnRoutes() {
  InstallEngineRoutes(*this);
  // The empty method makes /g and /cache.php answer every method.
  Route("", "/g", DirectoryResponse);
  Route("", "/cache.php", DirectoryResponse);
}

void DemoSite::Stop() {
  // exchange lets only the first call go on, which makes Stop idempotent.
  if (stopping_.exchange(true)) return;
  // The accept thread sees `stopping_` within one poll timeout and is joined before the listeners
  // close.
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  ::close(plainListenFd_);
  {
    const std::lock_guard lock(connectionsMutex_);
    for (Connection& connection : connections_) {
      // shutdown wakes a thread blocked on the socket while its channel still owns the descriptor;
      // an fd of -1 marks one that Serve has already given up.
      if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
    }
  }
  for (Connection& connection : connections_) {
    if (connection.thread.joinable()) connection.thread.join();
  }
  connections_.clear();
}

// Joins the threads whose Serve has finished and drops their entries, so finished connections do
// not pile up while the site runs.
void DemoSite::ReapFinished() {
  const std::lock_guard lock(connectionsMutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->done) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void DemoSite::AcceptLoop() {
  while (!stopping_) {
    pollfd entries[2] = {{listenFd_, POLLIN, 0}, {plainListenFd_, POLLIN, 0}};
    // The 100 ms timeout bounds how long a stop request waits; errors and timeouts just loop
    // again.
    if (::poll(entries, 2, 100) <= 0) continue;
    ReapFinished();
    for (const pollfd& entry : entries) {
      if ((entry.revents & POLLIN) == 0) continue;
      const int fd = ::accept4(entry.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      SetSocketOptions(fd);
      // Which listener the socket came from decides whether it speaks TLS.
      const bool secure = entry.fd == listenFd_;
      const std::lock_guard lock(connectionsMutex_);
      // std::list keeps element addresses fixed as others are added or erased, so the reference
      // the thread captures stays valid until its entry is removed after the join.
      Connection& connection = connections_.emplace_back();
      connection.number = ++connectionsAccepted_;
      connection.fd = fd;
      connection.thread = std::thread([this, &connection, secure] { Serve(connection, secure); });
    }
  }
}

void DemoSite::Serve(Connection& connection, bool secure) {
  {
    // The presented context is read once per connection; null makes the channel plain.
    Channel channel(connection.fd, secure ? presented_.load() : nullptr, stopping_);
    if (channel.Open()) {
      // `carry` lives across the requests of this connection and is handed to each ReadRequest.
      std::string carry;
      while (!stopping_) {
        ReadOutcome outcome = ReadRequest(channel, carry);
        if (outcome.kind == ReadOutcome::Kind::Closed) break;
        outcome.request.connection = connection.number;
        // Only requests with a head are recorded; a refused one with a head is recorded before its
        // refusal goes out.
        if (!outcome.request.head.empty()) {
          const std::lock_guard lock(recordMutex_);
          requests_.push_back(outcome.request);
        }
        if (outcome.kind == ReadOutcome::Kind::Refused) {
          DemoResponse refusal =
              HtmlResponse(outcome.refusalStatus, ErrorPage(outcome.refusalStatus));
          WriteResponse(channel, refusal, false, true);
          channel.Drain();
          break;
        }
        const DemoRequest& request = outcome.request;
        const DemoResponse response = Dispatch(request);
        // Only the exact value "close" ends the connection after the answer; HEAD writes no body;
        // a failed write ends the loop.
        const bool closeAfter = request.Header("Connection") == "close";
        if (!WriteResponse(channel, response, request.method == "HEAD", closeAfter)) break;
      }
    }
    const std::lock_guard lock(connectionsMutex_);
    // Cleared under connectionsMutex_ so Stop cannot shut down a descriptor number the channel has
    // closed and the system may have reused.
    connection.fd = -1;  // the channel closes it; Stop must no longer touch the number
  }
  // Set after the channel is gone, so ReapFinished joins only a thread that has nothing left but
  // to return.
  connection.done = true;
}

DemoResponse DemoSite::Dispatch(const DemoRequest& request) {
  const std::string path = request.Path();
  DemoHandler handler;
  {
    const std::lock_guard lock(routesMutex_);
    auto found = routes_.find({request.method, path});
    if (found == routes_.end()) found = routes_.find({"", path});
    // The handler is copied under the lock and called outside it, so a handler may call Route, and
    // a slow handler does not hold up other connections.
    if (found != routes_.end()) handler = found->second;
  }
  if (handler) return handler(request);
  const auto now = std::chrono::steady_clock::now();
  if (IsLiveStreamPath(path)) return LiveStreamResponse(request, scriptedRooms_, started_, now);
  if (path == "/") return HtmlResponse(200, HomePage(scriptedRooms_.ListedRooms(now)));
  // "/100100" looks up room "100100"; a bare "/" was answered above.
  const auto room =
      path.size() > 1 ? scriptedRooms_.Find(std::string_view(path).substr(1)) : nullptr;
  if (room) return HtmlResponse(200, RoomPage(scriptedRooms_.PageRoom(*room, now), Origin()));
  return PageForPath(path, Origin());
}

}  // namespace quillane::demo
