#pragma once

// Who may use the web page when it has a password: a browser with a session (a cookie given at
// login), a program with the password as a bearer token. Wrong passwords are bounded: a burst
// of kFailureBurst, then one more every kFailureRefill; beyond that every password is refused
// unheard ("too many") until the allowance is back, so that guessing takes years and a session
// already made goes on working. Called from the server's threads.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillane {

inline constexpr int kFailureBurst = 10;
inline constexpr std::chrono::seconds kFailureRefill{3};
inline constexpr std::size_t kMostSessions = 100;  // the oldest is ended first
inline constexpr std::string_view kSessionCookie = "quillane_session";

class WebAccess {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Verdict { Accepted, Wrong, TooMany };
  struct Login {
    Verdict verdict = Verdict::Wrong;
    std::string session;                 // Accepted: the new session's token
    std::chrono::seconds retryAfter{0};  // TooMany: when a password is heard again
  };

  // nullopt: the page needs no password.
  explicit WebAccess(std::optional<std::string> password);

  bool Required() const { return password_.has_value(); }

  // A password given at the login form: a new session when it is right.
  Login LogIn(std::string_view password, Clock::time_point now);
  // A password given as a bearer token, on any request.
  Login CheckPassword(std::string_view password, Clock::time_point now);
  // Whether a session token is one this page gave and did not end.
  bool SessionValid(std::string_view session) const;
  void EndSession(std::string_view session);

 private:
  Login Check(std::string_view password, Clock::time_point now, bool makeSession);

  const std::optional<std::string> password_;
  mutable std::mutex mutex_;
  std::deque<std::string> sessions_;  // the oldest first
  double allowance_ = kFailureBurst;  // wrong passwords that may come now
  Clock::time_point counted_{};       // when the allowance was last brought up to date
};

// The session token in a Cookie header; empty when there is none.
std::string SessionFromCookies(std::string_view cookies);
// The token in "Authorization: Bearer TOKEN"; nullopt when the header is no bearer token.
std::optional<std::string> BearerToken(std::string_view authorization);
// A new secret of `bytes` random bytes, as lower-case hex; empty when the system gave none.
std::string RandomToken(std::size_t bytes);

}  // namespace quillane
