// The hourglass pointer over the whole application for the length of one
// slow step; the pointer returns to what it was when the object ends.
#pragma once

namespace platform {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool m_set = false;
};

}  // namespace platform
