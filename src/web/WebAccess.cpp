/*
 * Checks the page's password against an allowance of wrong guesses and keeps the tokens of
 * sessions made at login. Every check and session lookup takes one mutex, since the server's
 * threads call in at once. LogIn and CheckPassword both go through Check. Check refills the
 * allowance for the time since its last call, refuses unheard while the allowance is under one,
 * and spends it only on a wrong password. Free functions take the session token from a Cookie
 * header and the token from a bearer Authorization header, and make random hex tokens.
 */
#include "web/WebAccess.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/RandomBytes.h"

namespace quillane {
namespace {

// Compares in a time that does not tell how much of the password was right.
bool SameSecret(std::string_view given, std::string_view secret) {
  // The loop runs over the given text's length and cycles through the secret, so where the bytes
  // differ does not change the time taken. Differing lengths alone make the result false.
  unsigned difference = given.size() == secret.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i]) ^
                  static_cast<unsigned char>(secret.empty() ? 0 : secret[i % secret.size()]);
  return difference == 0;
}

}  // namespace

WebAccess::WebAccess(std::optional<std::string> password) : password_(std::move(password)) {}

WebAccess::Login WebAccess::LogIn(std::string_view password, Clock::time_point now) {
  return Check(password, now, true);
}

WebAccess::Login WebAccess::CheckPassword(std::string_view password, Clock::time_point now) {
  return Check(password, now, false);
}

WebAccess::Login WebAccess::Check(std::string_view password, Clock::time_point now,
                                  bool makeSession) {
  // Without a password everything is accepted, with no session made and no lock taken.
  if (!password_) return {Verdict::Accepted, {}, {}};
  const std::lock_guard lock(mutex_);
  // On the first call there is nothing to refill, and the allowance starts full at kFailureBurst.
  if (counted_ != Clock::time_point{}) {
    const double refilled = std::chrono::duration<double>(now - counted_) /
                            std::chrono::duration<double>(kFailureRefill);
    // Six seconds since the last call add 6 / 3 = 2, capped at the burst. max(0) ignores a `now`
    // earlier than the last one counted.
    allowance_ = std::min<double>(kFailureBurst, allowance_ + std::max(0.0, refilled));
  }
  counted_ = now;
  if (allowance_ < 1) {
    // An allowance of 0.4 needs 0.6 of a refill: 0.6 * 3 = 1.8, rounded up to 2 seconds.
    const double wait = (1 - allowance_) * static_cast<double>(kFailureRefill.count());
    return {Verdict::TooMany, {}, std::chrono::seconds(static_cast<long long>(std::ceil(wait)))};
  }
  if (!SameSecret(password, *password_)) {
    // Only a wrong password spends the allowance: a right one and a refused one leave it alone.
    allowance_ -= 1;
    return {Verdict::Wrong, {}, {}};
  }
  Login login{Verdict::Accepted, {}, {}};
  if (makeSession) {
    login.session = RandomToken(32);
    // When the system gives no random bytes, the login is reported as wrong, and the allowance is
    // not spent.
    if (login.session.empty()) return {Verdict::Wrong, {}, {}};
    sessions_.push_back(login.session);
    if (sessions_.size() > kMostSessions) sessions_.pop_front();
  }
  return login;
}

bool WebAccess::SessionValid(std::string_view session) const {
  // An empty token is refused before the lock is taken.
  if (session.empty()) return false;
  const std::lock_guard lock(mutex_);
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [&](const std::string& kept) { return SameSecret(session, kept); });
}

void WebAccess::EndSession(std::string_view session) {
  const std::lock_guard lock(mutex_);
  // Only a token that matches exactly is removed, and an unknown one changes nothing.
  sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
}

std::string SessionFromCookies(std::string_view cookies) {
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    // The first pair with this name wins, and its value is taken as written: "a=1;
    // quillane_session=abc" gives "abc".
    while (pair.starts_with(' '))
      pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == kSessionCookie) {
      return std::string(pair.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    cookies.remove_prefix(end + 1);
  }
  return {};
}

std::optional<std::string> BearerToken(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer ";
  // A header no longer than "Bearer " has no token. OR-ing 0x20 makes the scheme's letters match
  // in any case, so "bearer x" gives "x".
  if (authorization.size() <= kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = authorization[i];
    if ((c | 0x20) != (kScheme[i] | 0x20)) return std::nullopt;
  }
  return std::string(authorization.substr(kScheme.size()));
}

std::string RandomToken(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!platform::FillRandom(random.data(), random.size())) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : random) {
    // Each byte becomes two lower-case hex digits, so 32 bytes give 64 characters.
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

}  // namespace quillane
