/*
 * Keeps the process's CA file path in one static behind a mutex; each read returns a copy taken
 * under the lock.
 */
#include "http/TlsTrust.h"

#include <mutex>

namespace quillane {
namespace {

std::mutex& TrustMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& TrustPath() {
  static std::string path;
  return path;
}

}  // namespace

void SetTrustedCaFile(const std::string& pemPath) {
  const std::lock_guard lock(TrustMutex());
  TrustPath() = pemPath;
}

std::string TrustedCaFile() {
  const std::lock_guard lock(TrustMutex());
  return TrustPath();
}

}  // namespace quillane
