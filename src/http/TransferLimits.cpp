/*
 * Holds the process-wide limits in one static behind a mutex; readers get a copy, and a set
 * replaces the whole struct at once.
 */
#include "http/TransferLimits.h"

#include <mutex>

namespace quillane {
namespace {

std::mutex& LimitsMutex() {
  static std::mutex mutex;
  return mutex;
}

TransferLimits& Limits() {
  static TransferLimits limits;
  return limits;
}

}  // namespace

TransferLimits CurrentTransferLimits() {
  const std::lock_guard lock(LimitsMutex());
  return Limits();
}

void SetTransferLimits(const TransferLimits& limits) {
  const std::lock_guard lock(LimitsMutex());
  Limits() = limits;
}

}  // namespace quillane
