// The signals the tests send, at their default actions and unblocked. A run
// started with some of them ignored (nohup, a background job of a script,
// some CI runners) hands that on to every process it starts, and the editor
// keeps an ignored signal ignored on purpose, so a signal sent to it would do
// nothing. A test that sends one sets it here first in the process it sends
// it to.
#pragma once

#include <csignal>

namespace test_signals {

inline constexpr int kSent[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls: usable in a child between fork and exec.
inline void SetDefaultActions() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigemptyset(&plain.sa_mask);
  sigset_t sent;
  ::sigemptyset(&sent);
  for (int sig : kSent) {
    ::sigaction(sig, &plain, nullptr);
    ::sigaddset(&sent, sig);
  }
  ::sigprocmask(SIG_UNBLOCK, &sent, nullptr);
}

}  // namespace test_signals
