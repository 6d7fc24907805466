// The own loop's wait on POSIX: after the poll only the sources with something are delivered,
// each told what the poll found of its descriptors, and a look a source asked for comes due on
// time however often the others wake the loop. The sources here are pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "serial/notification_source.h"

namespace tvu::testing {
namespace {

using namespace std::chrono_literals;

class PipeSource : public NotificationSource {
 public:
  PipeSource() {
    ok_ = ::pipe2(fds_.data(), O_NONBLOCK | O_CLOEXEC) == 0;
    AddNotificationSource(this);
  }
  ~PipeSource() override {
    RemoveNotificationSource(this);
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  PipeSource(const PipeSource&) = delete;
  PipeSource& operator=(const PipeSource&) = delete;

  bool ok() const { return ok_; }
  void Send() const { ASSERT_EQ(::write(fds_[1], "x", 1), 1); }
  void HangUp() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  // Asks for a look this long after the wait that first asked, until it is delivered.
  void AskLook(std::chrono::milliseconds in) { look_ = in; }

  void DeliverNotifications() override { ADD_FAILURE() << "the POSIX wait tells what it found"; }
  void DeliverReady(const Readiness& ready) override {
    ++delivered;
    last = ready;
    look_.reset();
    char buf[64];
    while (::read(fds_[0], buf, sizeof buf) > 0) {
    }
  }
  void CollectWaitObjects(std::vector<WaitObject>& objects, std::chrono::milliseconds& at_most) override {
    if (!last.hung_up) objects.push_back(WaitObject{fds_[0], false});
    if (look_) at_most = std::min(at_most, *look_);
  }

  int delivered = 0;
  Readiness last;

 private:
  std::array<int, 2> fds_{-1, -1};
  bool ok_ = false;
  std::optional<std::chrono::milliseconds> look_;
};

TEST(NotificationWait, OnlyTheSourcesThePollFoundReadyAreDelivered) {
  std::vector<std::unique_ptr<PipeSource>> sources;
  for (int i = 0; i < 3; ++i) sources.push_back(std::make_unique<PipeSource>());
  for (const auto& s : sources) ASSERT_TRUE(s->ok());

  sources[1]->Send();
  WaitForNotifications(1000ms);
  EXPECT_EQ(sources[0]->delivered, 0);
  EXPECT_EQ(sources[1]->delivered, 1);
  EXPECT_EQ(sources[2]->delivered, 0);
  EXPECT_TRUE(sources[1]->last.readable);
  EXPECT_FALSE(sources[1]->last.hung_up);

  // Nothing ready: the wait runs out and nobody is delivered; a look without waiting the same.
  WaitForNotifications(20ms);
  WaitForNotifications(0ms);
  EXPECT_EQ(sources[0]->delivered + sources[1]->delivered + sources[2]->delivered, 1);
}

TEST(NotificationWait, AFarEndThatWentAwayIsDeliveredAsHungUp) {
  PipeSource quiet, gone;
  ASSERT_TRUE(quiet.ok() && gone.ok());
  gone.HangUp();
  WaitForNotifications(1000ms);
  EXPECT_EQ(gone.delivered, 1);
  EXPECT_TRUE(gone.last.hung_up);
  EXPECT_EQ(quiet.delivered, 0);
}

TEST(NotificationWait, AnAskedForLookComesDueWhileOtherSourcesKeepWakingTheLoop) {
  PipeSource looking, busy;
  ASSERT_TRUE(looking.ok() && busy.ok());
  looking.AskLook(30ms);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (looking.delivered == 0 && std::chrono::steady_clock::now() < deadline) {
    busy.Send();  // each wait ends at once for the busy one, long before the look is due
    WaitForNotifications(1000ms);
  }
  EXPECT_EQ(looking.delivered, 1);
  EXPECT_FALSE(looking.last.readable || looking.last.hung_up);
  EXPECT_GT(busy.delivered, 1);
}

}  // namespace
}  // namespace tvu::testing
