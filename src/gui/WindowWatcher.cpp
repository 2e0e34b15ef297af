/*
 * Links the window to a WatchController. The constructor builds the controller from a plan that
 * names recordings under the folder, then subscribes to the service so that its events are posted
 * through context_ to the window's thread. There Apply decides whether a change is announced.
 * Start reads the list, and after that a one-second timer runs Follow. Add, Stop and Remove act on
 * the controller and then announce the change.
 */
#include "gui/WindowWatcher.h"

#include "gui/QtExecutor.h"
#include "platform/Utf8Path.h"

namespace quillane {
namespace {

constexpr std::chrono::milliseconds kFollowEvery{1000};

WatchPlan WindowPlan(const std::filesystem::path& folder,
                     const std::optional<std::filesystem::path>& listPath) {
  WatchPlan plan;
  // Each room gets its own subfolder, and each file name holds the room, date and time.
  plan.nameTemplate = platform::PathToUtf8(folder / "{room}" / "{room}-{date}-{time}.flv");
  // Beside the saved list, as the console keeps them: one recording of a room on the machine.
  if (listPath) plan.roomLocks = listPath->parent_path() / "recording";
  return plan;
}

}  // namespace

WindowWatcher::WindowWatcher(RecordingService& service,
                             std::optional<std::filesystem::path> listPath,
                             const std::filesystem::path& folder)
    : controller_(service, WindowPlan(folder, listPath), listPath),
      subscription_(service.Subscribe(PostTo(&context_), [this](const JobEvent& event) {
        if (controller_.Apply(event)) Changed();
      })) {}

void WindowWatcher::Start() {
  controller_.Start();
  Changed();
  QObject::connect(&follow_, &QTimer::timeout, &context_, [this] {
    if (controller_.Follow()) Changed();
  });
  follow_.start(kFollowEvery);
}

void WindowWatcher::Add(const WatchEntry& entry) {
  controller_.Add(entry);
  Changed();
}

void WindowWatcher::Stop(const std::string& room) {
  controller_.Stop(room);
  Changed();
}

void WindowWatcher::Remove(const std::string& room) {
  controller_.Remove(room);
  Changed();
}

void WindowWatcher::StopAll() {
  // The timer stops first, so Follow no longer runs while every watch is stopped.
  follow_.stop();
  controller_.StopAll();
}

void WindowWatcher::Changed() {
  // The handler may be empty, because the session clears it when it goes.
  if (changed_) changed_();
}

}  // namespace quillane
