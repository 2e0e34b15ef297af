#pragma once

// A real forward proxy for tests: tinyproxy started on a free port of 127.0.0.1 with a
// configuration of our own, logging every connection so that a test can tell what went
// through it. It counts as up once the proxy's own process holds the listening socket; a proxy
// that lost its port to another program is started again on another. Stopped when the object
// goes.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace quillane::support {

class TinyProxy {
 public:
  // Throws std::runtime_error when tinyproxy is missing or does not come up. With a user name,
  // the proxy serves only requests that carry these Basic credentials.
  explicit TinyProxy(const std::string& basicAuthUser = {},
                     const std::string& basicAuthPassword = {});
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Address() const;  // "127.0.0.1:PORT", the engine's proxy form

  // The proxy's log so far (one line per event; "CONNECT host:port" and "GET http://..." lines
  // name what went through it).
  std::string Log() const;

 private:
  // Writes the configuration for port_ and starts the proxy; throws when it cannot start.
  void Spawn(const std::string& basicAuthUser, const std::string& basicAuthPassword);
  void Shutdown();

  std::string directory_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace quillane::support
