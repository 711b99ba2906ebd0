// A store that holds the reader's question for the place read on another
// device until the test answers it: the question (a fake player's
// `storeQuestion`) waits on its own thread.  Should the test never answer,
// the question gives up after the tests' wait limit, so that a host which
// waits for it fails its test instead of hanging.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "testing/state_wait.h"

namespace Qorin::testing {

class StoreQuestionGate {
 public:
  // The question: answers `found` once the test answered or the limit passed.
  std::function<bool()> Question(bool found = true) {
    return [state = state_, found] {
      std::unique_lock hold(state->lock);
      state->asked = true;
      state->changed.notify_all();
      state->changed.wait_for(hold, lumeno::testing::kStateWaitLimit, [&] { return state->answered; });
      state->returned = true;
      return found;
    };
  }
  // Lets every question waiting now or later return.
  void Answer() {
    std::lock_guard hold(state_->lock);
    state_->answered = true;
    state_->changed.notify_all();
  }
  // Whether a question was asked before the tests' wait limit.
  bool WaitAsked() {
    std::unique_lock hold(state_->lock);
    return state_->changed.wait_for(hold, lumeno::testing::kStateWaitLimit, [&] { return state_->asked; });
  }
  // Whether a question has returned (answered, or given up at the limit):
  // code that waited for an unanswered question returns only after that.
  bool Returned() {
    std::lock_guard hold(state_->lock);
    return state_->returned;
  }
  // Whether the questions made and not yet destroyed are `count` at most:
  // a question's thread lets go of it only after it posted its answer.
  bool QuestionsAtMost(long count) const { return state_.use_count() - 1 <= count; }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false;
    bool answered = false;
    bool returned = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Qorin::testing
