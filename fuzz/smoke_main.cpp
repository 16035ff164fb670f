// Smoke runner for a fuzz entry point: feeds it every regular file under the
// folders given on the command line, plus truncated and bit-flipped variants
// of each, so the sanitizers see the entry point on real and damaged input.
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size);

namespace {

// Large inputs are cut so one run stays quick; the entry points see the
// start of each file, where the structure lives.
const size_t kMaxInput = 1 << 20;

void CollectFiles(const std::string& dir, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      CollectFiles(path, out);
    else if (S_ISREG(st.st_mode))
      out->push_back(path);
  }
  closedir(d);
}

bool ReadAll(const std::string& path, std::vector<unsigned char>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && out->size() < kMaxInput)
    out->insert(out->end(), buf, buf + n);
  fclose(f);
  if (out->size() > kMaxInput) out->resize(kMaxInput);
  return true;
}

void Run(const std::vector<unsigned char>& v) {
  LLVMFuzzerTestOneInput(v.empty() ? nullptr : v.data(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) CollectFiles(argv[i], &files);
  unsigned seed = 12345;
  size_t runs = 0;
  Run({});
  for (const std::string& path : files) {
    std::vector<unsigned char> data;
    if (!ReadAll(path, &data)) continue;
    Run(data);
    ++runs;
    if (data.empty()) continue;
    // Truncations at a few points.
    for (size_t cut :
         {data.size() / 2, data.size() * 9 / 10, data.size() > 1 ? data.size() - 1 : 0}) {
      std::vector<unsigned char> t(data.begin(), data.begin() + cut);
      Run(t);
      ++runs;
    }
    // A few runs with bytes flipped at pseudo-random places.
    for (int round = 0; round < 4; ++round) {
      std::vector<unsigned char> m = data;
      for (int k = 0; k < 8; ++k) {
        seed = seed * 1103515245u + 12345u;
        m[(seed >> 8) % m.size()] ^= static_cast<unsigned char>(1u << ((seed >> 4) & 7));
      }
      Run(m);
      ++runs;
    }
  }
  printf("%zu inputs from %zu files ran cleanly\n", runs, files.size());
  return 0;
}
