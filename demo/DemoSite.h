#pragma once

// The local site: a real HTTPS server on 127.0.0.1 (and a plain HTTP twin for the redirect and
// proxy cases) that serves the pages of SiteContent, the streams their rooms list (LiveStream),
// rooms that follow a script (ScriptRoom) and the engine-test routes, and records every request
// byte for byte as it arrived. It makes its own certificate authority when it starts and presents a
// certificate that authority issued.

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CertificateAuthority.h"
#include "DemoTypes.h"
#include "RoomScript.h"
#include "ScriptedRooms.h"

namespace quillane::demo {

class DemoSite {
 public:
  // Starts serving at once; port 0 picks a free port. The plain twin always takes a free port.
  // Throws std::runtime_error when a port cannot be bound or TLS cannot be set up.
  explicit DemoSite(std::uint16_t port = 0);
  ~DemoSite();
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Origin() const;                     // "https://127.0.0.1:PORT"
  std::string CaFile() const { return caFile_; }  // PEM of the site's authority, the CA to trust
  std::string CaPem() const { return caPem_; }

  // From now on a new TLS connection is shown a certificate for `hostName` alone (an IPv4 address
  // or a DNS name), issued by the same authority as the site's own: a client that checks host
  // names must refuse it wherever it is not that host. Throws std::runtime_error on failure.
  void PresentCertificateFor(const std::string& hostName);
  // Back to the site's own certificate, for 127.0.0.1 and localhost.
  void PresentOwnCertificate();

  std::uint16_t PlainPort() const { return plainPort_; }
  std::string PlainOrigin() const;  // "http://127.0.0.1:PORT"

  // Every request received since the start or the last ClearRequests, in arrival order.
  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();

  // Adds or replaces the handler for a path (the target without query or fragment); an empty
  // method serves every method the path has no handler of its own for.
  void Route(const std::string& method, const std::string& path, DemoHandler handler);
  // Back to the site's own routes only.
  void ResetRoutes();

  // Gives room `number` a script (see RoomScript), its clock starting now: its page and stream
  // follow it from now on, and the front page lists it. A known room ("100100") keeps its
  // page's texts; any other text of letters and digits becomes a room of its own. Streams already
  // open keep the script they began with. Throws std::invalid_argument for a room text that is
  // not 1 to 32 letters and digits, or a script that contradicts itself (ScriptProblem).
  void ScriptRoom(const std::string& number, RoomScript script);
  // Back to the site's own scripted rooms only (HandTrialRooms), their clocks starting again.
  void ResetRoomScripts();
  // The stream time a scripted room's connections have handed out so far, each counted from its
  // first frame to its last; 0 for a room without a script.
  std::chrono::milliseconds StreamTimeSent(const std::string& number) const;

  // Stops accepting, ends every connection and waits for their threads. Idempotent.
  void Stop();

 private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
    int fd = -1;
    std::uint64_t number = 0;  // RecordedRequest::connection
  };

  void AcceptLoop();
  void Serve(Connection& connection, bool secure);
  DemoResponse Dispatch(const DemoRequest& request);
  void InstallOwnRoutes();
  void ReapFinished();

  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  ScriptedRooms scriptedRooms_{started_};
  std::uint16_t port_ = 0;
  std::uint16_t plainPort_ = 0;
  int listenFd_ = -1;
  int plainListenFd_ = -1;
  std::string directory_;
  std::string caFile_;
  std::string caPem_;
  std::unique_ptr<CertificateAuthority> authority_;
  SSL_CTX* tls_ = nullptr;                    // the site's own certificate
  std::atomic<SSL_CTX*> presented_{nullptr};  // what a new TLS connection is shown
  std::mutex otherTlsMutex_;
  std::vector<SSL_CTX*> otherTls_;  // every other certificate presented; freed with the site
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;

  std::mutex connectionsMutex_;
  std::list<Connection> connections_;
  std::uint64_t connectionsAccepted_ = 0;

  mutable std::mutex recordMutex_;
  std::vector<RecordedRequest> requests_;

  std::mutex routesMutex_;
  std::map<std::pair<std::string, std::string>, DemoHandler> routes_;
};

}  // namespace quillane::demo
