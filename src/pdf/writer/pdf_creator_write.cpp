// pdf_creator: the staged writer.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_crypthandler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "pdf_creator_internal.h"
#include "vx/vx_codec.h"
#include "vx/vx_flate.h"
#include "vx/vx_pause.h"
#include "vx/vx_stream.h"

namespace {
const int kCopyChunk = 4096;
const int64_t kMaxOffset = 0x7FFFFFFF;

void Num(vx_binary_buf& buf, int64_t v) {
  char tmp[32];
  int n = snprintf(tmp, sizeof(tmp), "%lld", (long long)v);
  buf.AppendBlock(tmp, (size_t)n);
}
void Txt(vx_binary_buf& buf, const char* t) { buf.AppendBlock(t, strlen(t)); }
void Txt(vx_binary_buf& buf, const vx_stringc& t) { buf.AppendBlock(t.GetCStr(), t.GetLength()); }
}  // namespace

pdf_creator::pdf_creator(pdf_document* doc)
    : m_pDocument(doc),
      m_pParser(doc ? doc->GetParser() : nullptr),
      m_bCompress(1),
      m_bSecurityChanged(0),
      m_pEncryptDict(m_pParser ? m_pParser->GetEncryptDict() : nullptr),
      m_dwEncryptObjNum(0),
      m_bEncryptCloned(0),
      m_bStandardSecurity(0),
      m_bLocalCryptoHandler(0),
      m_pCryptoHandler(m_pParser ? m_pParser->GetCryptoHandler() : nullptr),
      m_bEncryptMetadata(0),
      m_pNewFileID(nullptr),
      m_pMetadata(nullptr),
      m_pXRefStream(nullptr),
      m_ObjectStreamSize(200),
      m_dwLastObjNum(0),
      m_File(32768),
      m_Offset(0),
      m_iStage(-1),
      m_dwFlags(0),
      m_Pos(0),
      m_XrefStart(0),
      m_SavedOffset(0),
      m_pIDArray(nullptr),
      m_FileVersion(0),
      m_bPathOwned(0) {
  RestoreOpenedSecurity();
}

pdf_creator::~pdf_creator() {
  ReleaseSecurity();
  Clear();
}

void pdf_creator::Clear() {
  delete m_pXRefStream;
  m_pXRefStream = nullptr;
  m_File.Clear();
  m_NewObjNumArray.RemoveAll();
  m_ReleaseAfterWrite.RemoveAll();
  if (m_pIDArray) m_pIDArray->Destroy();
  m_pIDArray = nullptr;
  if (!m_TempPath.IsEmpty()) {
    unlink(m_TempPath.c_str());
    m_TempPath = vx_string();
  }
}

VX_BOOL pdf_creator::SetFileVersion(int32_t version) {
  if ((version < 10 || version > 17) && version != 20) return FALSE;
  m_FileVersion = version;
  return TRUE;
}

uint32_t pdf_creator::EncryptObjNumForTrailer() const {
  if (!m_pEncryptDict) return 0;
  if (m_dwEncryptObjNum) return m_dwEncryptObjNum;
  return m_dwLastObjNum + 1;
}

void pdf_creator::AppendNewObjNum(uint32_t objnum) {
  int lo = 0, hi = m_NewObjNumArray.GetSize();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (m_NewObjNumArray[mid] < objnum)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < m_NewObjNumArray.GetSize() && m_NewObjNumArray[lo] == objnum) return;
  m_NewObjNumArray.InsertAt(lo, objnum);
}

VX_BOOL pdf_creator::Create(const char* path, uint32_t flags) {
  if (!path || !*path) return FALSE;
  // Write beside the target and rename over it only once complete.
  std::string tmpl = std::string(path) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return FALSE;
  struct stat st;
  mode_t mode;
  if (stat(path, &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  close(fd);
  m_TempPath = vx_string(name.data());
  m_TargetPath = vx_string(path);
  if (!m_File.AttachFile(name.data())) {
    unlink(name.data());
    m_TempPath = vx_string();
    return FALSE;
  }
  m_bPathOwned = 1;
  return Create(flags);
}

VX_BOOL pdf_creator::Create(const wchar_t* path, uint32_t flags) {
  if (!path) return FALSE;
  vx_string utf8 = vx_wstring(path).UTF8Encode();
  return Create(utf8.c_str(), flags);
}

VX_BOOL pdf_creator::Create(vxi_stream_writer* writer, uint32_t flags) {
  if (!writer) return FALSE;
  if (!m_File.AttachFile(writer, FALSE)) return FALSE;
  m_bPathOwned = 0;
  return Create(flags);
}

VX_BOOL pdf_creator::Create(uint32_t flags) {
  if (!m_pDocument) return FALSE;
  m_dwFlags = flags;
  m_Offset = 0;
  m_iStage = 0;
  m_Pos = 0;
  m_dwLastObjNum = m_pDocument->GetLastObjNum();
  m_ObjectOffset.RemoveAll();
  m_ObjectSize.RemoveAll();
  m_NewObjNumArray.RemoveAll();
  if (m_pIDArray) {
    m_pIDArray->Destroy();
    m_pIDArray = nullptr;
  }
  // A dictionary without a number of its own gets one in each save.
  m_dwEncryptObjNum = m_pEncryptDict ? m_pEncryptDict->GetObjNum() : 0;
  // The incremental decision comes first: the identifier depends on it.
  if (!m_pParser) m_dwFlags &= ~PDFCREATE_INCREMENTAL;
  if (m_bSecurityChanged && !(m_dwFlags & PDFCREATE_NO_ORIGINAL))
    m_dwFlags &= ~PDFCREATE_INCREMENTAL;
  InitID(TRUE);
  if (flags & PDFCREATE_PROGRESSIVE) return TRUE;
  return Continue(nullptr) == 0;
}

VX_BOOL pdf_creator::FinishFile(VX_BOOL success) {
  if (success) {
    if (!m_File.Flush()) success = FALSE;
  }
  if (m_bPathOwned && !m_TempPath.IsEmpty()) {
    vx_string tmp = m_TempPath;
    m_File.Clear();  // closes the file
    if (success) {
      int fd = open(tmp.c_str(), O_RDONLY);
      if (fd >= 0) {
        if (fsync(fd) != 0) success = FALSE;
        close(fd);
      }
      if (success && rename(tmp.c_str(), m_TargetPath.c_str()) != 0) success = FALSE;
      if (success) m_TempPath = vx_string();
    }
  }
  Clear();
  return success;
}

int32_t pdf_creator::Continue(vxi_pause* pause) {
  if (m_iStage < 0) return -1;
  int32_t ret = 0;
  while (m_iStage < 100) {
    if (m_iStage < 20)
      ret = WriteDoc_Stage1(pause);
    else if (m_iStage < 30)
      ret = WriteDoc_Stage2(pause);
    else if (m_iStage < 90)
      ret = WriteDoc_Stage3(pause);
    else
      ret = WriteDoc_Stage4(pause);
    if (ret < 0) {
      m_iStage = -1;
      FinishFile(FALSE);
      return -1;
    }
    if (ret > 0 && m_iStage < 100) return m_iStage;
  }
  m_iStage = -1;
  return FinishFile(TRUE) ? 0 : -1;
}

int32_t pdf_creator::AppendBytes(const void* data, size_t size) {
  if (!size) return 0;
  if (m_Offset + (int64_t)size > kMaxOffset) return -1;
  if (m_File.AppendBlock(data, size) < 0) return -1;
  m_Offset += (int64_t)size;
  return (int32_t)size;
}

VX_BOOL pdf_creator::SetRecord(uint32_t objnum, int64_t offset) {
  int32_t* slot = m_ObjectOffset.Find(objnum);
  if (!slot) return FALSE;
  *slot = (int32_t)offset;
  return TRUE;
}

void pdf_creator::InitOldObjNumArray() {
  uint32_t last = m_pParser->GetLastObjNum();
  uint32_t run_start = 0, run_len = 0;
  for (uint32_t i = 1; i <= last; i++) {
    uint8_t t = m_pParser->GetObjectType(i);
    bool present = t == PDFOBJTYPE_FILE || t == PDFOBJTYPE_OBJSTM_MEMBER;
    if (present) {
      if (!run_len) run_start = i;
      run_len++;
    }
    if ((!present || i == last) && run_len) {
      m_ObjectOffset.AddRun(run_start, run_len);
      m_ObjectSize.AddRun(run_start, run_len);
      run_len = 0;
    }
  }
}

VX_BOOL pdf_creator::HasPrevSection() const {
  return m_pParser && m_pParser->GetLastXRefOffset() && !m_pParser->WasRebuilt();
}

void pdf_creator::InitNewObjNumArray(const vx_array_tmpl<uint32_t>* rewritten) {
  std::vector<uint32_t> nums;
  std::vector<uint32_t> loaded;
  uint32_t parser_last = m_pParser ? m_pParser->GetLastObjNum() : 0;
  VX_POSITION pos = m_pDocument->GetStartPosition();
  while (pos) {
    uint32_t objnum = 0;
    pdf_object* obj = nullptr;
    m_pDocument->GetNextAssoc(pos, objnum, obj);
    if (obj && objnum) loaded.push_back(objnum);
    if (!obj || obj->GetObjNum() == PDF_DELETED_OBJNUM || objnum == 0) continue;
    bool take;
    if (IsIncremental())
      take = obj->IsModified();
    else
      take =
          !m_pParser || objnum > parser_last || m_pParser->GetObjectType(objnum) == PDFOBJTYPE_FREE;
    if (take) nums.push_back(objnum);
  }
  if (rewritten && rewritten->GetSize()) {
    std::sort(loaded.begin(), loaded.end());
    for (int i = 0; i < rewritten->GetSize(); i++) {
      uint32_t n = (*rewritten)[i];
      nums.push_back(n);
      if (!std::binary_search(loaded.begin(), loaded.end(), n)) m_ReleaseAfterWrite.Add(n);
    }
  }
  std::sort(nums.begin(), nums.end());
  nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
  for (uint32_t n : nums) {
    m_NewObjNumArray.Add(n);
    m_ObjectOffset.AddRun(n, 1);
    m_ObjectSize.AddRun(n, 1);
  }
}

int32_t pdf_creator::WriteDoc_Stage1(vxi_pause* pause) {
  if (m_iStage == 0) {
    m_pMetadata = nullptr;
    pdf_dictionary* root = m_pDocument->GetRoot();
    if (root) {
      pdf_object* md = root->GetElementValue("Metadata");
      if (md && md->GetType() == PDFOBJ_STREAM) m_pMetadata = md;
    }
    if (m_dwFlags & PDFCREATE_OBJECTSTREAM) {
      m_pXRefStream = new pdf_xref_stream;
      if (IsIncremental() && HasPrevSection())
        m_pXRefStream->m_PrevOffset = m_pParser->GetLastXRefOffset();
    }
    m_iStage = 10;
  }
  if (m_iStage == 10) {
    if (!IsIncremental()) {
      int32_t version = m_FileVersion;
      if (!version && m_pParser) version = m_pParser->GetFileVersion();
      if (version < 10 || version > 99) version = 17;
      vx_binary_buf h;
      Txt(h, "%PDF-");
      Num(h, version / 10);
      Txt(h, ".");
      Num(h, version % 10);
      h.AppendBlock("\r\n%\xA1\xB3\xC5\xD7\r\n", 9);
      if (AppendBytes(h.GetBuffer(), h.GetSize()) < 0) return -1;
      if (m_pParser) InitOldObjNumArray();
      InitNewObjNumArray();
      m_iStage = 20;
    } else {
      vxi_stream_reader* src = m_pParser->GetFileAccess();
      if (!src) return -1;
      int header = m_pParser->GetSyntax()->GetHeaderOffset();
      m_SavedOffset = src->GetSize();
      // Offsets of the opened file count from its header.
      m_Offset = m_SavedOffset - header;
      m_Pos = 0;
      m_iStage = 15;
    }
  }
  if (m_iStage == 15) {
    if (!(m_dwFlags & PDFCREATE_NO_ORIGINAL)) {
      vxi_stream_reader* src = m_pParser->GetFileAccess();
      std::vector<unsigned char> chunk(kCopyChunk);
      while (m_Pos < m_SavedOffset) {
        int n = (int)std::min<int64_t>(kCopyChunk, m_SavedOffset - m_Pos);
        if (!src->ReadAt((int)m_Pos, chunk.data(), n)) return -1;
        if (m_File.AppendBlock(chunk.data(), (size_t)n) < 0) return -1;
        m_Pos += n;
        if (m_Pos < m_SavedOffset && pause && pause->NeedToPauseNow()) return 1;
      }
    }
    vx_array_tmpl<uint32_t> rewritten;
    if (!HasPrevSection()) {
      // No section to point back to: this update describes every object
      // itself. Objects of the file body keep their place; those that sat
      // in object streams are written again, since a classic section can't
      // point into an object stream.
      uint32_t last = m_pParser->GetLastObjNum();
      for (uint32_t i = 1; i <= last; i++) {
        uint8_t type = m_pParser->GetObjectType(i);
        if (type == PDFOBJTYPE_OBJSTM_MEMBER) {
          rewritten.Add(i);
          continue;
        }
        if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM) continue;
        int offset = m_pParser->GetObjectOffset(i);
        if (!offset) continue;
        m_ObjectOffset.AddRun(i, 1);
        m_ObjectSize.AddRun(i, 1);
        SetRecord(i, offset);
        if (m_pXRefStream) m_pXRefStream->SetEntry(i, 1, (uint32_t)offset, 0);
      }
    }
    InitNewObjNumArray(&rewritten);
    m_Pos = 0;
    m_iStage = 20;
  }
  return 0;
}

int32_t pdf_creator::WriteDoc_Stage2(vxi_pause* pause) {
  if (m_iStage == 20) {
    m_Pos = 1;
    m_iStage = (!IsIncremental() && m_pParser) ? 21 : 25;
    if (m_iStage == 25) m_Pos = 0;
  }
  if (m_iStage == 21) {
    int32_t r = WriteOldObjs(pause);
    if (r) return r;
    m_Pos = 0;
    m_iStage = 25;
  }
  if (m_iStage == 25 || m_iStage == 26) {
    int32_t r = WriteNewObjs(pause);
    if (r) return r;
    m_iStage = 27;
  }
  if (m_iStage == 27) {
    if (m_pEncryptDict && !m_dwEncryptObjNum) {
      uint32_t num = NextObjNum();
      m_ObjectOffset.AddRun(num, 1);
      m_ObjectSize.AddRun(num, 1);
      int64_t start = m_Offset;
      SetRecord(num, start);
      m_dwEncryptObjNum = num;
      if (WriteIndirectObj(num, m_pEncryptDict) < 0) return -1;
      *m_ObjectSize.Find(num) = (int32_t)(m_Offset - start);
      if (IsIncremental()) AppendNewObjNum(num);
    }
    m_iStage = 80;
  }
  return 0;
}

int32_t pdf_creator::WriteOldObjs(vxi_pause* pause) {
  uint32_t last = m_pParser->GetLastObjNum();
  // Objects loaded only for writing are released again afterwards.
  std::vector<uint8_t> loaded(last + 1, 0);
  {
    VX_POSITION pos = m_pDocument->GetStartPosition();
    while (pos) {
      uint32_t n = 0;
      pdf_object* o = nullptr;
      m_pDocument->GetNextAssoc(pos, n, o);
      if (n <= last) loaded[n] = 1;
    }
  }
  for (uint32_t i = (uint32_t)m_Pos; i <= last; i++) {
    uint8_t t = m_pParser->GetObjectType(i);
    if (t != PDFOBJTYPE_FILE && t != PDFOBJTYPE_OBJSTM_MEMBER) continue;
    if (!m_ObjectOffset.HasSlot(i)) continue;
    int64_t start = m_Offset;
    // The opened file's encryption dictionary once other security (or none)
    // is in force: left out.
    pdf_dictionary* old_encrypt = m_pParser->GetEncryptDict();
    if (old_encrypt && old_encrypt != m_pEncryptDict && old_encrypt->GetObjNum() == i) {
      m_ObjectOffset.RemoveSlot(i);
      m_ObjectSize.RemoveSlot(i);
      continue;
    }
    pdf_object* obj = m_pDocument->GetIndirectObject(i);
    // The opened file's cross-reference streams describe its old layout
    // (and may name its old encryption): never copied as content.
    if (obj && obj->GetType() == PDFOBJ_STREAM && obj->GetDict() &&
        obj->GetDict()->GetString("Type") == "XRef") {
      if (!loaded[i]) m_pDocument->ReleaseIndirectObject(i);
      obj = nullptr;
    }
    if (!obj) {
      // Unreadable in the opened file: left out (a free entry), never an
      // entry pointing nowhere.
      m_ObjectOffset.RemoveSlot(i);
      m_ObjectSize.RemoveSlot(i);
    } else {
      SetRecord(i, start);
      int32_t r = WriteIndirectObjectToStream(obj);
      if (r > 0) r = WriteIndirectObj(i, obj);
      if (!loaded[i]) m_pDocument->ReleaseIndirectObject(i);
      if (r < 0) return -1;
      if (r == 0 && !m_ObjectOffset.HasSlot(i)) {
      }
      int32_t* size = m_ObjectSize.Find(i);
      if (size) *size = (int32_t)(m_Offset - start);
    }
    if (i < last && pause && pause->NeedToPauseNow()) {
      m_Pos = i + 1;
      return 1;
    }
  }
  return 0;
}

int32_t pdf_creator::WriteNewObjs(vxi_pause* pause) {
  for (int i = (int)m_Pos; i < m_NewObjNumArray.GetSize(); i++) {
    uint32_t objnum = m_NewObjNumArray[i];
    pdf_object* obj = m_pDocument->GetIndirectObject(objnum);
    int64_t start = m_Offset;
    if (!obj) {
      m_ObjectOffset.RemoveSlot(objnum);
      m_ObjectSize.RemoveSlot(objnum);
    } else {
      SetRecord(objnum, start);
      int32_t r = WriteIndirectObjectToStream(obj);
      if (r > 0) r = WriteIndirectObj(objnum, obj);
      const uint32_t* release = m_ReleaseAfterWrite.GetData();
      if (std::binary_search(release, release + m_ReleaseAfterWrite.GetSize(), objnum))
        m_pDocument->ReleaseIndirectObject(objnum);
      if (r < 0) return -1;
      int32_t* size = m_ObjectSize.Find(objnum);
      if (size) *size = (int32_t)(m_Offset - start);
    }
    if (i + 1 < m_NewObjNumArray.GetSize() && pause && pause->NeedToPauseNow()) {
      m_Pos = i + 1;
      m_iStage = 26;
      return 1;
    }
  }
  return 0;
}

int32_t pdf_creator::AppendObjectNumberToXRef(uint32_t objnum) {
  if (!m_pXRefStream) return 0;
  int32_t* off = m_ObjectOffset.Find(objnum);
  int64_t offset = off ? *off : m_Offset;
  return m_pXRefStream->SetEntry(objnum, 1, (uint32_t)offset, 0) ? 1 : -1;
}

int32_t pdf_creator::WriteIndirectObjectToStream(const pdf_object* obj) {
  if (!m_pXRefStream || !obj) return 1;
  uint32_t objnum = obj->GetObjNum();
  if (m_pDocument->GetObjectGenNum(objnum) != 0) return 1;
  int type = obj->GetType();
  if (type == PDFOBJ_NUMBER) return 1;
  if (type == PDFOBJ_STREAM) {
    pdf_dictionary* d = static_cast<const pdf_stream*>(obj)->GetDict();
    if (d && d->GetString("Type") == "XRef") {
      // The write makes its own cross-reference streams.
      m_ObjectOffset.RemoveSlot(objnum);
      m_ObjectSize.RemoveSlot(objnum);
      return 0;
    }
    return 1;
  }
  if (type == PDFOBJ_DICTIONARY) {
    const pdf_dictionary* d = static_cast<const pdf_dictionary*>(obj);
    if (d == m_pDocument->GetRoot() || d == m_pEncryptDict || IsSignatureDict(d) ||
        d->GetString("Type") == "Page")
      return 1;
  }
  if (m_pXRefStream->m_ObjStream.CompressIndirectObject(objnum, obj) < 0) return -1;
  if (m_pXRefStream->m_ObjStream.GetCount() >= m_ObjectStreamSize ||
      m_pXRefStream->m_ObjStream.GetDataSize() > 262143) {
    if (m_pXRefStream->EndObjectStream(this) < 0) return -1;
  }
  return 0;
}

int32_t pdf_creator::WriteIndirectObjectToStream(uint32_t objnum, const unsigned char* data,
                                                 uint32_t size) {
  if (!m_pXRefStream) return -1;
  if (m_pXRefStream->m_ObjStream.CompressIndirectObject(objnum, data, size) < 0) return -1;
  if (m_pXRefStream->m_ObjStream.GetCount() >= m_ObjectStreamSize ||
      m_pXRefStream->m_ObjStream.GetDataSize() > 262143) {
    if (m_pXRefStream->EndObjectStream(this) < 0) return -1;
  }
  return 0;
}

int32_t pdf_creator::WriteIndirectObj(uint32_t objnum, const pdf_object* obj) {
  uint32_t gen = IsIncremental() ? m_pDocument->GetObjectGenNum(objnum) : 0;
  vx_binary_buf head;
  Num(head, objnum);
  Txt(head, " ");
  Num(head, gen);
  Txt(head, " obj\r\n");
  if (AppendBytes(head.GetBuffer(), head.GetSize()) < 0) return -1;
  if (obj->GetType() == PDFOBJ_STREAM) {
    pdf_crypthandler* crypt = m_pCryptoHandler;
    if (obj == m_pMetadata && !m_bEncryptMetadata) crypt = nullptr;
    if (WriteStream(obj, objnum, crypt) < 0) return -1;
  } else {
    if (WriteDirectObj(objnum, obj, TRUE) < 0) return -1;
  }
  if (AppendString("\r\nendobj\r\n") < 0) return -1;
  if (m_pXRefStream && AppendObjectNumberToXRef(objnum) < 0) return -1;
  return 1;
}

// Implemented in pdf_creator.cpp's serializer through this bridge.
int32_t PDF_CreatorSerialize(pdf_creator* creator, vx_binary_buf& buf, uint32_t objnum,
                             uint32_t gennum, const pdf_object* obj, VX_BOOL encrypt,
                             pdf_crypthandler* crypt, const pdf_dictionary* no_crypt,
                             VX_BOOL incremental);

int32_t pdf_creator::WriteDirectObj(uint32_t objnum, const pdf_object* obj, VX_BOOL encrypt) {
  if (obj && obj->GetType() == PDFOBJ_STREAM) return WriteStream(obj, objnum, m_pCryptoHandler);
  vx_binary_buf buf;
  uint32_t gen = IsIncremental() ? m_pDocument->GetObjectGenNum(objnum) : 0;
  if (PDF_CreatorSerialize(this, buf, objnum, gen, obj, encrypt, m_pCryptoHandler, m_pEncryptDict,
                           IsIncremental()) < 0)
    return -1;
  return AppendBytes(buf.GetBuffer(), buf.GetSize()) < 0 ? -1 : 1;
}

int32_t pdf_creator::WriteStream(const pdf_object* obj, uint32_t objnum, pdf_crypthandler* crypt) {
  const pdf_stream* stream = static_cast<const pdf_stream*>(obj);
  // Unfiltered data are compressed; the metadata stream is written decoded
  // so that tools can find its XML. A stream whose bytes cannot be read
  // fails the save rather than losing its data silently.
  pdf_flate_encoder encoder;
  if (!encoder.Initialize(stream, obj == m_pMetadata ? FALSE : (VX_BOOL)m_bCompress)) return -1;
  uint32_t gen = IsIncremental() ? m_pDocument->GetObjectGenNum(objnum) : 0;
  pdf_encryptor encrypted;
  if (!encrypted.Initialize(crypt, objnum, encoder.m_pData, encoder.m_dwSize, gen)) return -1;
  // The document's stream is not changed: a copy carries the new Length.
  pdf_object* length = encoder.m_pDict->GetElement("Length");
  if (!length || encoder.m_pDict->GetInteger("Length") != (int)encrypted.m_dwSize) {
    encoder.CloneDict();
    encoder.m_pDict->SetAtInteger("Length", (int)encrypted.m_dwSize);
  }
  if (WriteDirectObj(objnum, encoder.m_pDict, TRUE) < 0) return -1;
  if (AppendString("stream\r\n") < 0) return -1;
  if (AppendBytes(encrypted.m_pData, encrypted.m_dwSize) < 0) return -1;
  if (AppendString("\r\nendstream") < 0) return -1;
  return 1;
}

int32_t pdf_creator::WriteDoc_Stage3(vxi_pause* pause) {
  if (m_iStage == 80) {
    m_XrefStart = m_Offset;
    if (m_pXRefStream) {
      m_iStage = 90;
      return 0;
    }
    if (IsIncremental() && m_pParser->IsXRefStream() && HasPrevSection()) {
      m_iStage = 90;
      return 0;
    }
    if (IsIncremental() && HasPrevSection()) {
      VX_BOOL any = FALSE;
      for (int k = 0; k < m_NewObjNumArray.GetSize() && !any; k++)
        any = m_ObjectOffset.HasSlot(m_NewObjNumArray[k]);
      if (!any) {
        // A section needs at least one subsection; restating the head of
        // the free list changes nothing for readers.
        if (AppendString("xref\r\n0 1\r\n0000000000 65535 f\r\n") < 0) return -1;
        m_iStage = 90;
        return 0;
      }
      if (AppendString("xref\r\n") < 0) return -1;
      m_Pos = 0;
      m_iStage = 82;
    } else {
      if (m_ObjectOffset.HasSlot(1)) {
        if (AppendString("xref\r\n") < 0) return -1;
      } else {
        if (AppendString("xref\r\n0 1\r\n0000000000 65535 f\r\n") < 0) return -1;
      }
      m_Pos = 1;
      m_iStage = 81;
    }
  }
  char line[64];
  if (m_iStage == 81) {
    uint32_t i = (uint32_t)m_Pos;
    while (i <= m_dwLastObjNum) {
      if (!m_ObjectOffset.HasSlot(i)) {
        i++;
        continue;
      }
      uint32_t j = i;
      while (j <= m_dwLastObjNum && m_ObjectOffset.HasSlot(j)) j++;
      vx_binary_buf buf;
      if (i == 1) {
        snprintf(line, sizeof(line), "0 %u\r\n0000000000 65535 f\r\n", j - i + 1);
      } else {
        snprintf(line, sizeof(line), "%u %u\r\n", i, j - i);
      }
      Txt(buf, line);
      for (uint32_t k = i; k < j; k++) {
        snprintf(line, sizeof(line), "%010d 00000 n\r\n", *m_ObjectOffset.Find(k));
        Txt(buf, line);
      }
      if (AppendBytes(buf.GetBuffer(), buf.GetSize()) < 0) return -1;
      i = j;
      if (i <= m_dwLastObjNum && pause && pause->NeedToPauseNow()) {
        m_Pos = i;
        return 1;
      }
    }
    m_iStage = 90;
  }
  if (m_iStage == 82) {
    int n = m_NewObjNumArray.GetSize();
    int i = (int)m_Pos;
    while (i < n) {
      uint32_t first = m_NewObjNumArray[i];
      int j = i;
      // Objects without a slot (vanished) end a run.
      while (j < n && m_NewObjNumArray[j] == first + (uint32_t)(j - i) &&
             m_ObjectOffset.HasSlot(m_NewObjNumArray[j]))
        j++;
      if (j == i) {
        i++;
        continue;
      }
      vx_binary_buf buf;
      if (first == 1)
        snprintf(line, sizeof(line), "0 %d\r\n0000000000 65535 f\r\n", j - i + 1);
      else
        snprintf(line, sizeof(line), "%u %d\r\n", first, j - i);
      Txt(buf, line);
      for (int k = i; k < j; k++) {
        uint32_t num = m_NewObjNumArray[k];
        uint32_t gen = m_pDocument->GetObjectGenNum(num);
        snprintf(line, sizeof(line), "%010d %05u n\r\n", *m_ObjectOffset.Find(num), gen);
        Txt(buf, line);
      }
      if (AppendBytes(buf.GetBuffer(), buf.GetSize()) < 0) return -1;
      i = j;
      if (i < n && i % 100 == 0 && pause && pause->NeedToPauseNow()) {
        m_Pos = i;
        return 1;
      }
    }
    m_iStage = 90;
  }
  return 0;
}

int32_t PDF_CreatorTrailerEntries(pdf_creator* creator, vx_binary_buf& buf, VX_BOOL drop_parms);

int32_t pdf_creator::WriteDoc_Stage4(vxi_pause* pause) {
  VX_ASSERT(m_iStage >= 90);
  vx_binary_buf buf;
  if (m_pXRefStream) {
    if (m_pXRefStream->EndObjectStream(this) < 0) return -1;
    m_XrefStart = m_Offset;
    if (m_pXRefStream->GenerateXRefStream(this) < 0) return -1;
  } else {
    bool stream_form = IsIncremental() && m_pParser->IsXRefStream() && HasPrevSection();
    uint32_t trailer_num = 0;
    if (stream_form) {
      trailer_num = NextObjNum();
      Num(buf, trailer_num);
      Txt(buf, " 0 obj <</Type/XRef");
    } else {
      Txt(buf, "trailer\r\n<<");
    }
    if (PDF_CreatorTrailerEntries(this, buf, stream_form) < 0) return -1;
    if (m_pEncryptDict) {
      Txt(buf, "/Encrypt ");
      Num(buf, EncryptObjNumForTrailer());
      Txt(buf, " 0 R ");
    }
    // Size is one past the highest number in use: in a full save the
    // highest written, in an update at least the opened file's Size.
    int64_t size = 1;
    if (stream_form) size = (int64_t)trailer_num + 1;
    if (IsIncremental() && HasPrevSection()) {
      for (int i = 0; i < m_NewObjNumArray.GetSize(); i++)
        size = std::max<int64_t>(size, (int64_t)m_NewObjNumArray[i] + 1);
      pdf_dictionary* old = m_pParser->GetTrailer();
      if (old) size = std::max<int64_t>(size, old->GetInteger("Size"));
    } else {
      for (uint32_t i = m_dwLastObjNum; i >= 1; i--) {
        if (m_ObjectOffset.HasSlot(i)) {
          size = (int64_t)i + 1;
          break;
        }
      }
    }
    Txt(buf, "/Size ");
    Num(buf, size);
    if (IsIncremental() && HasPrevSection()) {
      Txt(buf, "/Prev ");
      Num(buf, m_pParser->GetLastXRefOffset());
    }
    if (m_pIDArray) {
      Txt(buf, "/ID");
      vx_binary_buf idbuf;
      int64_t count = 0;
      (void)count;
      for (int i = 0; i < m_pIDArray->GetCount(); i++) {
        const pdf_string* s = static_cast<const pdf_string*>(m_pIDArray->GetElementValue(i));
        if (!i) Txt(buf, "[");
        if (s && s->GetType() == PDFOBJ_STRING) Txt(buf, PDF_EncodeString(s->m_String, s->m_bHex));
      }
      Txt(buf, "]");
    }
    if (!stream_form) {
      Txt(buf, ">>");
    } else {
      // The entries: every object of this update and the stream itself.
      std::vector<std::pair<uint32_t, int64_t>> entries;
      for (int i = 0; i < m_NewObjNumArray.GetSize(); i++) {
        int32_t* off = m_ObjectOffset.Find(m_NewObjNumArray[i]);
        if (off) entries.push_back({m_NewObjNumArray[i], *off});
      }
      entries.push_back({trailer_num, m_XrefStart});
      Txt(buf, "/W[0 4 1]/Index[");
      for (auto& e : entries) {
        Num(buf, e.first);
        Txt(buf, " 1 ");
      }
      Txt(buf, "]/Length ");
      Num(buf, (int64_t)entries.size() * 5);
      Txt(buf, ">>stream\r\n");
      for (auto& e : entries) {
        uint32_t off = (uint32_t)e.second;
        unsigned char b[5] = {(unsigned char)(off >> 24), (unsigned char)(off >> 16),
                              (unsigned char)(off >> 8), (unsigned char)off,
                              (unsigned char)m_pDocument->GetObjectGenNum(e.first)};
        if (e.first == trailer_num) b[4] = 0;
        buf.AppendBlock(b, 5);
      }
      Txt(buf, "\r\nendstream\r\nendobj");
    }
  }
  Txt(buf, "\r\nstartxref\r\n");
  Num(buf, m_XrefStart);
  Txt(buf, "\r\n%%EOF\r\n");
  if (AppendBytes(buf.GetBuffer(), buf.GetSize()) < 0) return -1;
  m_iStage = 100;
  return 0;
}
