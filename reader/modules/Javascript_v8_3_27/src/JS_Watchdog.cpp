#include "Javascript_v8_3_27/src/JS_Watchdog.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
  Clock::time_point deadline;
  const void* group = nullptr;
  CJS_Watchdog::Stop stop;
  CJS_Watchdog::Stop resume;
  bool fired = false;
  // After the stop: when the job counts as deaf to it, and what then runs.
  std::chrono::milliseconds grace{0};
  CJS_Watchdog::Deaf deaf;
  Clock::time_point deafAt = Clock::time_point::max();
};

}  // namespace

struct CJS_Watchdog::State {
  std::mutex lock;
  std::condition_variable wake;
  std::map<long long, Job> jobs;
  long long next = 1;
  bool quit = false;
  // What the thread sleeps until, while it sleeps; the earliest time when
  // it is awake. A job due later needs no wake-up: waking the thread for
  // every nested script job cost more than the job.
  Clock::time_point sleepsUntil = Clock::time_point::min();
  std::thread thread;

  void Fire(Job& job, Clock::time_point now) {
    job.fired = true;
    if (job.deaf) job.deafAt = now + job.grace;
    if (job.stop) job.stop();
  }

  void Run() {
    std::unique_lock<std::mutex> held(lock);
    while (!quit) {
      bool any = false;
      Clock::time_point first = Clock::time_point::max();
      for (const auto& entry : jobs) {
        const Clock::time_point due =
            entry.second.fired ? entry.second.deafAt : entry.second.deadline;
        if (due == Clock::time_point::max()) continue;
        any = true;
        if (due < first) first = due;
      }
      if (!any) {
        sleepsUntil = Clock::time_point::max();
        wake.wait(held);
        sleepsUntil = Clock::time_point::min();
        continue;
      }
      if (Clock::now() < first) {
        sleepsUntil = first;
        wake.wait_until(held, first);
        sleepsUntil = Clock::time_point::min();
        continue;
      }
      Clock::time_point now = Clock::now();
      for (auto& entry : jobs) {
        Job& job = entry.second;
        if (job.fired) {
          if (job.deafAt > now) continue;
          // Under the lock: the job's thread cannot disarm it and go on
          // while its documents are kept.
          job.deafAt = job.deaf() ? Clock::time_point::max() : now + std::chrono::seconds(1);
          continue;
        }
        if (job.deadline > now) continue;
        // Under the lock: a Disarm that returns after this sees `fired`,
        // and none that returned before can be stopped any more.
        Fire(job, now);
      }
    }
  }
};

CJS_Watchdog* CJS_Watchdog::Get() {
  static CJS_Watchdog watchdog;
  return &watchdog;
}

CJS_Watchdog::CJS_Watchdog() : m_pState(new State()) {}

CJS_Watchdog::~CJS_Watchdog() {
  {
    std::lock_guard<std::mutex> held(m_pState->lock);
    m_pState->quit = true;
  }
  m_pState->wake.notify_all();
  if (m_pState->thread.joinable()) m_pState->thread.join();
  delete m_pState;
}

long long CJS_Watchdog::Arm(std::chrono::milliseconds limit, const void* group, Stop stop,
                            Stop resume) {
  return Arm(limit, group, std::move(stop), std::move(resume), std::chrono::milliseconds(0),
             nullptr);
}

long long CJS_Watchdog::Arm(std::chrono::milliseconds limit, const void* group, Stop stop,
                            Stop resume, std::chrono::milliseconds grace, Deaf deaf) {
  std::lock_guard<std::mutex> held(m_pState->lock);
  if (!m_pState->thread.joinable()) m_pState->thread = std::thread([this] { m_pState->Run(); });
  long long id = m_pState->next++;
  Job& job = m_pState->jobs[id];
  job.deadline = Clock::now() + limit;
  job.group = group;
  job.stop = std::move(stop);
  job.resume = std::move(resume);
  job.grace = grace;
  job.deaf = std::move(deaf);
  if (job.deadline < m_pState->sleepsUntil) m_pState->wake.notify_all();
  return id;
}

bool CJS_Watchdog::Disarm(long long id) {
  std::lock_guard<std::mutex> held(m_pState->lock);
  auto found = m_pState->jobs.find(id);
  if (found == m_pState->jobs.end()) return false;
  Job job = std::move(found->second);
  m_pState->jobs.erase(found);
  if (!job.fired) return false;
  // A stopped job around this one must go on unwinding.
  for (const auto& entry : m_pState->jobs)
    if (entry.second.group == job.group && entry.second.fired) return true;
  if (job.resume) job.resume();
  return true;
}

int CJS_Watchdog::StopGroup(const void* group) {
  std::lock_guard<std::mutex> held(m_pState->lock);
  int stopped = 0;
  for (auto& entry : m_pState->jobs) {
    Job& job = entry.second;
    if (job.group != group) continue;
    stopped++;
    if (job.fired) continue;
    m_pState->Fire(job, Clock::now());
  }
  // The thread learns of the new time to look at the job again.
  m_pState->wake.notify_all();
  return stopped;
}

int CJS_Watchdog::ArmedCount() {
  std::lock_guard<std::mutex> held(m_pState->lock);
  return static_cast<int>(m_pState->jobs.size());
}

std::chrono::milliseconds JS_JobTimeLimit() {
  double seconds = 10;
  double value = 0;
  // A garbled or non-positive value would leave a runaway script
  // unbounded or stop every script at once: the default holds instead.
  if (JS_ReadBound("app.javascript.job.timelimit", &value) && value > 0 && value < 86400)
    seconds = value;
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}
