/*
 * Keeps a small text file with one line per window form, with and without menus. Reading starts
 * from built-in figures and lets each valid line replace its own, so a missing or damaged file
 * still gives a usable layout. Writing reads both records first, changes one and replaces the
 * whole file by rename, which carries the other along.
 */
#include "vxview_layout.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reader window's own figures with its default style and fonts here.
const vxv_window_layout kUsual[2] = {{0, 64, 14, 71, 0, 7}, {0, 0, 14, 14, 0, 0}};
// First word of each line; index 0 is the full window and 1 the bare one, as in kUsual.
const char* const kName[2] = {"full", "bare"};

bool Plausible(const vxv_window_layout& l) {
  auto in = [](int v, int low, int high) { return v >= low && v <= high; };
  return in(l.left, 0, 1000) && in(l.top, 0, 1000) && in(l.extraW, 0, 1000) &&
         in(l.extraH, 0, 1000) && in(l.viewW, -1000, 1000) && in(l.viewH, -1000, 1000);
}

// Both records, the usual ones where the file has none; `found` tells
// which were in the file.
void ReadBoth(vxv_window_layout both[2], bool found[2]) {
  both[0] = kUsual[0];
  both[1] = kUsual[1];
  found[0] = found[1] = false;
  const std::string path = VXV_WindowLayoutPath();
  FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "r");
  if (!file) return;
  char line[256];
  while (fgets(line, sizeof line, file)) {
    char name[16];
    vxv_window_layout l;
    char rest = 0;
    // Exactly 7 conversions make a good line: "full 0 64 14 71 0 7 x" gives 8 and is skipped, as
    // is a short line. The newline is eaten by the space before %c.
    if (sscanf(line, "%15s %d %d %d %d %d %d %c", name, &l.left, &l.top, &l.extraW, &l.extraH,
               &l.viewW, &l.viewH, &rest) != 7 ||
        !Plausible(l))
      continue;
    for (int i = 0; i < 2; i++)
      if (!strcmp(name, kName[i])) {
        both[i] = l;
        found[i] = true;
      }
  }
  fclose(file);
}

}  // namespace

std::string VXV_WindowLayoutPath() {
  const char* cache = getenv("XDG_CACHE_HOME");
  std::string dir;
  // A relative or empty value is ignored in favour of HOME.
  if (cache && cache[0] == '/') {
    dir = cache;
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return "";
    dir = std::string(home) + "/.cache";
  }
  return dir + "/lumivo/vxview-window";
}

vxv_window_layout VXV_ReadWindowLayout(bool bare, bool* recorded) {
  vxv_window_layout both[2];
  bool found[2];
  ReadBoth(both, found);
  if (recorded) *recorded = found[bare ? 1 : 0];
  return both[bare ? 1 : 0];
}

bool VXV_WriteWindowLayout(bool bare, const vxv_window_layout& layout) {
  const std::string path = VXV_WindowLayoutPath();
  if (path.empty() || !Plausible(layout)) return false;
  vxv_window_layout both[2];
  bool found[2];
  ReadBoth(both, found);
  both[bare ? 1 : 0] = layout;
  const std::string dir = path.substr(0, path.rfind('/'));
  // Parent first, then the folder. Results are not checked, since an existing folder fails as
  // well; a real failure shows when the file is opened.
  mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  // In the same folder, so the rename stays within one file system; the process id keeps two
  // writers apart.
  const std::string temp = path + "." + std::to_string((long)getpid());
  FILE* file = fopen(temp.c_str(), "w");
  if (!file) return false;
  bool written = true;
  for (int i = 0; i < 2; i++)
    written =
        written && fprintf(file, "%s %d %d %d %d %d %d\n", kName[i], both[i].left, both[i].top,
                           both[i].extraW, both[i].extraH, both[i].viewW, both[i].viewH) > 0;
  // Closing comes first because buffered text may only reach the disk then, and a full disk shows
  // there. The rename runs only after that succeeded.
  if (fclose(file) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}
