/*
 * Builds, fills, reads and deletes file specification dictionaries, whose EF entry leads to the
 * stream with the attached file's bytes. Attaching needs a dictionary that already has such a
 * stream, as CreateFileSpecObj makes it. AttachFile opens a path and hands it to AttachFileStream,
 * which reads all bytes into memory and passes them to Embed; that one writes the stream, its
 * Params and both name entries. Names read back come from the document, so GetSafeFileName and
 * GetFileExt pass them through RF_SafeFileBaseName first.
 */
#include <memory>

#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_crypt.h"
#include "vx/vx_stream.h"

namespace {

pdf_stream* EmbeddedStream(pdf_dictionary* dict) {
  pdf_dictionary* ef = dict ? dict->GetDict("EF") : nullptr;
  return ef ? ef->GetStream("F") : nullptr;
}

// The MIME subtype of a name by its extension; application/octet-stream
// for what is not listed.
const char* MimeOf(const vx_wstring& name) {
  static const struct {
    const wchar_t* ext;
    const char* mime;
  } kTypes[] = {{L"pdf", "application/pdf"}, {L"txt", "text/plain"},
                {L"xml", "text/xml"},        {L"json", "application/json"},
                {L"png", "image/png"},       {L"jpg", "image/jpeg"},
                {L"jpeg", "image/jpeg"},     {L"doc", "application/msword"}};
  // The last dot decides and case does not matter: "a.txt.PDF" gives application/pdf.
  int dot = name.ReverseFind(L'.');
  if (dot < 0) return "application/octet-stream";
  vx_wstring ext = name.Mid(dot + 1);
  ext.MakeLower();
  for (const auto& t : kTypes) {
    if (ext == t.ext) return t.mime;
  }
  return "application/octet-stream";
}

vx_wstring BaseName(const vx_wstring& path) {
  int slash = path.ReverseFind(L'/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

// Never returns an empty name: "..\x\a.txt" gives "a.txt", while "dir/" and ".." give
// "attachment".
vx_wstring RF_SafeFileBaseName(const vx_wstring& name) {
  // Both separators count: a name written on another system must not
  // climb out of the folder here either.
  int cut = -1;
  for (int i = 0; i < name.GetLength(); i++) {
    if (name[i] == L'/' || name[i] == L'\\') cut = i;
  }
  vx_wstring base;
  for (int i = cut + 1; i < name.GetLength(); i++) {
    wchar_t c = name[i];
    // Control characters go before the trimming and the dot test, so a name that is ".." once they
    // are removed is still caught.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
    base += c;
  }
  base.TrimLeft();
  base.TrimRight();
  if (base.IsEmpty() || base == L"." || base == L"..") return vx_wstring(L"attachment");
  return base;
}

vx_wstring FileSpec_GetName(pdf_dictionary* dict) {
  if (!dict) return vx_wstring();
  // The test is for the key, not its text: an empty UF still wins over a filled F.
  if (dict->KeyExist("UF")) return dict->GetUnicodeText("UF");
  if (dict->KeyExist("F")) return dict->GetUnicodeText("F");
  return vx_wstring();
}

// Gives the Params dictionary of the embedded stream, not the stream itself; null when any step on
// the way is absent.
pdf_dictionary* FileSpec_Get_EF_F(pdf_dictionary* dict) {
  pdf_stream* stream = EmbeddedStream(dict);
  pdf_dictionary* sdict = stream ? stream->GetDict() : nullptr;
  return sdict ? sdict->GetDict("Params") : nullptr;
}

pdf_stream* CRF_FileSpec::GetFileStream() const { return EmbeddedStream(m_pDict); }

vx_wstring CRF_FileSpec::GetDA_F() const { return FileSpec_GetName(m_pDict); }

vx_wstring CRF_FileSpec::GetDA_Desc() const {
  return m_pDict ? m_pDict->GetUnicodeText("Desc") : vx_wstring();
}

vx_wstring CRF_FileSpec::GetSafeFileName() const { return RF_SafeFileBaseName(GetDA_F()); }

// The extension comes without its dot and in its original case; empty when the cleaned name has no
// dot.
vx_wstring CRF_FileSpec::GetFileExt() const {
  vx_wstring name = RF_SafeFileBaseName(GetDA_F());
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? vx_wstring() : name.Mid(dot + 1);
}

uint32_t CRF_FileSpec::CreateFileSpecObj(pdf_document* doc) {
  if (!doc) return 0;
  pdf_dictionary* streamDict = new pdf_dictionary;
  streamDict->SetAtName("Type", "EmbeddedFile");
  pdf_stream* stream = new pdf_stream(nullptr, 0, streamDict);
  uint32_t streamNum = doc->AddIndirectObject(stream);
  // An object the document did not take is still ours to destroy. Once added it belongs to the
  // document, which is why the later failure removes the stream by its number.
  if (!streamNum) {
    stream->Destroy();
    return 0;
  }
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Filespec");
  dict->SetAt("Desc", new pdf_string(vx_string()));
  pdf_dictionary* ef = new pdf_dictionary;
  ef->SetAtReference("F", doc, streamNum);
  dict->SetAt("EF", ef);
  uint32_t num = doc->AddIndirectObject(dict);
  if (!num) {
    dict->Destroy();
    doc->DeleteIndirectObject(streamNum);
    return 0;
  }
  // Set only after both objects are in the document, so a failed call leaves the members as they
  // were.
  m_pDict = dict;
  m_pDocument = doc;
  return num;
}

int CRF_FileSpec::Embed(const vx_wstring& name, const unsigned char* data, int size) {
  pdf_stream* stream = GetFileStream();
  if (!stream || size < 0) return 0;
  stream->SetData(data, (uint32_t)size, FALSE, FALSE);
  pdf_dictionary* sdict = stream->GetDict();
  sdict->SetAtName("Type", "EmbeddedFile");
  sdict->SetAtName("Subtype", MimeOf(name));
  // Params is built anew on each call, so attaching again replaces the size, both dates and the
  // checksum together.
  pdf_dictionary* params = new pdf_dictionary;
  params->SetAtInteger("Size", size);
  pdf_datetime now;
  now.CurrentSystem();
  vx_string date = now.ToPDFDateTimeString();
  params->SetAt("CreationDate", new pdf_string(date));
  params->SetAt("ModDate", new pdf_string(date));
  VX_BYTE digest[16];
  // The digest covers the bytes as passed in, the same ones that Size counts.
  VX_MD5Generate(data, (size_t)size, digest);
  params->SetAt("CheckSum", new pdf_string(vx_string((const char*)digest, 16), TRUE));
  sdict->SetAt("Params", params);
  vx_wstring base = BaseName(name);
  // Both entries get the bare name: "/tmp/a.txt" is stored as "a.txt". F holds it as UTF-8, UF in
  // the PDF text encoding, and FileSpec_GetName prefers UF.
  m_pDict->SetAt("F", new pdf_string(base.UTF8Encode()));
  m_pDict->SetAt("UF", new pdf_string(PDF_EncodeText(base.c_str(), base.GetLength())));
  return 1;
}

int CRF_FileSpec::AttachFileStream(const vx_wstring& name, vxi_stream_reader* data) {
  if (!m_pDict || !data || !GetFileStream()) return 0;
  int size = data->GetSize();
  if (size < 0) return 0;
  // An empty file is valid: it gets a one-byte buffer, skips the read and is embedded with size 0.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size > 0 ? size : 1]);
  if (size > 0 && !data->ReadAt(0, bytes.get(), size)) return 0;
  return Embed(name, bytes.get(), size);
}

// Replacing is the same as attaching, since Embed overwrites the existing stream's data and keeps
// its object.
int CRF_FileSpec::ReAttachFileStream(const vx_wstring& name, vxi_stream_reader* data) {
  return AttachFileStream(name, data);
}

int CRF_FileSpec::AttachFile(const vx_wstring& path) {
  if (path.IsEmpty()) return 0;
  std::unique_ptr<vxi_stream_reader> file(vxi_stream_reader::CreateFileStreamReader(path.c_str()));
  if (!file) return 0;
  return AttachFileStream(path, file.get());
}

void CRF_FileSpec::DeleteFileSpecObj(pdf_document* doc) {
  if (!doc || !m_pDict) return;
  // The stream goes first because it is found through m_pDict, which must still be there.
  pdf_stream* stream = GetFileStream();
  if (stream && stream->GetObjNum()) doc->DeleteIndirectObject(stream->GetObjNum());
  if (m_pDict->GetObjNum()) doc->DeleteIndirectObject(m_pDict->GetObjNum());
  // The dictionary is gone from the document, so the pointer is cleared; the getters then return
  // empty results and attaching returns 0.
  m_pDict = nullptr;
  m_pDocument = nullptr;
}
