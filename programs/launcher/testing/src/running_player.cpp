// The stand-in running player (see running_player.h).
#include "launcher/testing/running_player.h"

#include "runenv/running_programs.h"

namespace lumeno::launcher::testing {

// Holds the audiobook player's single instance and listens under its caption, so that others see a
// running player. The first Close starts a thread that gives the instance up after closeDelay;
// later ones only raise the count, because assigning to a joinable std::thread would end the
// process.
RunningPlayer::RunningPlayer(std::chrono::milliseconds closeDelay)
    : instance_(SingleInstance::acquire(kAudioBookPlayerInstance)) {
  server_ = std::make_unique<WindowMessageServer>(kAudioBookPlayerCaption,
                                                  [this, closeDelay](WindowMessage id, std::string_view) {
                                                    if (id == WindowMessage::Close && closeRequests_++ == 0)
                                                      closing_ = std::thread([this, closeDelay] {
                                                        std::this_thread::sleep_for(closeDelay);
                                                        instance_.reset();
                                                      });
                                                    return 0u;
                                                  });
}

RunningPlayer::~RunningPlayer() { stop(); }

bool RunningPlayer::running() const { return instance_ && server_->listening(); }

// The server is stopped before the thread is looked at, and the join keeps instance_ alive until
// the thread has reset it.
void RunningPlayer::stop() {
  server_->stop();
  if (closing_.joinable()) closing_.join();
}

}  // namespace lumeno::launcher::testing
