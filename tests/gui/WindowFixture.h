#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/Events.h"
#include "gui/MainWindow.h"
#include "gui/WindowSession.h"

namespace quillane::test {

inline QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Runs the event loop until the session's network work has ended and its result is shown (or
// ten seconds have passed: false then). A test that clicks something that reaches the network
// waits here before it looks at the window.
inline bool WaitUntilIdle(const WindowSession& session) {
  return QTest::qWaitFor([&session] { return !session.Busy(); }, 10'000);
}

// A shown MainWindow whose events are recorded instead of run.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>();
    window_->SetEventHandler([this](WindowEvent event) { events_.push_back(event); });
    window_->show();
  }

  // The control with this (Chinese) object name; fails the test when there is none.
  template <typename Widget = QWidget>
  Widget* Control(const char* name) {
    auto* widget = window_->findChild<Widget*>(U(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  std::unique_ptr<MainWindow> window_;
  std::vector<WindowEvent> events_;
};

}  // namespace quillane::test
