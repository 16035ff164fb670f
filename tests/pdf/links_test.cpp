// Destinations, file specifications and link annotations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_text.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_stream.h"

using pdftest::Parse;
using pdftest::Str;
using pdftest::WStr;

namespace {

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

std::wstring W(const vx_wstring& s) { return WStr(s); }

// The serialised object without the spaces the writer puts between tokens.
std::string Compact(const pdf_object* obj) {
  // Only the space character is dropped, so spaces inside strings would vanish too, and
  // neighbouring numbers run together: "[0 /FitR 1.5 2]" comes out as "[0/FitR1.52]". Expected
  // texts have to be written with that in mind.
  std::string out;
  for (char c : pdftest::Write(obj))
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// ------------------------------------------------------------- destinations

TEST(Dest, ZoomModesPagesAndParams) {
  // The parameter count is what follows the page and the mode: "[4 /FitR 1 2 3 4]" has six
  // elements and counts 4. Arrays shorter than two elements count 0, not a negative number. An
  // unknown mode such as /Zoom gives zoom 0 but still counts its parameters.
  struct row {
    const char* text;
    int zoom;
    int page;  // GetPageIndex without a document (page numbers only)
    int params;
    // GetParam(0) also gives 0 when there is no such parameter, so this column says something
    // about presence only together with the count.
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
    // The test owns the parsed object and the destination works on the bare pointer, so the owner
    // is declared first and outlives it.
    obj_ptr obj(Parse(r.text));
    ASSERT_TRUE(obj) << r.text;
    pdf_dest dest(obj.get());
    EXPECT_EQ(dest.GetZoomMode(), r.zoom) << r.text;
    EXPECT_EQ(dest.GetPageIndex(nullptr), r.page) << r.text;
    EXPECT_EQ(dest.GetParamCount(), r.params) << r.text;
    EXPECT_FLOAT_EQ(dest.GetParam(0), r.param0) << r.text;
  }
  // A destination without an object answers each getter with zero or an empty string instead of
  // failing.
  pdf_dest none;
  EXPECT_EQ(none.GetZoomMode(), 0);
  EXPECT_EQ(none.GetPageIndex(nullptr), 0);
  EXPECT_EQ(Str(none.GetRemoteName()), "");
  EXPECT_EQ(none.GetParam(0), 0);

  // A string or a name stands for a named destination. GetRemoteName gives its text without the
  // parentheses or the slash, while the table above shows that the page, the zoom mode and the
  // parameters of such an object read as 0.
  obj_ptr named(Parse("(chapter1)"));
  EXPECT_EQ(Str(pdf_dest(named.get()).GetRemoteName()), "chapter1");
  obj_ptr name(Parse("/sec2"));
  EXPECT_EQ(Str(pdf_dest(name.get()).GetRemoteName()), "sec2");
}

TEST(Dest, NullParamsOfXyzAreNotNumbers) {
  obj_ptr obj(Parse("[0 /XYZ null 500 null]"));
  pdf_dest dest(obj.get());
  // Parameter indexes start after the mode, so index 0 is the third element of the array. Indexes
  // 0 and 2 hit nulls and index 3 lies past the end; HasParam is false for both kinds.
  EXPECT_FALSE(dest.HasParam(0));
  EXPECT_TRUE(dest.HasParam(1));
  EXPECT_FALSE(dest.HasParam(2));
  EXPECT_FALSE(dest.HasParam(3));
  EXPECT_FLOAT_EQ(dest.GetParam(1), 500);
  // A null and a negative index both read as 0, so a caller that must tell "unset" from a real 0
  // has to ask HasParam first.
  EXPECT_EQ(dest.GetParam(0), 0);
  EXPECT_EQ(dest.GetParam(-1), 0);
}

TEST(Dest, AddParamAppends) {
  obj_ptr obj(Parse("[0 /FitR]"));
  pdf_dest dest(obj.get());
  // The values go into the parsed array itself, which is why the result is read through obj. The
  // expected "1.52" is 1.5 followed by 2 with the space removed.
  dest.AddParam(1.5f);
  dest.AddParam(2);
  EXPECT_EQ(Compact(obj.get()), "[0/FitR1.52]");
  obj_ptr str(Parse("(x)"));
  pdf_dest(str.get()).AddParam(1);  // not an array: left alone
  EXPECT_EQ(Compact(str.get()), "(x)");
}

TEST(DestDeathTest, AddParamNeedsPageAndMode) {
  obj_ptr obj(Parse("[0]"));
  pdf_dest dest(obj.get());
  // The statement runs in a child process, and the pattern is matched against what that process
  // prints as it dies. The parentheses are escaped because the pattern is a regular expression. An
  // array holding just a page has one element, one short of the required two.
  EXPECT_DEATH(dest.AddParam(1), "GetCount\\(\\) >= 2");
}

TEST(Dest, PageDictionariesOfADocument) {
  pdfopen::context_scope ctx;
  pdfopen::opened file(pdfopen::BuildPdf(pdfopen::SimpleDocBodies(3)).data);
  ASSERT_EQ(file.result(), 0);
  pdf_document* doc = file.doc();
  // The indexes used here place page 1 in object 4 and page 2 in object 5, so a change to the
  // bodies built by SimpleDocBodies would shift these numbers.
  obj_ptr obj(Parse("[5 0 R /Fit]", doc));
  pdf_dest dest(obj.get());
  EXPECT_EQ(dest.GetPageIndex(doc), 2);
  EXPECT_EQ(dest.GetPageObjNum(), 5);
  // A dictionary that is not a page of the document.
  obj_ptr other(Parse("[2 0 R /Fit]", doc));
  // An existing object that is not a page gives -1, while the dangling reference below gives 0,
  // which is also the index of the first page.
  EXPECT_EQ(pdf_dest(other.get()).GetPageIndex(doc), -1);
  // A dangling reference names no page.
  obj_ptr dangling(Parse("[99 0 R /Fit]", doc));
  EXPECT_EQ(pdf_dest(dangling.get()).GetPageIndex(doc), 0);

  pdf_dest made = pdf_dest::Create(doc, 1, PDFZOOM_FITHORZ);
  ASSERT_FALSE(made.IsNull());
  // The created array is not an indirect object of the document, so the test takes it over and
  // frees it. "[4 0 R /FitH]" loses its spaces in the comparison; Create writes no parameters,
  // which are left to AddParam.
  obj_ptr owner(made.GetObject());
  EXPECT_EQ(Compact(made.GetObject()), "[40R/FitH]");
  EXPECT_EQ(made.GetPageIndex(doc), 1);
  // Three pages have the indexes 0 to 2, so 3 is refused, and so is the zoom mode 9. Both give a
  // null destination rather than a partly filled array.
  EXPECT_TRUE(pdf_dest::Create(doc, 3, PDFZOOM_FITPAGE).IsNull());
  EXPECT_TRUE(pdf_dest::Create(doc, 0, 9).IsNull());
  // Without a document there is no page object to refer to, so the page number itself goes into
  // the array.
  pdf_dest remote = pdf_dest::Create(nullptr, 7, PDFZOOM_XYZ);
  obj_ptr remote_owner(remote.GetObject());
  EXPECT_EQ(Compact(remote.GetObject()), "[7/XYZ]");
}

// ---------------------------------------------------- file-name conversions

TEST(FileSpecPath, EncodeToPdfForm) {
  // A drive is recognised when the colon is followed by a separator or ends the path: "C:\dir"
  // loses the colon and gains a leading slash, giving "/C/dir", and the letter keeps its case. The
  // two leading backslashes of a server path shrink to one slash; other backslashes become slashes
  // one for one.
  struct row {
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
  // A null path is accepted and treated like an empty one.
  EXPECT_EQ(W(PDF_FileSpec_EncodeFileName(nullptr)), L"");
}

TEST(FileSpecPath, DecodeToPosixPath) {
  // Decoding doesn't bring a drive letter back: "/C/dir/f.pdf" is already a valid absolute path
  // here and stays as it is. Only text that still has the Windows shape, a drive with a backslash
  // or a double backslash in front, is rewritten. Other backslashes, as in "in\/out", are kept.
  struct row {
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
  // The paths have no backslashes, since encoding turns those into slashes and decoding can't
  // restore them. "a:b" survives because a colon followed by a name is not taken for a drive.
  for (const wchar_t* p : posix)
    EXPECT_EQ(W(PDF_FileSpec_DecodeFileName(PDF_FileSpec_EncodeFileName(p))), p);
}

TEST(FileSpecPath, Win32PathsBothWays) {
  struct row {
    const char* stored;  // the file specification object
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
  // The first component decides the shape: one letter becomes a drive, so "/C" gives the root
  // "C:\", and a longer one becomes a server, so "/server/share" gives "\\server\share". UF wins
  // over F, and a URL keeps its forward slashes.
  for (const row& r : read_rows) {
    obj_ptr obj(Parse(r.stored));
    EXPECT_EQ(W(PDF_FileSpec_GetWin32Path(obj.get())), r.win) << r.stored;
  }
  EXPECT_EQ(W(PDF_FileSpec_GetWin32Path(nullptr)), L"");

  // "C:dir" is a drive here, unlike in PDF_FileSpec_EncodeFileName, and is stored as "/C/dir".
  struct wrow {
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
    obj_ptr str(Parse("(old)"));
    PDF_FileSpec_SetWin32Path(str.get(), r.win);
    EXPECT_EQ(Str(str->GetString()), r.pdf) << W(r.win);
    // And reading it back gives the Windows path (with backslashes).
    vx_wstring back = PDF_FileSpec_GetWin32Path(str.get());
    // The expected text is derived from the input because two forms don't come back literally.
    // Forward slashes return as backslashes, and "C:dir\f.fdf" was stored as "/C/dir/f.fdf", so it
    // returns as "C:\dir\f.fdf" with a separator inserted at index 2.
    vx_wstring expected(r.win);
    expected.Replace(L'/', L'\\');
    // The length is tested first so that index 2 exists. A server path has no colon at index 1 and
    // is left alone.
    if (expected.GetLength() > 2 && expected[1] == L':' && expected[2] != L'\\') expected.Insert(2, L'\\');
    EXPECT_EQ(W(back), W(expected)) << W(r.win);
  }
  obj_ptr dict(Parse("<< /Type /Filespec /FS /URL /F (http://x) >>"));
  PDF_FileSpec_SetWin32Path(dict.get(), L"C:\\\u00e9.fdf");
  pdf_dictionary* d = dict->GetDict();
  // The old FS entry has to go, or the new path would still be read as a URL. F then holds the
  // name as UTF-8 bytes and UF as Unicode text.
  EXPECT_FALSE(d->KeyExist("FS"));
  EXPECT_EQ(Str(d->GetString("F")), "/C/\xC3\xA9.fdf");
  EXPECT_EQ(W(d->GetUnicodeText("UF")), L"/C/\u00e9.fdf");
}

// -------------------------------------------------------- file specifications

TEST(FileSpec, FileNameFromKeys) {
  // A filled UF comes before F, and an empty one is passed over. For F, the bytes C3 A9 form one
  // UTF-8 character, whereas E9 followed by 2E is not valid UTF-8 and is read as PDFDocEncoding;
  // both give the same letter. DOS and Mac each come before Unix.
  struct row {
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
    EXPECT_EQ(pdf_file_spec(obj.get()).GetFileName(name), r.ok) << r.text;
    EXPECT_EQ(W(name), r.name) << r.text;
  }
  vx_wstring name;
  EXPECT_FALSE(pdf_file_spec((pdf_object*)nullptr).GetFileName(name));
}

TEST(FileSpec, SetFileNameAndUrl) {
  pdf_file_spec spec;
  // A default specification makes its own dictionary but leaves freeing it to the caller, hence
  // the separate owner.
  obj_ptr owner(spec.GetObject());
  EXPECT_EQ(Compact(spec.GetObject()), "<</Type/Filespec>>");
  EXPECT_FALSE(spec.IsURL());
  spec.SetFileName(L"C:\\forms\\v\u00e9.pdf", 0);
  pdf_dictionary* d = spec.GetObject()->GetDict();
  EXPECT_EQ(Str(d->GetString("F")), "/C/forms/v\xC3\xA9.pdf");
  EXPECT_EQ(W(d->GetUnicodeText("UF")), L"/C/forms/v\u00e9.pdf");
  vx_wstring name;
  ASSERT_TRUE(spec.GetFileName(name));
  EXPECT_EQ(W(name), L"/C/forms/v\u00e9.pdf");

  spec.SetFileName(L"https://example.org/a\\b", 1);
  // The UF written by the first call must not win any more, or GetFileName would return the old
  // path instead of the URL.
  EXPECT_TRUE(spec.IsURL());
  ASSERT_TRUE(spec.GetFileName(name));
  EXPECT_EQ(W(name), L"https://example.org/a\\b");  // a URL is kept as given

  obj_ptr str(Parse("(old.pdf)"));
  PDF_FileSpec_SetFileName(str.get(), L"dir\\new.pdf", 0);
  EXPECT_EQ(Str(str->GetString()), "dir/new.pdf");
  obj_ptr num(Parse("3"));
  PDF_FileSpec_SetFileName(num.get(), L"x", 0);  // left alone
  EXPECT_EQ(Compact(num.get()), "3");
}

TEST(FileSpecDeathTest, SetFileNameNeedsObject) {
  pdf_file_spec spec((pdf_object*)nullptr);
  EXPECT_DEATH(spec.SetFileName(L"x", 0), "m_pObj != nullptr");
  EXPECT_DEATH(PDF_FileSpec_SetFileName(nullptr, L"x", 0), "obj != nullptr");
}

TEST(FileSpec, EmbeddedFiles) {
  pdfopen::context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  // The name is the last path component with surrounding spaces trimmed, and a fixed text when
  // nothing is left, as for "/tmp/" or an empty path.
  struct row {
    const wchar_t* path;
    const wchar_t* name;
  } rows[] = {
      {L"/tmp/", L"Embedded File"},
      {L"", L"Embedded File"},
      {L"/home/me/ data.csv ", L"data.csv"},
      {L"C:\\x\\report.txt", L"report.txt"},
      {L"C:report.txt", L"C:report.txt"},  // a name on this platform
      {L"notes:v2.txt", L"notes:v2.txt"},
  };
  for (const row& r : rows) {
    std::string bytes = "payload";
    std::unique_ptr<vxi_stream_reader> reader(vxi_stream_reader::CreateMemoryStreamReader(
        (unsigned char*)bytes.data(), bytes.size(), 0));
    pdf_file_spec spec;
    // This owner frees the specification dictionary alone. The embedded stream gets an object
    // number and belongs to the document's table.
    obj_ptr owner(spec.GetObject());
    ASSERT_TRUE(spec.SetEmbeddedFile(&doc, reader.get(), r.path));
    reader.reset();  // the data were copied
    vx_wstring name;
    ASSERT_TRUE(spec.GetFileName(name));
    EXPECT_EQ(W(name), r.name) << W(r.path);
    pdf_stream* stream = spec.GetFileStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(stream->GetObjNum(), 0u);
    EXPECT_EQ(stream->GetRawSize(), bytes.size());
    EXPECT_EQ(std::string((const char*)stream->GetMemoryData(), stream->GetRawSize()), bytes);
    EXPECT_EQ(Str(stream->GetDict()->GetString("Type")), "EmbeddedFile");
  }

  // A stream specification is replaced by the new stream.
  std::string bytes = "abc";
  std::unique_ptr<vxi_stream_reader> reader(
      vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)bytes.data(), bytes.size(), 0));
  pdf_dictionary* sd = new pdf_dictionary;
  // The document's table owns this stream once it is added, so no owner is declared for it. Its
  // dictionary is linked back to it by hand.
  pdf_stream* old = new pdf_stream(nullptr, 0, sd);
  sd->m_pContainer = old;
  doc.AddIndirectObject(old);
  pdf_file_spec stream_spec(old);
  ASSERT_TRUE(stream_spec.SetEmbeddedFile(&doc, reader.get(), L"a.txt"));
  // The specification now points at another object, so a pointer taken from GetObject before the
  // call no longer describes it.
  EXPECT_NE(stream_spec.GetObject(), old);
  EXPECT_EQ(stream_spec.GetFileStream(), stream_spec.GetObject());
  EXPECT_EQ(stream_spec.GetFileStream()->GetRawSize(), 3u);
}

TEST(FileSpec, FileStreams) {
  pdfopen::context_scope ctx;
  // Bodies are numbered from 1 in list order: object 2 is the stream, and objects 3 to 5 are
  // specifications whose EF entries point at it or, in the last one, at the catalog.
  pdfopen::opened file(pdfopen::BuildPdf({"<< /Type /Catalog >>", "<< /Length 3 >>\nstream\nabc\nendstream",
                                          "<< /F (a) /EF << /F 2 0 R >> >>", "<< /F (b) /EF << /UF 2 0 R >> >>",
                                          "<< /F (c) /EF << /F 1 0 R >> >>"})
                           .data);
  ASSERT_EQ(file.result(), 0);
  pdf_document* doc = file.doc();
  pdf_object* stream = doc->GetIndirectObject(2);
  // The stream is found under F or UF of the EF dictionary. Object 5 leads to a dictionary that is
  // not a stream and gives null. The document owns these objects, so none is put in an obj_ptr.
  EXPECT_EQ(pdf_file_spec(doc->GetIndirectObject(3)).GetFileStream(), stream);
  EXPECT_EQ(pdf_file_spec(doc->GetIndirectObject(4)).GetFileStream(), stream);
  EXPECT_EQ(pdf_file_spec(doc->GetIndirectObject(5)).GetFileStream(), nullptr);
  EXPECT_EQ(pdf_file_spec(stream).GetFileStream(), stream);
  obj_ptr ref(Parse("3 0 R", doc));
  EXPECT_EQ(pdf_file_spec(ref.get()).GetFileStream(), stream);
}
