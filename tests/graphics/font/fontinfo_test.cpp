// Installed-font folders: scanning, face records, table data and this
// platform's mapping of requests onto faces.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "font_test_util.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_fontmgr.h"

using namespace fonttest;

namespace {

// An empty item between two separators is kept, but nothing follows a trailing separator: "a||"
// gives "a" and "", while "x\n" gives only "x". That is why the newline ending command output adds
// no empty line to check.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) out.push_back(item);
  return out;
}

// A copy of the record fields the tests compare, with the folder cut off the path, so it stays
// valid after the accessor that produced it is gone.
struct ScannedFace {
  std::string file;
  std::string family;
  std::string style;
  int index;
};

// Scans `dir` with an accessor that lives only for this call, hence the copying into strings.
// EnumFontList gets a null mapper: the records are built without anyone being told of the faces.
std::vector<ScannedFace> Scan(const std::string& dir) {
  vx_folderfont_accessor accessor;
  accessor.AddPath(dir.c_str());
  accessor.EnumFontList(nullptr);
  std::vector<ScannedFace> out;
  for (int i = 0; i < accessor.GetFaceCount(); i++) {
    const vx_fontface_record* r = accessor.GetFace(i);
    std::string path = r->m_FilePath.c_str();
    out.push_back({path.substr(path.rfind('/') + 1), r->m_Family.c_str(), r->m_Style.c_str(),
                   r->m_FaceIndex});
  }
  return out;
}

}  // namespace

// Every face of every file, collections included, is the face fontconfig
// lists at the same index: its family and style are among fontconfig's
// names for it.
TEST(FolderFontScan, AgreesWithFcScan) {
  ASSERT_TRUE(vxtest::HaveTool("fc-scan")) << "fc-scan (package fontconfig) is needed";
  const std::vector<std::string> files = {
      Liberation("LiberationSans-Regular.ttf"), Liberation("LiberationSerif-BoldItalic.ttf"),
      Urw("NimbusMonoPS-Regular.otf"), Urw("StandardSymbolsPS.otf"),
      Noto("NotoSansCJK-Regular.ttc")};
  std::string dir = MakeFixtureFolder(files);
  std::vector<ScannedFace> ours = Scan(dir);
  for (const std::string& file : files) {
    std::string name = file.substr(file.rfind('/') + 1);
    SCOPED_TRACE(name);
    std::string out;
    // The doubled backslash leaves \n for fc-scan itself to expand, one line per face. The single
    // quotes keep the shell from treating the bars as pipes.
    ASSERT_EQ(0, vxtest::RunCommand("fc-scan --format '%{family}|%{style}|%{index}\\n' " +
                                        vxtest::ShellQuote(file),
                                    &out));
    std::vector<std::string> lines = Split(out, '\n');
    std::set<int> fc_indexes;
    int matched = 0;
    for (const std::string& line : lines) {
      std::vector<std::string> f = Split(line, '|');
      // Family and style may each be comma-separated lists of names, so the bar separates the
      // fields and the comma is left for the next split.
      ASSERT_EQ(3u, f.size()) << line;
      int index = atoi(f[2].c_str());
      fc_indexes.insert(index);
      std::vector<std::string> families = Split(f[0], ',');
      std::vector<std::string> styles = Split(f[1], ',');
      for (const ScannedFace& face : ours) {
        // The fixture folder holds several files, so the index alone does not identify a face; the
        // file name has to agree too.
        if (face.file != name || face.index != index) continue;
        matched++;
        EXPECT_NE(families.end(), std::find(families.begin(), families.end(), face.family))
            << face.family << " vs " << f[0];
        EXPECT_NE(styles.end(), std::find(styles.begin(), styles.end(), face.style))
            << face.style << " vs " << f[1];
      }
    }
    std::set<int> our_indexes;
    for (const ScannedFace& face : ours) {
      if (face.file == name) our_indexes.insert(face.index);
    }
    EXPECT_EQ(fc_indexes, our_indexes);
    // The sets alone would hide a face listed twice. With index 0 recorded two times both sets are
    // still {0}, but `matched` would be 2 against a size of 1.
    EXPECT_EQ((int)fc_indexes.size(), matched);
  }
}

// Covers an upper-case extension, an extension that is not scanned, and a file two folders down.
// Lookup names are family, space, style, except that Regular is dropped: "Upper" finds its face,
// whereas "Foo" does not find the one recorded as "Foo Bold Italic".
TEST(FolderFontScan, ExtensionsAndNames) {
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/upper.TTF", MakeFace("Upper", "Regular")));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/mac.dfont", MakeFace("Dfont", "Regular")));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/foo.otf", MakeFace("Foo", "Bold Italic")));
  ASSERT_EQ(0, system(("mkdir -p " + dir + "/sub/deeper").c_str()));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/sub/deeper/nested.ttf", MakeFace("Nested", "")));
  vx_folderfont_accessor accessor;
  accessor.AddPath(dir.c_str());
  accessor.EnumFontList(nullptr);
  struct Case {
    const char* name;
    bool present;
  } cases[] = {
      {"Upper", true}, {"Dfont", false},  {"Foo Bold Italic", true},
      {"Foo", false},  {"Nested ", true},  // an empty style leaves the space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.present, accessor.GetFont(c.name) != nullptr);
  }
}

// Links back to a folder already scanned are not followed again: three
// links to the folder itself would otherwise branch at every level.
TEST(FolderFontScan, LinkLoopsScannedOnce) {
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/a.ttf", MakeFace("Looped", "Regular")));
  for (const char* name : {"/l1", "/l2", "/l3"}) {
    ASSERT_EQ(0, symlink(dir.c_str(), (dir + name).c_str()));
  }
  std::string other = vxtest::ScratchDir();
  // The second listed folder has no font of its own, only a way back into the first. This checks
  // that visited folders are remembered across AddPath entries and not just within one of them.
  ASSERT_EQ(0, symlink(dir.c_str(), (other + "/back").c_str()));
  vx_folderfont_accessor accessor;
  accessor.AddPath(dir.c_str());
  accessor.AddPath(other.c_str());
  accessor.EnumFontList(nullptr);
  EXPECT_EQ(1, accessor.GetFaceCount());
  EXPECT_TRUE(accessor.GetFont("Looped"));
}

// Both files give the same lookup name, so the order of the AddPath calls decides. The later face
// is dropped rather than added as a second record, which is why the count stays at 1.
TEST(FolderFontScan, FirstFolderWins) {
  std::string a = vxtest::ScratchDir();
  std::string b = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(a + "/one.ttf", MakeFace("Same", "Regular")));
  ASSERT_TRUE(vxtest::WriteFile(b + "/two.ttf", MakeFace("Same", "Regular")));
  vx_folderfont_accessor accessor;
  accessor.AddPath(a.c_str());
  accessor.AddPath(b.c_str());
  accessor.EnumFontList(nullptr);
  vx_string path = static_cast<vx_fontface_record*>(accessor.GetFont("Same"))->m_FilePath;
  EXPECT_STREQ((a + "/one.ttf").c_str(), path.c_str());
  EXPECT_EQ(1, accessor.GetFaceCount());
}

TEST(FolderFontScan, CollectionRecordsAndDataSizes) {
  std::string dir = vxtest::ScratchDir();
  // Table offsets in a collection count from the start of the file, not of the face, so each face
  // is built for the position it will occupy.
  std::string ttc = MakeCollection(3, [](int i, size_t base) {
    return MakeFace("Coll" + std::to_string(i), "Regular", 0, base);
  });
  ASSERT_TRUE(vxtest::WriteFile(dir + "/c.ttc", ttc));
  std::string single = MakeFace("Single", "Regular");
  ASSERT_TRUE(vxtest::WriteFile(dir + "/s.ttf", single));
  vx_folderfont_accessor accessor;
  accessor.AddPath(dir.c_str());
  accessor.EnumFontList(nullptr);
  for (int i = 0; i < 3; i++) {
    std::string name = "Coll" + std::to_string(i);
    SCOPED_TRACE(name);
    void* h = accessor.GetFont(name.c_str());
    ASSERT_TRUE(h);
    // The handle is the face's record. Each face here takes 188 bytes (44 of header and directory,
    // 88 of OS/2, 56 of name with padding) after a 24-byte collection header, so the offsets are
    // 24, 212 and 400 in a 588-byte file. Table 0 means everything from the face to the end of the
    // file: 564, 376 and 188 bytes. The collection tag gives all 588.
    VX_DWORD offset = static_cast<vx_fontface_record*>(h)->m_FaceOffset;
    EXPECT_EQ(ttc.size() - offset, accessor.GetFontData(h, 0, nullptr, 0));
    EXPECT_EQ(ttc.size(), accessor.GetFontData(h, VX_FONTTAG_TTCF, nullptr, 0));
    // A table read through the directory gives the table's bytes.
    VX_BYTE buf[256];
    // The tag is the letters of "name" packed with the first in the highest byte. The length
    // returned is the table's own 54 bytes, not the 56 it takes up with padding, or the comparison
    // would fail on trailing zeros.
    VX_DWORD n = accessor.GetFontData(h, 0x6E616D65u, buf, sizeof(buf));
    EXPECT_EQ(MakeNameTable(name, "Regular"), std::string((char*)buf, n));
  }
  void* h = accessor.GetFont("Single");
  ASSERT_TRUE(h);
  // A zero size for the collection tag is how a caller learns that the face comes from a plain
  // file. An absent table and a null handle also answer 0.
  EXPECT_EQ(0u, accessor.GetFontData(h, VX_FONTTAG_TTCF, nullptr, 0));
  EXPECT_EQ(single.size(), accessor.GetFontData(h, 0, nullptr, 0));
  EXPECT_EQ(0u, accessor.GetFontData(h, 0x676C7966u /* glyf: absent */, nullptr, 0));
  EXPECT_EQ(0u, accessor.GetFontData(nullptr, 0, nullptr, 0));
}

// Files from a user-writable folder are untrusted: impossible counts and
// offsets are refused without reading outside the file, and the valid
// faces beside them are still listed.
TEST(FolderFontScan, HostileFilesAreRefused) {
  std::string dir = vxtest::ScratchDir();
  std::string good = MakeFace("Good", "Regular");
  struct Case {
    const char* file;
    std::string data;
  };
  // The file is 16 bytes long: it claims 4294967295 faces, holds one offset, and that offset
  // points at its very end. Four bytes per claimed face no longer fits in 32 bits, so a size check
  // done in 32-bit arithmetic would wrap.
  std::string huge_count = "ttcf";
  AppendBE32(huge_count, 0x00010000);
  AppendBE32(huge_count, 0xFFFFFFFF);
  AppendBE32(huge_count, 16);
  // Two offsets far outside a 20-byte file: one just below the signed 32-bit limit, the other the
  // largest unsigned value, where adding even a small header size wraps round to a low number.
  std::string bad_offsets = "ttcf";
  AppendBE32(bad_offsets, 0x00010000);
  AppendBE32(bad_offsets, 2);
  AppendBE32(bad_offsets, 0x7FFFFFF0);
  AppendBE32(bad_offsets, 0xFFFFFFFF);
  // Only the table count changes. 65535 entries would need a directory ending at byte 1048572, in
  // a file of 184 bytes; the two real entries are still intact, so the count itself has to be the
  // reason for refusal.
  std::string many_tables = good;
  PutBE16(many_tables, 4, 0xFFFF);
  // The patched position is 40: the 12-byte header, the 16-byte OS/2 entry, then tag, checksum and
  // offset of the second entry, 4 bytes each, which leads to its length.
  std::string name_past_end = good;
  // The second directory entry ('name') claims a length beyond the file.
  PutBE32(name_past_end, 12 + 16 + 12, 0x7FFFFFFF);
  // Six bytes: format 0, 65535 records, strings at 6. The records would need 786420 bytes and none
  // is there. The explicit length is required because the literal begins with a zero byte.
  std::string name_records = MakeSfnt({{"name", std::string("\0\0\xFF\xFF\0\x06", 6)}});
  // Here the records are sound and only the start of the strings is wrong: 65520 in a table of 50
  // bytes. Checking the record array alone would not catch it.
  std::string name_strings = MakeSfnt({{"name", [] {
                                          std::string t = MakeNameTable("Fam", "Regular");
                                          PutBE16(t, 4, 0xFFF0);  // storage past the table
                                          return t;
                                        }()}});
  const Case cases[] = {
      {"count.ttc", huge_count},
      {"offsets.ttc", bad_offsets},
      {"tables.ttf", many_tables},
      {"namelen.ttf", name_past_end},
      {"records.ttf", name_records},
      {"strings.ttf", name_strings},
      {"short.ttf", std::string("\0\1\0\0", 4)},
      {"empty.ttf", std::string()},
      {"good.ttf", good},
  };
  for (const Case& c : cases) ASSERT_TRUE(vxtest::WriteFile(dir + "/" + c.file, c.data));
  vx_folderfont_accessor accessor;
  accessor.AddPath(dir.c_str());
  accessor.EnumFontList(nullptr);
  EXPECT_EQ(1, accessor.GetFaceCount());
  EXPECT_TRUE(accessor.GetFont("Good"));
}

TEST(FolderFontScan, NameTableStrings) {
  std::string mac;  // one Mac Roman record
  AppendBE16(mac, 0);
  AppendBE16(mac, 2);
  // The strings start at 30: a 6-byte header and two records of 12.
  AppendBE16(mac, 30);
  // Each row is platform, encoding, language, name id, length, offset into the strings. The first
  // points at the 3 bytes of "Abc", one byte per character; the second at the 8 bytes after them,
  // two bytes per character, so its string starts at an odd offset.
  const unsigned recs[2][6] = {{1, 0, 0, 1, 3, 0}, {3, 1, 0x409, 2, 8, 3}};
  for (auto& r : recs)
    for (unsigned v : r) AppendBE16(mac, v);
  mac += "Abc";
  mac += std::string("\0B\0o\0l\0d", 8);
  struct Case {
    unsigned id;
    const char* expected;
  } cases[] = {{1, "Abc"}, {2, "Bold"}, {6, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(c.expected,
                 VX_GetNameFromTT((const VX_BYTE*)mac.data(), (VX_DWORD)mac.size(), c.id).c_str());
  }
  // Cut anywhere, the table never yields bytes past its end.
  for (size_t n = 0; n < mac.size(); n++) {
    // The cuts run from 0 to 40 of the 41 bytes and so fall inside the header, both records and
    // both strings. Id 2 is asked for because its record and its string come last.
    std::string cut = mac.substr(0, n);
    VX_GetNameFromTT((const VX_BYTE*)cut.data(), (VX_DWORD)cut.size(), 2);
  }
}

// Each face is reported once per code-page set it announces, then with 0.
TEST(FolderFontScan, ReportsCharsetsInOrder) {
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(
      vxtest::WriteFile(dir + "/jp.ttf", MakeFace("Kanji", "Regular", (1u << 17) | (1u << 18))));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/kr.ttf", MakeFace("Hangul", "Regular", 1u << 21)));
  vx_font_mgr mgr;
  // The manager takes the accessor over, so the test does not delete it. The folder is added first
  // because LoadInstalledFonts lists what the accessor knows at that moment.
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddPath(dir.c_str());
  mgr.SetSystemFontInfo(info);
  vx_font_mapper* mapper = mgr.GetBuiltinMapper();
  mapper->LoadInstalledFonts();
  // Bits 17 and 18 of the first file answer for character sets 128 and 134, bit 21 of the second
  // for 129. Neither file announces 136, and the closing report with 0 must not make a face the
  // answer for set 0.
  EXPECT_STREQ("Kanji", mapper->FindFaceNameByCharset(128).c_str());
  EXPECT_STREQ("Kanji", mapper->FindFaceNameByCharset(134).c_str());
  EXPECT_STREQ("Hangul", mapper->FindFaceNameByCharset(129).c_str());
  EXPECT_STREQ("", mapper->FindFaceNameByCharset(136).c_str());
  EXPECT_STREQ("", mapper->FindFaceNameByCharset(0).c_str());
}

// Font files are read once: a second listing (another mapper) hears of
// the same faces with the same character sets from the records, and only
// a folder added since is read.
TEST(FolderFontScan, FilesReadOnce) {
  class counting_accessor : public vx_linux_fontinfo {
   public:
    // Counts each file the scan hands over, then lets the real scan go on, so the records are the
    // same as without counting.
    void ScanFile(const vx_string& path) override {
      files++;
      vx_linux_fontinfo::ScanFile(path);
    }
    int files = 0;
  };
  const std::string dir = vxtest::ScratchDir() + "/a", more = vxtest::ScratchDir() + "/b";
  ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
  ASSERT_TRUE(
      vxtest::WriteFile(dir + "/jp.ttf", MakeFace("Kanji", "Regular", (1u << 17) | (1u << 18))));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/plain.ttf", MakeFace("Plain", "Regular", 0)));
  ASSERT_EQ(0, mkdir(more.c_str(), 0755));
  ASSERT_TRUE(vxtest::WriteFile(more + "/kr.ttf", MakeFace("Hangul", "Regular", 1u << 21)));
  counting_accessor* info = new counting_accessor;
  info->AddPath(dir.c_str());
  vx_font_mgr first_mgr;
  first_mgr.SetSystemFontInfo(info);
  vx_font_mapper* first = first_mgr.GetBuiltinMapper();
  first->LoadInstalledFonts();
  EXPECT_EQ(2, info->files);
  // A second mapper over the same accessor (lent, not handed over), after
  // a folder was added.
  class lent_accessor : public vxi_systemfont_accessor {
   public:
    explicit lent_accessor(vxi_systemfont_accessor* to) : m_To(to) {}
    // Deletes only this wrapper. The accessor behind it belongs to first_mgr, and releasing it
    // here as well would free it twice.
    void Release() override { delete this; }
    int EnumFontList(vx_font_mapper* mapper) override { return m_To->EnumFontList(mapper); }
    void* MapFont(int weight, int italic, int charset, int pitch_family, const char* face,
                  int& exact) override {
      return m_To->MapFont(weight, italic, charset, pitch_family, face, exact);
    }
    void* GetFont(const char* face) override { return m_To->GetFont(face); }
    VX_DWORD GetFontData(void* handle, VX_DWORD table, VX_LPBYTE buffer, VX_DWORD size) override {
      return m_To->GetFontData(handle, table, buffer, size);
    }
    int GetFaceName(void* handle, vx_string& name) override {
      return m_To->GetFaceName(handle, name);
    }
    int GetFontCharset(void* handle, int& charset) override {
      return m_To->GetFontCharset(handle, charset);
    }
    void DeleteFont(void* handle) override { m_To->DeleteFont(handle); }

   private:
    // Borrowed, so it must outlive the wrapper. It does: `second` is declared after `first_mgr`
    // and is therefore destroyed before it.
    vxi_systemfont_accessor* m_To;
  };
  info->AddPath(more.c_str());
  vx_font_mapper second(&first_mgr);
  second.SetSystemFontInfo(new lent_accessor(info));
  second.LoadInstalledFonts();
  // Two files from the first listing plus the one in the new folder. Reading everything again
  // would make it 5.
  EXPECT_EQ(3, info->files);
  // The first mapper was filled before the second folder was added and is not updated afterwards,
  // so only the second one knows a face for 129.
  struct charset_case {
    int charset;
    const char* first;
    const char* second;
  } cases[] = {{128, "Kanji", "Kanji"}, {134, "Kanji", "Kanji"}, {129, "", "Hangul"}, {0, "", ""}};
  for (const charset_case& c : cases) {
    SCOPED_TRACE(c.charset);
    EXPECT_STREQ(c.first, first->FindFaceNameByCharset(c.charset).c_str());
    EXPECT_STREQ(c.second, second.FindFaceNameByCharset(c.charset).c_str());
  }
  EXPECT_EQ(first->GetInstalledFonts().GetSize() + 1, second.GetInstalledFonts().GetSize());
}

TEST(SystemFontFolders, HomeFallsBackToPasswordDatabase) {
  const char* saved = getenv("HOME");
  // Copied at once, since the pointer from getenv may no longer be valid after the environment
  // changes. Later `saved` only tells whether the variable existed.
  std::string keep = saved ? saved : "";
  unsetenv("HOME");
  struct passwd* pw = getpwuid(getuid());
  ASSERT_TRUE(pw);
  EXPECT_STREQ(pw->pw_dir, VX_GetHomeFolder().c_str());
  // Created while HOME is unset, so the user folder in its list can only come from the password
  // database.
  vxi_systemfont_accessor* info = vxi_systemfont_accessor::CreateDefault();
  vx_linux_fontinfo* linux_info = static_cast<vx_linux_fontinfo*>(info);
  bool user_folder = false;
  for (int i = 0; i < linux_info->GetFolderCount(); i++) {
    if (std::string(linux_info->GetFolder(i).c_str()) ==
        std::string(pw->pw_dir) + "/.local/share/fonts") {
      user_folder = true;
    }
  }
  EXPECT_TRUE(user_folder);
  info->Release();
  setenv("HOME", "/tmp/fonthome", 1);
  EXPECT_STREQ("/tmp/fonthome", VX_GetHomeFolder().c_str());
  // An unset variable is put back as unset, not as an empty string, which later tests could tell
  // apart.
  if (saved) {
    setenv("HOME", keep.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(SystemFontFolders, DefaultFoldersInOrder) {
  vxi_systemfont_accessor* info = vxi_systemfont_accessor::CreateDefault();
  vx_linux_fontinfo* linux_info = static_cast<vx_linux_fontinfo*>(info);
  std::vector<std::string> folders;
  for (int i = 0; i < linux_info->GetFolderCount(); i++) {
    folders.push_back(linux_info->GetFolder(i).c_str());
  }
  std::string home = VX_GetHomeFolder().c_str();
  // The order matters because the first folder wins for faces of the same name: the user's own
  // fonts take precedence over those of the system.
  std::vector<std::string> expected_start = {home + "/.local/share/fonts", home + "/.fonts",
                                             "/usr/share/fonts", "/usr/local/share/fonts"};
  ASSERT_GE(folders.size(), expected_start.size());
  for (size_t i = 0; i < expected_start.size(); i++) EXPECT_EQ(expected_start[i], folders[i]);
  // Folders inside one already listed are not scanned twice.
  for (size_t i = 4; i < folders.size(); i++) {
    // A result other than 0 means the path does not begin with that prefix; not finding it at all
    // passes too. The closing slash keeps a sibling such as /usr/share/fonts-x from counting as
    // inside.
    EXPECT_NE(0u, folders[i].find("/usr/share/fonts/")) << folders[i];
  }
  info->Release();
}

// Standard names and CJK requests land on the URW, Liberation and Noto faces.
TEST(SystemFontFolders, MapFontOntoPackagedFaces) {
  std::string full =
      MakeFixtureFolder({Urw("NimbusSans-Regular.otf"), Urw("NimbusMonoPS-Bold.otf"),
                         Liberation("LiberationSerif-Regular.ttf"),
                         Liberation("LiberationMono-Regular.ttf"), Noto("NotoSansCJK-Regular.ttc"),
                         Noto("NotoSerifCJK-Regular.ttc"), Noto("NotoSansCJK-Bold.ttc")});
  vx_linux_fontinfo info;
  info.AddPath(full.c_str());
  info.EnumFontList(nullptr);
  // `expected` is the lookup name, with any style but Regular appended. `exact` is 1 for standard
  // font names even when no face is found, as for Helvetica-Bold. In `pitch_family`, 1 asks for
  // fixed pitch and 0x10 for serif: at weight 700 MS-Mincho gets the bold sans face without 0x10
  // and keeps the serif one with it.
  struct Case {
    const char* name;
    int weight;
    int charset;
    int pitch_family;
    const char* expected;  // null: no face
    int exact;
  } cases[] = {
      {"Helvetica", 400, 0, 0, "Nimbus Sans", 1},
      {"Times-Roman", 400, 0, 0x10, "Liberation Serif", 1},  // URW missing: fallback
      {"Courier-Bold", 700, 0, 1, "Nimbus Mono PS Bold", 1},
      {"Helvetica-Bold", 700, 0, 0, nullptr, 1},  // neither family has it here
      {"Liberation Mono", 400, 0, 1, "Liberation Mono", 0},
      {"Unknown", 400, 0, 1, "Liberation Mono", 0},  // fixed pitch
      {"Unknown", 400, 0, 0, nullptr, 0},
      {"Unknown", 400, 2, 0, nullptr, 0},
      {"MS-Gothic", 400, 128, 0, "Noto Sans CJK JP Bold", 0},
      {"MS-Mincho", 400, 128, 0, "Noto Serif CJK JP", 0},
      {"MS-Mincho", 700, 128, 0, "Noto Sans CJK JP Bold", 0},
      {"MS-Mincho", 700, 128, 0x10, "Noto Serif CJK JP", 0},
      {"Batang", 400, 129, 0, "Noto Serif CJK KR", 0},
      {"SimSun", 400, 134, 0, "Noto Sans CJK SC", 0},
      {"MingLiU", 400, 136, 0, "Noto Sans CJK TC", 0},
      {"Unknown", 400, 177, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.charset));
    int exact = 0;
    void* h = info.MapFont(c.weight, 0, c.charset, c.pitch_family, c.name, exact);
    vx_string face;
    // For the rows without a face the name has to stay empty, which is what the comparison with ""
    // relies on.
    info.GetFaceName(h, face);
    EXPECT_STREQ(c.expected ? c.expected : "", face.c_str());
    EXPECT_EQ(c.exact, exact);
  }
}

// Every TrueType, OpenType or collection file fontconfig knows lies in a
// folder the default accessor scans.
TEST(SystemFontFolders, CoverFontconfigFiles) {
  ASSERT_TRUE(vxtest::HaveTool("fc-list")) << "fc-list (package fontconfig) is needed";
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("fc-list --format '%{file}\\n'", &out));
  vxi_systemfont_accessor* info = vxi_systemfont_accessor::CreateDefault();
  vx_linux_fontinfo* linux_info = static_cast<vx_linux_fontinfo*>(info);
  int checked = 0;
  for (const std::string& file : Split(out, '\n')) {
    // Without this, size() - 4 would wrap for a shorter line and substr would throw.
    if (file.size() < 4) continue;
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) c = (char)toupper((unsigned char)c);
    if (ext != ".TTF" && ext != ".OTF" && ext != ".TTC") continue;
    checked++;
    bool covered = false;
    for (int i = 0; i < linux_info->GetFolderCount(); i++) {
      // The added slash limits the prefix match to whole folder names: /usr/share/fonts must not
      // cover a file in /usr/share/fonts2.
      std::string folder = std::string(linux_info->GetFolder(i).c_str()) + "/";
      if (file.compare(0, folder.size(), folder) == 0) covered = true;
    }
    EXPECT_TRUE(covered) << file;
  }
  // Keeps the test from passing on an empty list, where the loop would have checked nothing.
  EXPECT_GT(checked, 0);
  info->Release();
}
