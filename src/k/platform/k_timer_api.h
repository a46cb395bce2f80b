// K_timerApi: an elapsed-time clock handed out by the platform (createTimer),
// counted by its holders.
#pragma once

class K_timerApi {
 public:
  // Drops one reference; the last one destroys the timer.
  virtual void release() = 0;
  virtual void retain() = 0;
  // Starts counting again from 0.
  virtual void reset() = 0;
  virtual double elapsedSeconds() = 0;
  virtual ~K_timerApi() = default;
};
