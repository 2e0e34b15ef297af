#pragma once

// The service's executor for the window: a call posted from any thread runs on the thread of
// `context`, through its event loop; calls still queued when `context` is destroyed are dropped.

#include <QMetaObject>
#include <QObject>

#include "service/Executor.h"

namespace quillane {

inline Executor PostTo(QObject* context) {
  return [context](std::function<void()> call) {
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
  };
}

}  // namespace quillane
