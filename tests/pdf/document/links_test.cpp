// Destinations, filespecs and link annotations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docdata_test_util.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_text.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_stream.h"

using pdftest::Parse;
using pdftest::Str;
using pdftest::WStr;

namespace {

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// Hands the library's string to gtest as std::wstring, which compares by content with the wide
// literals in the tables below.
std::wstring W(const vx_wstring& s) { return WStr(s); }

// The serialised object without the spaces the writer puts between tokens.
std::string Compact(const pdf_object* obj) {
  std::string out;
  // Only the space character goes, wherever it stands, so tokens run together: "[0 /FitR 1.5 2]"
  // becomes "[0/FitR1.52]" and "4 0 R" becomes "40R". Expected texts have to be written in that
  // form.
  for (char c : pdftest::Write(obj))
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// ------------------------------------------------------------- destinations

TEST(Dest, ZoomModesPagesAndParams) {
  struct row {
    const char* text;
    // 0 stands for no known mode: an unknown name, a string in the mode's place, a missing mode,
    // or an object that is not an array.
    int zoom;
    int page;  // GetPageIndex without a document (page numbers only)
    // Counts the elements after page and mode and does not go below zero. "[3 /XYZ 0 0 1]" has
    // five elements and gives 3; "[9]" has one and gives 0.
    int params;
    // GetParam(0) reads 0 when the parameter is absent, so a 0 in this column does not tell a
    // stored zero from a missing one; HasParam makes that difference.
    float param0;
  } rows[] = {
      {"[3 /XYZ 0 0 1]", PDFZOOM_XYZ, 3, 3, 0},
      {"[0 /Fit]", PDFZOOM_FITPAGE, 0, 0, 0},
      {"[1 /FitH 700]", PDFZOOM_FITHORZ, 1, 1, 700},
      {"[2 /FitV 50.5]", PDFZOOM_FITVERT, 2, 1, 50.5f},
      {"[4 /FitR 1 2 3 4]", PDFZOOM_FITRECT, 4, 4, 1},
      {"[5 /FitB]", PDFZOOM_FITBBOX, 5, 0, 0},
      {"[6 /FitBH 10]", PDFZOOM_FITBHORZ, 6, 1, 10},
      {"[7 /FitBV 20]", PDFZOOM_FITBVERT, 7, 1, 20},
      {"[8 /Zoom 1]", 0, 8, 1, 1},
      {"[9 (FitH) 1]", 0, 9, 1, 1},  // a string is not a mode name
      {"[9]", 0, 9, 0, 0},
      {"[]", 0, 0, 0, 0},
      {"[/Fit]", 0, 0, 0, 0},
      {"(chapter1)", 0, 0, 0, 0},
  };
  for (const row& r : rows) {
    obj_ptr obj(Parse(r.text));
    // A failed parse has to stop the test here. Rows such as "[]" expect nothing but zeros, which
    // an empty destination gives too, so the failure could pass for a success.
    ASSERT_TRUE(obj) << r.text;
    pdf_dest dest(obj.get());
    EXPECT_EQ(dest.GetZoomMode(), r.zoom) << r.text;
    EXPECT_EQ(dest.GetPageIndex(nullptr), r.page) << r.text;
    EXPECT_EQ(dest.GetParamCount(), r.params) << r.text;
    EXPECT_FLOAT_EQ(dest.GetParam(0), r.param0) << r.text;
  }
  // A destination without an object answers with 0 and empty text, so callers may ask it for mode,
  // page and parameters without testing IsNull first.
  pdf_dest none;
  EXPECT_EQ(none.GetZoomMode(), 0);
  EXPECT_EQ(none.GetPageIndex(nullptr), 0);
  EXPECT_EQ(Str(none.GetRemoteName()), "");
  EXPECT_EQ(none.GetParam(0), 0);

  // A destination may also be a mere name to be looked up elsewhere. It can be stored as a string
  // or as a name object, and GetRemoteName gives the text of both.
  obj_ptr named(Parse("(chapter1)"));
  EXPECT_EQ(Str(pdf_dest(named.get()).GetRemoteName()), "chapter1");
  obj_ptr name(Parse("/sec2"));
  EXPECT_EQ(Str(pdf_dest(name.get()).GetRemoteName()), "sec2");
}

TEST(Dest, NullParamsOfXyzAreNotNumbers) {
  // In an XYZ destination null means that the viewer keeps its current value, which is not the
  // same as 0. Parameter i is array element i + 2: index 1 is the 500, index 3 lies past the end.
  obj_ptr obj(Parse("[0 /XYZ null 500 null]"));
  pdf_dest dest(obj.get());
  EXPECT_FALSE(dest.HasParam(0));
  EXPECT_TRUE(dest.HasParam(1));
  EXPECT_FALSE(dest.HasParam(2));
  EXPECT_FALSE(dest.HasParam(3));
  EXPECT_FLOAT_EQ(dest.GetParam(1), 500);
  // A null parameter reads as 0, just like an absent one, so code that must keep the current
  // position or zoom has to ask HasParam first.
  EXPECT_EQ(dest.GetParam(0), 0);
  // With the offset of two simply added, index -1 would land on the mode name; a negative index
  // has to give 0 instead.
  EXPECT_EQ(dest.GetParam(-1), 0);
}

// Parameters follow page and mode; anything else (not an array, or an
// array from a damaged file without both) is left as it was.
TEST(Dest, AddParamAppendsAfterPageAndMode) {
  obj_ptr obj(Parse("[0 /FitR]"));
  pdf_dest dest(obj.get());
  // The destination writes into the array that obj owns. Parameters are appended in call order, so
  // for FitR the caller must add them in the order the mode defines.
  EXPECT_TRUE(dest.AddParam(1.5f));
  EXPECT_TRUE(dest.AddParam(2));
  EXPECT_EQ(Compact(obj.get()), "[0/FitR1.52]");
  // In "[0]" an appended number would land in the mode's place and in "[]" in the page's place, so
  // AddParam must refuse arrays with fewer than two elements.
  for (const char* text : {"(x)", "[0]", "[]"}) {
    SCOPED_TRACE(text);
    obj_ptr other(Parse(text));
    EXPECT_FALSE(pdf_dest(other.get()).AddParam(1));
    // The text is parsed a second time to get an untouched twin, so both sides pass through the
    // same writer and its formatting cannot cause a difference.
    EXPECT_EQ(Compact(other.get()), Compact(obj_ptr(Parse(text)).get()));
  }
}

TEST(Dest, PageDictionariesOfADocument) {
  pdfopen::context_scope ctx;
  pdfopen::opened file(pdfopen::BuildPdf(pdfopen::SimpleDocBodies(3)).data);
  ASSERT_EQ(file.result(), 0);
  pdf_document* doc = file.doc();
  // The document is passed to the parser so that "5 0 R" can be resolved in it. The three pages
  // are objects 3, 4 and 5, which makes object 5 page index 2.
  obj_ptr obj(Parse("[5 0 R /Fit]", doc));
  pdf_dest dest(obj.get());
  EXPECT_EQ(dest.GetPageIndex(doc), 2);
  EXPECT_EQ(dest.GetPageObjNum(), 5);
  // A dictionary that is not a page of the document.
  obj_ptr other(Parse("[2 0 R /Fit]", doc));
  // An object that exists but is not a page gives -1, while the dangling reference below gives 0,
  // the same answer as for the first page.
  EXPECT_EQ(pdf_dest(other.get()).GetPageIndex(doc), -1);
  // A dangling reference names no page.
  obj_ptr dangling(Parse("[99 0 R /Fit]", doc));
  EXPECT_EQ(pdf_dest(dangling.get()).GetPageIndex(doc), 0);

  pdf_dest made = pdf_dest::Create(doc, 1, PDFZOOM_FITHORZ);
  ASSERT_FALSE(made.IsNull());
  // Neither Create nor pdf_dest frees the new array. Until it is stored in a document it belongs
  // to the caller, so the test takes it over here.
  obj_ptr owner(made.GetObject());
  EXPECT_EQ(Compact(made.GetObject()), "[40R/FitH]");
  EXPECT_EQ(made.GetPageIndex(doc), 1);
  // The document has three pages, so index 3 is the first one past the end. The modes run from 1
  // to 8, so 9 in the next line is the first unknown mode. Both give a null destination and no
  // half-built array.
  EXPECT_TRUE(pdf_dest::Create(doc, 3, PDFZOOM_FITPAGE).IsNull());
  EXPECT_TRUE(pdf_dest::Create(doc, 0, 9).IsNull());
  // Without a document there is no page to refer to or to check against, so the page is stored as
  // the plain number 7 and not as a reference.
  pdf_dest remote = pdf_dest::Create(nullptr, 7, PDFZOOM_XYZ);
  obj_ptr remote_owner(remote.GetObject());
  EXPECT_EQ(Compact(remote.GetObject()), "[7/XYZ]");
}

// ---------------------------------------------------- file-name conversions

TEST(FileSpecPath, EncodeToPdfForm) {
  struct row {
    // A letter and a colon count as a drive only when a separator or the end follows: "C:" gives
    // "/C", but "C:dir\f.pdf" keeps its colon, as does "1:x". Backslashes become slashes, and the
    // two that open a server path become one slash.
    const wchar_t* path;
    const wchar_t* pdf;
  } rows[] = {
      {L"C:\\dir\\f.pdf", L"/C/dir/f.pdf"},
      {L"c:/dir/f.pdf", L"/c/dir/f.pdf"},
      {L"C:dir\\f.pdf", L"C:dir/f.pdf"},  // "C:dir" is a name on this platform
      {L"C:", L"/C"},
      {L"C:\\", L"/C/"},
      {L"\\\\server\\share\\f.pdf", L"/server/share/f.pdf"},
      {L"/home/me/form.pdf", L"/home/me/form.pdf"},
      {L"dir/f.pdf", L"dir/f.pdf"},
      {L"dir\\f.pdf", L"dir/f.pdf"},
      {L"../up/f.pdf", L"../up/f.pdf"},
      {L"f.pdf", L"f.pdf"},
      {L"a", L"a"},  // one-character names are names too
      {L"", L""},
      // On this platform ":" is an ordinary character of a name.
      {L"Mac HD:docs:f.pdf", L"Mac HD:docs:f.pdf"},
      {L"notes:v2.pdf", L"notes:v2.pdf"},
      {L"1:x", L"1:x"},
      {L"/r\u00e9sum\u00e9/\u4e2d.pdf", L"/r\u00e9sum\u00e9/\u4e2d.pdf"},
  };
  for (const row& r : rows) EXPECT_EQ(W(PDF_FileSpec_EncodeFileName(r.path)), r.pdf) << W(r.path);
  EXPECT_EQ(W(PDF_FileSpec_EncodeFileName(nullptr)), L"");
}

TEST(FileSpecPath, DecodeToPosixPath) {
  struct row {
    // Decoding leaves slash paths as they are, so "/C" stays a directory name and is not read as a
    // drive. Backslashes are converted only in text that starts like a Windows path, with a drive
    // or two backslashes; the one in "in\/out" is part of a name and stays.
    const wchar_t* pdf;
    const wchar_t* path;
  } rows[] = {
      {L"/C/dir/f.pdf", L"/C/dir/f.pdf"},
      {L"/Users/me/form.pdf", L"/Users/me/form.pdf"},
      {L"/Mac HD/form.pdf", L"/Mac HD/form.pdf"},
      {L"dir/f.pdf", L"dir/f.pdf"},
      {L"f.pdf", L"f.pdf"},
      {L"a", L"a"},
      {L"", L""},
      {L"in\\/out", L"in\\/out"},
      // Windows paths stored as they were by careless writers.
      {L"C:\\dir\\f.pdf", L"/C/dir/f.pdf"},
      {L"\\\\server\\share\\f.pdf", L"/server/share/f.pdf"},
  };
  for (const row& r : rows) EXPECT_EQ(W(PDF_FileSpec_DecodeFileName(r.pdf)), r.path) << W(r.pdf);

  // POSIX paths survive a round trip through the PDF form.
  const wchar_t* posix[] = {L"/home/me/f.pdf", L"rel/f.pdf", L"f", L"a:b", L"/x y/\u00e9"};
  // None of these paths holds a backslash, because encoding turns backslashes into slashes and
  // decoding could not bring them back. "a:b" survives since no separator follows its colon.
  for (const wchar_t* p : posix)
    EXPECT_EQ(W(PDF_FileSpec_DecodeFileName(PDF_FileSpec_EncodeFileName(p))), p);
}

TEST(FileSpecPath, Win32PathsBothWays) {
  struct row {
    // Here the first directory decides, unlike in DecodeFileName: a single letter, as in "/C/dir",
    // becomes a drive, and a longer word, as in "/server/share", becomes a server. In a dictionary
    // UF goes before F and DOS is the fallback; a URL keeps its slashes.
    const char* stored;  // the filespec object
    const wchar_t* win;
  } read_rows[] = {
      {"(/C/dir/f.fdf)", L"C:\\dir\\f.fdf"},
      {"(/server/share/f.fdf)", L"\\\\server\\share\\f.fdf"},
      {"(dir/f.fdf)", L"dir\\f.fdf"},
      {"(/C)", L"C:\\"},
      {"(f.fdf)", L"f.fdf"},
      {"<< /F (/D/x.fdf) >>", L"D:\\x.fdf"},
      {"<< /UF (/E/u.fdf) /F (/D/x.fdf) >>", L"E:\\u.fdf"},
      {"<< /DOS (old.fdf) >>", L"old.fdf"},
      {"<< /FS /URL /F (http://h/x?a=1/2) >>", L"http://h/x?a=1/2"},
      {"<< /Unix (/u/x.fdf) >>", L""},  // only DOS is a Windows name
      {"42", L""},
  };
  for (const row& r : read_rows) {
    obj_ptr obj(Parse(r.stored));
    EXPECT_EQ(W(PDF_FileSpec_GetWin32Path(obj.get())), r.win) << r.stored;
  }
  EXPECT_EQ(W(PDF_FileSpec_GetWin32Path(nullptr)), L"");

  struct wrow {
    // With these functions a letter and a colon are a drive even without a separator, so
    // "C:dir\f.fdf" is stored as "/C/dir/f.fdf", whereas EncodeFileName leaves that colon in
    // place.
    const wchar_t* win;
    const char* pdf;
  } write_rows[] = {
      {L"C:\\dir\\f.fdf", "/C/dir/f.fdf"},
      {L"C:dir\\f.fdf", "/C/dir/f.fdf"},
      {L"\\\\server\\share\\f.fdf", "/server/share/f.fdf"},
      {L"dir\\f.fdf", "dir/f.fdf"},
      {L"dir/sub\\f.fdf", "dir/sub/f.fdf"},
  };
  for (const wrow& r : write_rows) {
    // A string object is rewritten in place, so each row starts from a new one and an unchanged
    // "(old)" would show that nothing was written.
    obj_ptr str(Parse("(old)"));
    PDF_FileSpec_SetWin32Path(str.get(), r.win);
    EXPECT_EQ(Str(str->GetString()), r.pdf) << W(r.win);
    // And reading it back gives the Windows path (with backslashes).
    vx_wstring back = PDF_FileSpec_GetWin32Path(str.get());
    // The stored form cannot tell "C:dir" from "C:\dir", so the path read back is absolute. For
    // "C:dir\f.fdf" character 2 is "d" and a backslash is inserted, giving "C:\dir\f.fdf". The
    // length test guards the access to character 2.
    vx_wstring expected(r.win);
    expected.Replace(L'/', L'\\');
    if (expected.GetLength() > 2 && expected[1] == L':' && expected[2] != L'\\')
      expected.Insert(2, L'\\');
    EXPECT_EQ(W(back), W(expected)) << W(r.win);
  }
  // The old entry marks the dictionary as a URL. Storing a path has to remove FS, or the new path
  // would be read back as a URL without conversion. F gets the name as UTF-8 bytes and UF as a
  // text string.
  obj_ptr dict(Parse("<< /Type /Filespec /FS /URL /F (http://x) >>"));
  PDF_FileSpec_SetWin32Path(dict.get(), L"C:\\\u00e9.fdf");
  pdf_dictionary* d = dict->GetDict();
  EXPECT_FALSE(d->KeyExist("FS"));
  EXPECT_EQ(Str(d->GetString("F")), "/C/\xC3\xA9.fdf");
  EXPECT_EQ(W(d->GetUnicodeText("UF")), L"/C/\u00e9.fdf");
}

// -------------------------------------------------------- filespecs

TEST(FileSpec, FileNameFromKeys) {
  struct row {
    // UF goes before F, but an empty UF is passed over. Without both, DOS or Mac is taken before
    // Unix. The name found still goes through decoding, which is why the stored "C:\dir\f.pdf"
    // comes out as "/C/dir/f.pdf".
    const char* text;
    int ok;
    const wchar_t* name;
  } rows[] = {
      {"<< /F (/Users/me/form.pdf) >>", 1, L"/Users/me/form.pdf"},
      {"<< /F (/Mac HD/form.pdf) >>", 1, L"/Mac HD/form.pdf"},
      {"<< /FS /URL /F (https://example.org/a b) >>", 1, L"https://example.org/a b"},
      {"<< /UF <FEFF00E9002E007000640066> /F (e.pdf) >>", 1, L"\u00e9.pdf"},
      {"<< /UF () /F (fallback.pdf) >>", 1, L"fallback.pdf"},
      // F in UTF-8, in UTF-16 with a byte-order mark, in PDFDocEncoding.
      {"<< /F <C3A92E706466> >>", 1, L"\u00e9.pdf"},
      {"<< /F <FEFF00E9> >>", 1, L"\u00e9"},
      {"<< /F <E92E706466> >>", 1, L"\u00e9.pdf"},
      {"<< /DOS (DOS.PDF) /Unix (unix.pdf) >>", 1, L"DOS.PDF"},
      {"<< /Mac (mac.pdf) /Unix (unix.pdf) >>", 1, L"mac.pdf"},
      {"<< /Unix (/u/unix.pdf) >>", 1, L"/u/unix.pdf"},
      {"<< /F (C:\\\\dir\\\\f.pdf) >>", 1, L"/C/dir/f.pdf"},
      {"<< /F (a) >>", 1, L"a"},
      {"<< /Type /Filespec >>", 0, L""},
      {"(plain.pdf)", 1, L"plain.pdf"},
      {"7", 0, L""},
  };
  for (const row& r : rows) {
    obj_ptr obj(Parse(r.text));
    vx_wstring name;
    // The bytes C3 A9 are valid UTF-8 for one letter. A lone E9 before a full stop is not valid
    // UTF-8, so that F is read as PDFDocEncoding and gives the same letter. When the result is 0,
    // name stays empty.
    EXPECT_EQ(pdf_file_spec(obj.get()).GetFileName(name), r.ok) << r.text;
    EXPECT_EQ(W(name), r.name) << r.text;
  }
  vx_wstring name;
  // The cast selects the constructor that wraps an existing object; the one without arguments
  // would make a new filespec dictionary instead.
  EXPECT_FALSE(pdf_file_spec((pdf_object*)nullptr).GetFileName(name));
}

TEST(FileSpec, SetFileNameAndUrl) {
  pdf_file_spec fs;
  // The default constructor makes a new dictionary and pdf_file_spec does not free it, so the test
  // has to own it unless it is added to a document.
  obj_ptr owner(fs.GetObject());
  EXPECT_EQ(Compact(fs.GetObject()), "<</Type/Filespec>>");
  EXPECT_FALSE(fs.IsURL());
  fs.SetFileName(L"C:\\forms\\v\u00e9.pdf", 0);
  pdf_dictionary* d = fs.GetObject()->GetDict();
  EXPECT_EQ(Str(d->GetString("F")), "/C/forms/v\xC3\xA9.pdf");
  EXPECT_EQ(W(d->GetUnicodeText("UF")), L"/C/forms/v\u00e9.pdf");
  vx_wstring name;
  ASSERT_TRUE(fs.GetFileName(name));
  EXPECT_EQ(W(name), L"/C/forms/v\u00e9.pdf");

  // The last argument 1 marks a URL. GetFileName prefers UF to F, so the UF left by the path above
  // must not survive with its old value, or the old name would come back here.
  fs.SetFileName(L"https://example.org/a\\b", 1);
  EXPECT_TRUE(fs.IsURL());
  ASSERT_TRUE(fs.GetFileName(name));
  EXPECT_EQ(W(name), L"https://example.org/a\\b");  // a URL is kept as given

  obj_ptr str(Parse("(old.pdf)"));
  // A string filespec has no room for separate F and UF entries, so its own text is replaced by
  // the encoded path.
  PDF_FileSpec_SetFileName(str.get(), L"dir\\new.pdf", 0);
  EXPECT_EQ(Str(str->GetString()), "dir/new.pdf");
  obj_ptr num(Parse("3"));
  PDF_FileSpec_SetFileName(num.get(), L"x", 0);  // left alone
  EXPECT_EQ(Compact(num.get()), "3");
}

TEST(FileSpecDeathTest, SetFileNameNeedsObject) {
  // Reading the name from a null filespec just fails, but setting one aborts. The patterns are the
  // text of the asserted conditions, so renaming m_pObj or obj means changing them as well.
  pdf_file_spec fs((pdf_object*)nullptr);
  EXPECT_DEATH(fs.SetFileName(L"x", 0), "m_pObj != nullptr");
  EXPECT_DEATH(PDF_FileSpec_SetFileName(nullptr, L"x", 0), "obj != nullptr");
}

TEST(FileSpec, EmbeddedFiles) {
  pdfopen::context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  struct row {
    const wchar_t* path;
    // The name is the last part of the path without the spaces around it, or "Embedded File" when
    // nothing is left. The drive path gives "report.txt" because its backslashes count as
    // separators; "C:report.txt" has none and stays whole.
    const wchar_t* name;
  } rows[] = {
      {L"/tmp/", L"Embedded File"},          {L"", L"Embedded File"},
      {L"/home/me/ data.csv ", L"data.csv"}, {L"C:\\x\\report.txt", L"report.txt"},
      {L"C:report.txt", L"C:report.txt"},  // a name on this platform
      {L"notes:v2.txt", L"notes:v2.txt"},
  };
  for (const row& r : rows) {
    std::string bytes = "payload";
    std::unique_ptr<vxi_stream_reader> reader(
        vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)bytes.data(), bytes.size(), 0));
    pdf_file_spec fs;
    obj_ptr owner(fs.GetObject());
    // The document is needed because a PDF stream must be an indirect object: the new stream is
    // added to doc, hence its object number below. The filespec dictionary itself stays outside
    // the document and belongs to owner.
    ASSERT_TRUE(fs.SetEmbeddedFile(&doc, reader.get(), r.path));
    reader.reset();  // the data were copied
    vx_wstring name;
    ASSERT_TRUE(fs.GetFileName(name));
    EXPECT_EQ(W(name), r.name) << W(r.path);
    pdf_stream* stream = fs.GetFileStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(stream->GetObjNum(), 0u);
    // The raw size equals the payload's size, so the data are stored without a filter and the raw
    // bytes can be compared directly in the next line.
    EXPECT_EQ(stream->GetRawSize(), bytes.size());
    EXPECT_EQ(std::string((const char*)stream->GetMemoryData(), stream->GetRawSize()), bytes);
    EXPECT_EQ(Str(stream->GetDict()->GetString("Type")), "EmbeddedFile");
  }

  // A stream filespec is replaced by the new stream.
  std::string bytes = "abc";
  std::unique_ptr<vxi_stream_reader> reader(
      vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)bytes.data(), bytes.size(), 0));
  pdf_dictionary* sd = new pdf_dictionary;
  pdf_stream* old = new pdf_stream(nullptr, 0, sd);
  sd->m_pContainer = old;
  // From here the document owns the stream and its dictionary, so no obj_ptr may hold them.
  doc.AddIndirectObject(old);
  pdf_file_spec stream_spec(old);
  ASSERT_TRUE(stream_spec.SetEmbeddedFile(&doc, reader.get(), L"a.txt"));
  // The old pointer is only compared here, not followed. When the filespec is itself a stream,
  // embedding a file gives it another object, so a caller must fetch GetObject again after
  // SetEmbeddedFile.
  EXPECT_NE(stream_spec.GetObject(), old);
  EXPECT_EQ(stream_spec.GetFileStream(), stream_spec.GetObject());
  EXPECT_EQ(stream_spec.GetFileStream()->GetRawSize(), 3u);
}

TEST(FileSpec, FileStreams) {
  pdfopen::context_scope ctx;
  pdfopen::opened file(
      pdfopen::BuildPdf({"<< /Type /Catalog >>", "<< /Length 3 >>\nstream\nabc\nendstream",
                         "<< /F (a) /EF << /F 2 0 R >> >>", "<< /F (b) /EF << /UF 2 0 R >> >>",
                         "<< /F (c) /EF << /F 1 0 R >> >>"})
          .data);
  ASSERT_EQ(file.result(), 0);
  pdf_document* doc = file.doc();
  pdf_object* stream = doc->GetIndirectObject(2);
  EXPECT_EQ(pdf_file_spec(doc->GetIndirectObject(3)).GetFileStream(), stream);
  EXPECT_EQ(pdf_file_spec(doc->GetIndirectObject(4)).GetFileStream(), stream);
  // The EF entry of object 5 leads to the catalog, a dictionary and not a stream, so there is no
  // file. Objects 3 and 4 show that the stream is found under F as well as under UF.
  EXPECT_EQ(pdf_file_spec(doc->GetIndirectObject(5)).GetFileStream(), nullptr);
  EXPECT_EQ(pdf_file_spec(stream).GetFileStream(), stream);
  // A reference is followed to the dictionary it names before the EF entry is looked up.
  obj_ptr ref(Parse("3 0 R", doc));
  EXPECT_EQ(pdf_file_spec(ref.get()).GetFileStream(), stream);
}

// ------------------------------------------------------------------- links

TEST(Links, OverlappingLinksAndKinds) {
  pdfopen::context_scope ctx;
  std::vector<std::string> bodies =
      docdata::CleanDocBodies(2, "/Names << /Dests 9 0 R >> /Dests << /old [4 0 R /Fit] >>");
  // Object n is bodies[n - 1], so index 2 is page object 3, and the order of the push_back calls
  // below gives the annotations numbers 5 to 8 and the name tree number 9. Object 99 does not
  // exist.
  bodies[2] =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 99 0 "
      "R] >>";
  bodies.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 100 100] /Dest (intro) >>");  // 5
  // The corners are stored in reverse order, so hit testing must normalise the rectangle first;
  // otherwise no point could lie inside this link.
  bodies.push_back(
      "<< /Type /Annot /Subtype /Link /Rect [150 150 50 50] /A << /S /URI /URI (x) >> >>");  // 6
  // This annotation covers all the points tried below except the one at x = -1. If it counted as a
  // link, the point (200, 200) would find it.
  bodies.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 500 500] >>");                 // 7
  bodies.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest /old >>");        // 8
  bodies.push_back("<< /Names [(intro) << /D [4 0 R /XYZ 0 700 0] >>] >>");                  // 9
  pdfopen::opened file(pdfopen::BuildPdf(bodies).data);
  ASSERT_EQ(file.result(), 0);
  pdf_document* doc = file.doc();
  pdf_dictionary* page = doc->GetPage(0);
  pdf_link_list list;
  ASSERT_EQ(list.CountLinks(page), 3);  // the Text annotation and the missing object are skipped
  // Both calls must return the same list: it is built once for a page and then kept by the
  // pdf_link_list.
  EXPECT_EQ(list.GetPageLinks(page), list.GetPageLinks(page));
  EXPECT_EQ(list.CountLinks(doc->GetPage(1)), 0);
  EXPECT_EQ(list.CountLinks(nullptr), 0);

  struct row {
    float x, y;
    // The first match in Annots order wins: (75, 75) lies in 5 and 6, and (5, 5) in 5 and 8, yet
    // both give 5. (120, 120) lies in 6 alone. (100, 100) is a corner of 5, so the border belongs
    // to the link.
    int objnum;  // 0: none
  } rows[] = {{75, 75, 5}, {5, 5, 5}, {120, 120, 6}, {100, 100, 5}, {200, 200, 0}, {-1, 5, 0}};
  for (const row& r : rows) {
    pdf_link link = list.GetLinkAtPoint(page, r.x, r.y);
    EXPECT_EQ(link.GetDict() ? (int)link.GetDict()->GetObjNum() : 0, r.objnum) << r.x << "," << r.y;
  }

  // The index counts links and not entries of Annots: 0, 1 and 2 are objects 5, 6 and 8, since the
  // Text annotation takes no place.
  pdf_link intro = list.GetLink(page, 0);
  EXPECT_EQ(intro.GetRect(), pdf_rect(0, 100, 0, 100));
  // The string "intro" is looked up in the Dests name tree, object 9. Its value is a dictionary,
  // so the array has to be taken from its D entry; it leads to page object 4, index 1.
  pdf_dest dest = intro.GetDest(doc);
  EXPECT_EQ(dest.GetPageIndex(doc), 1);
  EXPECT_EQ(dest.GetZoomMode(), PDFZOOM_XYZ);
  EXPECT_FLOAT_EQ(dest.GetParam(1), 700);
  EXPECT_EQ(intro.GetAction(), nullptr);
  pdf_link uri = list.GetLink(page, 1);
  // The link has no Dest, and its action opens a URI, so the destination is null and the caller
  // has to turn to GetAction.
  EXPECT_TRUE(uri.GetDest(doc).IsNull());
  ASSERT_NE(uri.GetAction(), nullptr);
  EXPECT_EQ(Str(uri.GetAction()->GetString("URI")), "x");
  // A name found only in the older catalog Dests dictionary.
  EXPECT_EQ(list.GetLink(page, 2).GetDest(doc).GetPageIndex(doc), 1);
  EXPECT_TRUE(pdf_link().GetDest(doc).IsNull());
  EXPECT_EQ(pdf_link().GetRect(), pdf_rect());
}

TEST(LinksDeathTest, GetLinkIndexOutOfRange) {
  pdfopen::context_scope ctx;
  pdfopen::opened file(pdfopen::BuildPdf(docdata::CleanDocBodies(1)).data);
  ASSERT_EQ(file.result(), 0);
  pdf_link_list list;
  // The page has no links, so index 0 is already out of range. GetLink aborts on a bad index,
  // while GetLinkAtPoint answers a miss with an empty link; callers must check against CountLinks
  // first.
  EXPECT_DEATH(list.GetLink(file.doc()->GetPage(0), 0), "index < links->GetSize");
}

// Link annotations of corpus files agree with qpdf's objects; named
// destinations agree with pdfinfo.
TEST(Links, CorpusLinksAgreeWithQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope ctx;
  const char* files[] = {"006-pdflatex-outline/pdflatex-outline.pdf",
                         "014-outlines/mistitled_outlines_example.pdf",
                         "016-libre-office-link/libre-office-link.pdf",
                         "009-pdflatex-geotopo/GeoTopo-komprimiert.pdf"};
  for (const char* rel : files) {
    std::string path = pdfopen::Corpus(rel);
    docdata::open_file file(path);
    ASSERT_EQ(file.result, 0) << rel;
    pdf_document* doc = file.doc();
    std::map<int, Json::Value> objects = docdata::QpdfObjects(path);
    ASSERT_FALSE(objects.empty()) << rel;
    pdf_link_list list;
    int total = 0;
    for (int p = 0; p < doc->GetPageCount(); p++) {
      pdf_dictionary* page = doc->GetPage(p);
      // A page without annotations gives a null value here, and looping over that does nothing, so
      // the expected list stays empty and CountLinks must return 0.
      const Json::Value& qpage = objects[(int)page->GetObjNum()];
      std::vector<int> expected;  // object numbers of the Link annotations
      const Json::Value& annots = docdata::QpdfResolve(objects, qpage["/Annots"]);
      for (const Json::Value& a : annots) {
        if (docdata::QpdfResolve(objects, a)["/Subtype"].asString() == "/Link")
          expected.push_back(docdata::RefNum(a));
      }
      // This has to be an assertion that stops the test, because the loop below calls GetLink up
      // to the expected count and GetLink aborts past the end of the list.
      ASSERT_EQ(list.CountLinks(page), (int)expected.size()) << rel << " page " << p;
      for (int i = 0; i < (int)expected.size(); i++) {
        pdf_link link = list.GetLink(page, i);
        ASSERT_EQ((int)link.GetDict()->GetObjNum(), expected[i]) << rel;
        const Json::Value& rect = objects[expected[i]]["/Rect"];
        pdf_rect r = link.GetRect();
        // The Rect array holds left, bottom, right and top, so the top is element 3.
        EXPECT_NEAR(r.left, rect[0].asDouble(), 1e-3) << rel;
        EXPECT_NEAR(r.top, rect[3].asDouble(), 1e-3) << rel;
        // The link found at its own centre holds the centre.
        r.Normalize();
        // Links may overlap, so the hit can be another link than the one at index i. Only its
        // containing the centre is checked, not its identity.
        pdf_link hit = list.GetLinkAtPoint(page, (r.left + r.right) / 2, (r.bottom + r.top) / 2);
        ASSERT_TRUE(hit.GetDict()) << rel;
        EXPECT_TRUE(hit.GetRect().Contains((r.left + r.right) / 2, (r.bottom + r.top) / 2));
        total++;
      }
    }
    // Without a single link the loops above would pass without having compared anything.
    EXPECT_GT(total, 0) << rel;

    // Named destinations: each name pdfinfo lists resolves to the same page
    // and mode, and the tree holds exactly those names.
    if (!vxtest::RequireTool("pdfinfo")) continue;
    std::vector<docdata::named_dest> dests = docdata::PdfinfoDests(path);
    pdf_dictionary* catalog = doc->GetRoot();
    pdf_name_tree tree(catalog, "Dests");
    EXPECT_EQ(tree.GetCount(), (int)dests.size()) << rel;
    for (const docdata::named_dest& d : dests) {
      pdf_dest dest(tree.LookupNamedDest(catalog, d.name.c_str()));
      ASSERT_FALSE(dest.IsNull()) << rel << " " << d.name;
      // pdfinfo counts pages from 1 and GetPageIndex from 0.
      EXPECT_EQ(dest.GetPageIndex(doc) + 1, d.page) << rel << " " << d.name;
      // Indexed by GetZoomMode, so the order must follow the values of the PDFZOOM constants: 1 is
      // XYZ and 8 is FitBV. Entry 0 is for an unknown mode and matches no mode name.
      static const char* const modes[] = {"",     "XYZ",  "Fit",   "FitH", "FitV",
                                          "FitR", "FitB", "FitBH", "FitBV"};
      EXPECT_EQ(modes[dest.GetZoomMode()], d.mode) << rel << " " << d.name;
      for (size_t i = 0; i < d.params.size(); i++) {
        if (d.params[i] == "null") {
          EXPECT_FALSE(dest.HasParam((int)i)) << rel << " " << d.name;
        } else {
          // The tolerance of one unit leaves room for rounding in the numbers pdfinfo prints.
          EXPECT_NEAR(dest.GetParam((int)i), atof(d.params[i].c_str()), 1.0)
              << rel << " " << d.name;
        }
      }
    }
  }
}

// Named destinations and attachments added to and removed from the name
// trees of real files survive an incremental save.
TEST(Links, NameTreeEditsSurviveIncrementalSave) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  pdfopen::context_scope ctx;
  struct row {
    const char* source;
    const char* add;     // new destination name
    const char* remove;  // removed name
  } rows[] = {
      {"006-pdflatex-outline/pdflatex-outline.pdf", "appendix", "section.2"},
      {"014-outlines/mistitled_outlines_example.pdf", "aaa-first", "page.4"},
      // No name tree yet: both are created.
      {"016-libre-office-link/libre-office-link.pdf", "start", nullptr},
  };
  for (const row& r : rows) {
    // The reference r points into the array, so its distance from the start is the row's index and
    // gives each row a scratch file of its own.
    std::string path = docdata::Scratch(std::string("dests-") + std::to_string(&r - rows) + ".pdf");
    std::string data;
    ASSERT_TRUE(vxtest::ReadFile(pdfopen::Corpus(r.source), &data));
    ASSERT_TRUE(vxtest::WriteFile(path, data));
    size_t before = docdata::PdfinfoDests(path).size();
    {
      docdata::open_file file(path);
      ASSERT_EQ(file.result, 0);
      pdf_document* doc = file.doc();
      // Page count minus one is the last page. FitH takes a single parameter, the 500 added next,
      // which has to be in place before the array goes into the tree and is saved.
      pdf_dest dest = pdf_dest::Create(doc, doc->GetPageCount() - 1, PDFZOOM_FITHORZ);
      dest.AddParam(500);
      // SetValue gives a negative number on failure. It creates the tree when the catalog has
      // none, and the array then belongs to the document, so no obj_ptr takes it.
      ASSERT_GE(pdf_name_tree::SetValue(doc, doc->GetRoot(), "Dests", vx_wstring::FromUTF8(r.add),
                                        dest.GetObject()),
                0);
      if (r.remove) {
        // The tree is opened after SetValue, so it sees the new entry too. Remove gets the name
        // with -1 in place of an index.
        pdf_name_tree tree(doc->GetRoot(), "Dests");
        EXPECT_TRUE(tree.Remove(-1, vx_wstring::FromUTF8(r.remove)));
      }
      // An attachment in the EmbeddedFiles tree.
      std::string bytes = "id,value\n1,42\n";
      std::unique_ptr<vxi_stream_reader> reader(vxi_stream_reader::CreateMemoryStreamReader(
          (unsigned char*)bytes.data(), bytes.size(), 0));
      pdf_file_spec fs;
      ASSERT_TRUE(fs.SetEmbeddedFile(doc, reader.get(), L"/home/site/visit1.csv"));
      // The filespec becomes an indirect object and passes to the document, which is why no
      // obj_ptr owns it here. The tree is then given that object, fetched by its number.
      uint32_t specnum = doc->AddIndirectObject(fs.GetObject());
      ASSERT_GE(pdf_name_tree::SetValue(doc, doc->GetRoot(), "EmbeddedFiles", L"visit1.csv",
                                        doc->GetIndirectObject(specnum)),
                0);
      ASSERT_TRUE(docdata::SaveIncremental(doc, path));
    }
    EXPECT_EQ(docdata::QpdfProblems(path), "") << r.source;
    std::vector<docdata::named_dest> dests = docdata::PdfinfoDests(path);
    // One name was added and at most one removed: a row with a removal keeps the old count, and
    // the row without one grows by 1.
    EXPECT_EQ(dests.size(), before + 1 - (r.remove ? 1 : 0)) << r.source;
    bool added = false, removed_seen = false;
    for (const docdata::named_dest& d : dests) {
      if (d.name == r.add) {
        added = true;
        EXPECT_EQ(d.mode, "FitH");
      }
      if (r.remove && d.name == r.remove) removed_seen = true;
    }
    EXPECT_TRUE(added) << r.source;
    EXPECT_FALSE(removed_seen) << r.source;
    Json::Value attachments = docdata::QpdfJson(path, "attachments");
    ASSERT_TRUE(attachments.isMember("visit1.csv")) << r.source;
    // The key of the tree entry and the name inside the filespec are set separately. This one
    // comes from the last part of the path given to SetEmbeddedFile.
    EXPECT_EQ(attachments["visit1.csv"]["preferredname"].asString(), "visit1.csv");
    std::string shown;
    vxtest::RunCommand("qpdf --show-attachment=visit1.csv " + vxtest::ShellQuote(path), &shown);
    EXPECT_EQ(shown, "id,value\n1,42\n");

    // Our own reading after a re-open agrees.
    docdata::open_file again(path);
    ASSERT_EQ(again.result, 0);
    pdf_dictionary* catalog = again.doc()->GetRoot();
    pdf_name_tree tree(catalog, "Dests");
    EXPECT_EQ(tree.GetCount(), (int)dests.size());
    pdf_dest found(tree.LookupNamedDest(catalog, r.add));
    EXPECT_EQ(found.GetPageIndex(again.doc()), again.doc()->GetPageCount() - 1);
    EXPECT_FLOAT_EQ(found.GetParam(0), 500);
    pdf_file_spec attached(pdf_name_tree(catalog, "EmbeddedFiles").LookupValue(L"visit1.csv"));
    vx_wstring name;
    ASSERT_TRUE(attached.GetFileName(name));
    EXPECT_EQ(W(name), L"visit1.csv");
    ASSERT_NE(attached.GetFileStream(), nullptr);
  }
}

TEST(Links, CorpusAttachmentAgreesWithQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope ctx;
  std::string path = pdfopen::Corpus("025-attachment/with-attachment.pdf");
  docdata::open_file file(path);
  ASSERT_EQ(file.result, 0);
  Json::Value attachments = docdata::QpdfJson(path, "attachments");
  pdf_name_tree tree(file.doc()->GetRoot(), "EmbeddedFiles");
  ASSERT_EQ(tree.GetCount(), (int)attachments.size());
  for (int i = 0; i < tree.GetCount(); i++) {
    vx_wstring key;
    pdf_file_spec fs(tree.LookupValue(i, key));
    // Indexing a missing member would add a null value to the JSON, and the comparisons below
    // would then run against empty text, so the key is checked first.
    ASSERT_TRUE(attachments.isMember(docdata::Utf8(key)));
    const Json::Value& qa = attachments[docdata::Utf8(key)];
    vx_wstring name;
    ASSERT_TRUE(fs.GetFileName(name));
    EXPECT_EQ(docdata::Utf8(name), qa["preferredname"].asString());
    ASSERT_NE(fs.GetFileStream(), nullptr);
    // Equal object numbers show that the very same stream was found, and not merely one with equal
    // data.
    EXPECT_EQ((int)fs.GetFileStream()->GetObjNum(), docdata::RefNum(qa["preferredcontents"]));
  }
}
