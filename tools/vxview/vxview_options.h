// Option values vxview and the reader window read alike, and the page
// clamp both say: one reading, so that vxview's first screen shows what
// the reader window then shows.
#ifndef TOOLS_VXVIEW_VXVIEW_OPTIONS_H
#define TOOLS_VXVIEW_VXVIEW_OPTIONS_H

// -g: any whole number is a page (below 0 read as 0, huge ones as 10^9;
// the file's pages clamp it later). False when it is no whole number.
bool VXV_ParsePage(const char* value, int* page);
// -z: a factor from 0.01 to 64.
bool VXV_ParseZoom(const char* value, double* zoom);
// -s: WIDTHxHEIGHT, 100 to 10000 pixels each.
bool VXV_ParseSize(const char* value, int* width, int* height);
// The page area shown: -s's `width` x `height`, or 900 x 1000 when not
// given (width 0), each cut to the `roomW` x `roomH` the screen leaves
// beside the window's menus, tool bar and scroll bars, so that the whole
// window stands on the screen (never below 100, the smallest -s). A size
// given and cut is said on stderr.
void VXV_FitArea(int* width, int* height, int roomW, int roomH);
// The page shown for `page` (1-based) in a file of `count` pages: past
// either end the first or last, said on stderr.
int VXV_ClampPage(int page, int count);

#endif  // TOOLS_VXVIEW_VXVIEW_OPTIONS_H
