// Saving grows with the document, not faster: generated files of 10^3 and
// 10^4 pages saved by the vxsave tool as whole processes (user + system
// time, where heap churn shows), full and incremental, with and without
// object streams. qpdf checks every output and counts its pages. The
// 10^5-page step runs in bench/save_tools.sh.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// `pages` pages, 100 to an inner node of the page tree, each with a small
// content stream of its own, under a classic cross-reference table.
std::string MakePages(int pages) {
  const int inner = (pages + 99) / 100, first_inner = 4, first_page = first_inner + inner;
  std::string data = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  auto obj = [&](const std::string& body) {
    offsets.push_back(data.size());
    data += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < inner; i++) kids += std::to_string(first_inner + i) + " 0 R ";
  obj("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < inner; i++) {
    const int count = std::min(100, pages - i * 100);
    std::string k;
    for (int p = 0; p < count; p++) k += std::to_string(first_page + 2 * (i * 100 + p)) + " 0 R ";
    obj("<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(count) + " /Kids [" + k + "] >>");
  }
  for (int p = 0; p < pages; p++) {
    obj("<< /Type /Page /Parent " + std::to_string(first_inner + p / 100) +
        " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
        std::to_string(first_page + 2 * p + 1) + " 0 R >>");
    const std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(p + 1) + ") Tj ET";
    obj("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  const size_t xref = data.size();
  data += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t off : offsets) {
    snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}

struct process_cost {
  int code = -1;
  double seconds = 0;  // user + system CPU time
};

// Runs a program (no shell) with its output streams closed and measures it.
process_cost RunProcess(const std::vector<std::string>& args) {
  process_cost cost;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return cost;
  int status = 0;
  struct rusage ru;
  if (wait4(pid, &status, 0, &ru) != pid) return cost;
  if (WIFEXITED(status)) cost.code = WEXITSTATUS(status);
  cost.seconds = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
                 ru.ru_stime.tv_usec / 1e6;
  return cost;
}

TEST(SaveScaling, TenTimesThePagesAtMostTwelveTimesTheTime) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string dir = vxtest::ScratchDir();
  const int sizes[] = {1000, 10000};
  std::vector<std::string> inputs;
  for (int pages : sizes) {
    inputs.push_back(dir + "/pages-" + std::to_string(pages) + ".pdf");
    ASSERT_TRUE(vxtest::WriteFile(inputs.back(), MakePages(pages)));
  }
  struct save_mode {
    const char* what;
    std::vector<std::string> options;
  } modes[] = {
      {"full", {}},
      {"full, object streams", {"-s"}},
      {"incremental after one change", {"-i", "-t", "Retitled"}},
      {"incremental after one change, object streams", {"-i", "-s", "-t", "Retitled"}},
  };
  for (const save_mode& mode : modes) {
    SCOPED_TRACE(mode.what);
    // A step is timed again (the best of two kept) when it looks too slow:
    // other work on the machine can slow one run down.
    double previous = 0;
    for (size_t i = 0; i < inputs.size(); i++) {
      SCOPED_TRACE(sizes[i]);
      const std::string out = dir + "/out-" + std::to_string(sizes[i]) + ".pdf";
      std::vector<std::string> args = {VX_VXSAVE};
      args.insert(args.end(), mode.options.begin(), mode.options.end());
      args.push_back(inputs[i]);
      args.push_back(out);
      process_cost cost = RunProcess(args);
      ASSERT_EQ(0, cost.code);
      if (previous > 0 && cost.seconds > 12 * previous) {
        const process_cost again = RunProcess(args);
        ASSERT_EQ(0, again.code);
        if (again.seconds < cost.seconds) cost = again;
      }
      if (previous > 0) {
        EXPECT_LE(cost.seconds, 12 * previous)
            << cost.seconds << " s against " << previous << " s for a tenth of the pages";
      }
      previous = cost.seconds;
      std::string report, npages;
      EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out), &report))
          << report;
      EXPECT_EQ(0, vxtest::RunCommand("qpdf --show-npages " + vxtest::ShellQuote(out), &npages));
      EXPECT_EQ(std::to_string(sizes[i]) + "\n", npages);
    }
  }
}

}  // namespace
