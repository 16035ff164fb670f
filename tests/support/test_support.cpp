#include "test_support.h"
#include "test_source.h"

#include <ctype.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace vxtest {

std::string CorpusDir() { return VX_CORPUS_DIR; }
std::string DataDir() { return VX_TEST_DATA_DIR; }
std::string TestSource(const std::string& relative) {
  return std::string(VX_TestPath("VX_TEST_SOURCE_DIR")) + "/" + relative;
}

namespace {
std::string g_root;
std::mutex g_mutex;
int g_counter = 0;

void RemoveRoot() {
  if (!g_root.empty()) RunCommand("rm -rf " + ShellQuote(g_root));
}
}  // namespace

std::string ScratchDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_root.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::string();
    g_root = buf.data();
    atexit(RemoveRoot);
  }
  std::string dir = g_root + "/" + std::to_string(++g_counter);
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::string SharedDir(const std::string& name,
                      const std::function<bool(const std::string&)>& make) {
  const std::string base = VX_TestPath("VX_TEST_SHARED_DIR");
  if (RunCommand("mkdir -p " + ShellQuote(base)) != 0) return std::string();
  // One maker at a time, across processes; the lock goes with the process.
  const int lock = open((base + "/" + name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) close(lock);
    return std::string();
  }
  // A folder of the day, so that the certificates a fixture holds (valid
  // for a month) are never near their end, however long a build folder
  // lives; those of past days go once nobody can still be reading them.
  char today[16];
  const time_t now = time(nullptr);
  struct tm utc;
  strftime(today, sizeof today, "%Y%m%d", gmtime_r(&now, &utc));
  const std::string dir = base + "/" + name + "-" + today;
  struct stat st;
  if (stat((dir + "/.made").c_str(), &st) != 0) {
    RunCommand("find " + ShellQuote(base) + " -maxdepth 1 -name " + ShellQuote(name + "-*") +
               " -mtime +2 -exec rm -rf {} +");
    // A maker that was killed leaves its half-made folder: it goes first.
    const std::string fresh = dir + ".making";
    RunCommand("rm -rf " + ShellQuote(fresh));
    const bool ok = mkdir(fresh.c_str(), 0700) == 0 && make(fresh) &&
                    WriteFile(fresh + "/.made", today) && rename(fresh.c_str(), dir.c_str()) == 0;
    if (!ok) {
      RunCommand("rm -rf " + ShellQuote(fresh));
      close(lock);
      return std::string();
    }
  }
  close(lock);
  return dir;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

bool HaveTool(const std::string& tool) {
  return RunCommand("command -v " + ShellQuote(tool) + " >/dev/null 2>&1") == 0;
}

bool Require(bool present, const std::string& what) {
  if (present) return true;
  // A missing oracle or corpus file is a failure everywhere, never a skip: a
  // comparison that did not run must not read as one that passed.
  ADD_FAILURE() << what << " is missing: scripts/install-deps.sh provides it";
  return false;
}

bool RequireTool(const std::string& tool) { return Require(HaveTool(tool), "tool " + tool); }

bool RequireFile(const std::string& path) {
  struct stat st;
  return Require(!path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode),
                 "file " + (path.empty() ? CorpusDir() + "/sample-files" : path));
}

std::vector<std::string> CorpusPdfFiles() {
  std::vector<std::string> files;
  std::string listing;
  RunCommand("find " + ShellQuote(CorpusDir() + "/sample-files") + " -name '*.pdf' | LC_ALL=C sort",
             &listing);
  std::istringstream lines(listing);
  std::string file;
  while (std::getline(lines, file)) files.push_back(file);
  if (files.empty()) files.push_back("");
  return files;
}

std::string CorpusCaseName(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  for (char& c : name)
    if (!isalnum((unsigned char)c)) c = '_';
  return name.empty() ? std::string("corpus_missing") : name;
}

int RunCommand(const std::string& cmdline, std::string* out) {
  FILE* p = popen(cmdline.c_str(), "r");
  if (!p) return -1;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
    if (out) out->append(buf, n);
  }
  int status = pclose(p);
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ShellQuote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace vxtest

namespace vxtest {

static long ResidentKB() {
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

measured_run RunMeasured(const std::function<int()>& work) {
  measured_run m;
  fflush(stdout);
  fflush(stderr);
  long base = ResidentKB();
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  if (pid < 0) return m;
  int status = 0;
  struct rusage ru;
  if (wait4(pid, &status, 0, &ru) != pid) return m;
  if (WIFEXITED(status)) m.code = WEXITSTATUS(status);
  m.seconds = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6;
  m.growth_kb = ru.ru_maxrss - base;
  return m;
}

namespace {

double UserSeconds() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6;
}

// What RLIMIT_CPU counts: user and system time.
double CpuSeconds() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
         ru.ru_stime.tv_usec / 1e6;
}

struct ratio_report {
  int reference_ok;
  double work;
  double reference;
};

}  // namespace

cost_ratio RunAgainstReference(const std::function<int()>& reference,
                               const std::function<int()>& work, int rounds, double stop_ratio) {
  cost_ratio r;
  if (rounds < 1) rounds = 1;
  int fds[2];
  if (pipe(fds) != 0) return r;
  fflush(stdout);
  fflush(stderr);
  long base = ResidentKB();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    ratio_report report = {1, 1e30, 1e30};
    int code = 0;
    auto timed = [](const std::function<int()>& f, double& best) {
      double start = UserSeconds();
      int result = f();
      double spent = UserSeconds() - start;
      if (spent < best) best = spent;
      return result;
    };
    const char* slowdown = getenv("VX_TEST_SLOWDOWN");
    const int times = slowdown && atoi(slowdown) > 1 ? atoi(slowdown) : 1;
    if (timed(reference, report.reference) != 0) report.reference_ok = 0;
    // A clock tick or two at least, so that a tiny reference cannot make
    // the guard or the ratio meaningless.
    double guard = stop_ratio * std::max(report.reference, 0.01) * rounds * times;
    struct rlimit cpu;
    getrlimit(RLIMIT_CPU, &cpu);
    rlim_t stop = (rlim_t)(CpuSeconds() + guard) + 2;
    if (cpu.rlim_max == RLIM_INFINITY || stop < cpu.rlim_max) {
      cpu.rlim_cur = stop;
      setrlimit(RLIMIT_CPU, &cpu);
    }
    auto slowed = [&] {
      int result = 0;
      for (int i = 0; i < times; i++) result = work();
      return result;
    };
    for (int i = 0; i < rounds; i++) {
      code = timed(slowed, report.work);
      if (timed(reference, report.reference) != 0) report.reference_ok = 0;
    }
    ssize_t written = write(fds[1], &report, sizeof report);
    _exit(written == (ssize_t)sizeof report ? code : 255);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return r;
  }
  ratio_report report = {0, 0, 0};
  ssize_t got = read(fds[0], &report, sizeof report);
  close(fds[0]);
  int status = 0;
  struct rusage ru;
  if (wait4(pid, &status, 0, &ru) != pid) return r;
  r.growth_kb = ru.ru_maxrss - base;
  if (!WIFEXITED(status) || got != (ssize_t)sizeof report) return r;
  r.code = WEXITSTATUS(status);
  r.reference_ok = report.reference_ok != 0;
  r.work = report.work;
  r.reference = std::max(report.reference, 0.01);
  return r;
}

struct reference_sleep::state {
  std::thread thread;
  double slept = 0;
};

reference_sleep::reference_sleep(int ms) : m_State(new state), m_Ms(ms) {
  state* st = m_State;
  auto start = std::chrono::steady_clock::now();
  st->thread = std::thread([st, ms, start] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    st->slept =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  });
}

reference_sleep::~reference_sleep() {
  if (m_State->thread.joinable()) m_State->thread.join();
  delete m_State;
}

double reference_sleep::Slept() {
  if (m_State->thread.joinable()) m_State->thread.join();
  return m_State->slept;
}

bool reference_sleep::Allows(double elapsed_ms, double times) {
  if (elapsed_ms <= times * m_Ms) return true;
  return elapsed_ms <= times * Slept();
}

long ReadCalls() {
  // One read of the whole account: a look costs exactly one call.
  const int fd = open("/proc/thread-self/io", O_RDONLY);
  if (fd < 0) return -1;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  const char* at = strstr(text, "syscr:");
  return at ? atol(at + 6) : -1;
}

long ReadCallsSince(long start) {
  const long now = ReadCalls();
  return now < 0 || start < 0 ? -1 : now - start - 1;
}

}  // namespace vxtest
