// Time limits for script jobs. One thread of the process watches the jobs
// that are running; when a job runs past its limit the watchdog calls the
// job's stop function (for a script, the engine's TerminateExecution, which
// may be called from any thread) once, from its own thread.
#ifndef JS_WATCHDOG_H
#define JS_WATCHDOG_H

#include <chrono>
#include <functional>

class CJS_Watchdog {
 public:
  using Stop = std::function<void()>;

  // The process's watchdog; its thread starts with the first job.
  static CJS_Watchdog* Get();

  // Starts watching a job that may run for `limit`; an id for Disarm.
  // `stop` runs on the watchdog's thread when the limit passes first.
  // Jobs of one `group` (one engine instance) may nest: stopping one stops
  // those it runs in, so the engine resumes only when the last stopped job
  // of the group ends (see Disarm).
  long long Arm(std::chrono::milliseconds limit, const void* group, Stop stop, Stop resume);
  // The same, for a job whose stop may go unanswered: when the job is still
  // watched `grace` after its stop ran, `deaf` runs on the watchdog's
  // thread; false from it means the job is not deaf yet (it waits for a
  // native member of ours) and it is asked again a second later.
  using Deaf = std::function<bool()>;
  long long Arm(std::chrono::milliseconds limit, const void* group, Stop stop, Stop resume,
                std::chrono::milliseconds grace, Deaf deaf);
  // Ends the watch of a job; true when its stop function has run (it will
  // not run any more once this returns). When it has, and no other job of
  // its group still watched has been stopped, `resume` runs first, under
  // the watchdog's lock, so that no stop can slip in between. Unknown ids
  // give false.
  bool Disarm(long long id);

  // Stops every watched job of `group` now, on the calling thread, as if
  // its limit had passed (for a limit other than time, reached inside the
  // engine); the number of the group's jobs that are stopped.
  int StopGroup(const void* group);

  // Jobs being watched (for tests).
  int ArmedCount();

  CJS_Watchdog();
  ~CJS_Watchdog();

 private:
  CJS_Watchdog(const CJS_Watchdog&) = delete;
  CJS_Watchdog& operator=(const CJS_Watchdog&) = delete;
  struct State;
  State* m_pState;
};

// The time limit of one script job from the application's settings:
// "app.javascript.job.timelimit" in seconds (fractions allowed), 10 when
// the key is missing or not a positive number.
std::chrono::milliseconds JS_JobTimeLimit();

// How long a stopped job may take to unwind before it counts as deaf to
// its stop (an engine builtin that never looks at it).
const std::chrono::milliseconds kJS_StopGrace{5000};

#endif  // JS_WATCHDOG_H
