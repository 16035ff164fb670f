// Writing a document to a file or stream: a full save (every live object in a
// new file) or an incremental update (the opened file's bytes unchanged, then
// the changed and new objects, one cross-reference section and a trailer
// pointing back to the previous section). Optionally with object streams and
// cross-reference streams, and with the encryption in force.
//
// Saving to a path writes a temporary file beside the target and renames it
// over the target only when the whole file was written, so a failed save
// never leaves a truncated file and the file the document was opened from
// stays readable throughout (the parser keeps reading the old file).
#ifndef PDF_CREATOR_H
#define PDF_CREATOR_H

#include <stdint.h>

#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_buffer.h"
#include "vx/vx_string.h"

class vxi_pause;
class vxi_stream_writer;
class pdf_document;
class pdf_parser;
class pdf_crypthandler;
class pdf_creator;
class pdf_stream_acc;

// Creation flags.
#define PDFCREATE_INCREMENTAL 1
// With PDFCREATE_INCREMENTAL: the opened file's bytes are not written; the
// output holds only the update, offsets counted as if it followed the file.
#define PDFCREATE_NO_ORIGINAL 2
// Create only prepares; the caller drives Continue.
#define PDFCREATE_PROGRESSIVE 4
// Object streams and cross-reference streams.
#define PDFCREATE_OBJECTSTREAM 8

// Object number to 32-bit value, for sparse numbering; a number has a slot
// once a run covering it was added.
class vx_sparse_int_array {
 public:
  vx_sparse_int_array() {}
  ~vx_sparse_int_array() { RemoveAll(); }
  vx_sparse_int_array(const vx_sparse_int_array&) = delete;
  vx_sparse_int_array& operator=(const vx_sparse_int_array&) = delete;

  // Gives every index in [first, first + count) a zeroed slot (existing
  // slots keep their values). 0 when memory runs out.
  VX_BOOL AddRun(uint32_t first, uint32_t count);
  VX_BOOL HasSlot(uint32_t index) const { return Find(index) != nullptr; }
  int32_t* Find(uint32_t index) const;
  // Removes one slot (the index then reads as absent).
  void RemoveSlot(uint32_t index);
  void RemoveAll();

 private:
  struct segment {
    uint32_t first;
    uint32_t count;
    int32_t* values;
    uint8_t* present;
  };
  VX_BOOL AddSegment(uint32_t first, uint32_t count);
  vx_array_tmpl<segment> m_Segments;
  mutable int m_LastHit = -1;
};

class pdf_xref_stream;

class pdf_creator : public vx_object {
 public:
  explicit pdf_creator(pdf_document* doc);
  ~pdf_creator();

  pdf_creator(const pdf_creator&) = delete;
  pdf_creator& operator=(const pdf_creator&) = delete;

  // Saves to a path (through a temporary file replaced on success). 0 when
  // the file cannot be written or the save failed.
  VX_BOOL Create(const wchar_t* path, uint32_t flags = 0);
  VX_BOOL Create(const char* path, uint32_t flags = 0);
  // Saves to the caller's writer (not owned). 0 for a null writer.
  VX_BOOL Create(vxi_stream_writer* writer, uint32_t flags = 0);
  // Writes with the archive already attached (flags PDFCREATE_...).
  VX_BOOL Create(uint32_t flags);
  // 0 when complete, a positive stage when paused (call again), -1 on
  // failure or when idle.
  int32_t Continue(vxi_pause* pause = nullptr);
  // 10 to 17 (1.0 to 1.7) and 20 (2.0); 0 for anything else.
  VX_BOOL SetFileVersion(int32_t version);
  void Clear();

  // Security for the next save. Each setter first releases what an earlier
  // one set up here.
  //
  // New standard (password) security: cipher PDFCIPHER_RC4 with a key of 5
  // to 16 bytes, or PDFCIPHER_AES with 16 or 32 bytes (32: AES-256, written
  // as revision 6). An empty owner password means the user password. The
  // file key is made from the identifier the save writes, so the output
  // opens with these passwords whether or not the document had one. The
  // next save is a full save (unless PDFCREATE_NO_ORIGINAL). FALSE, with
  // the security in force unchanged, for bad parameters or when no random
  // key material could be had.
  VX_BOOL SetStandardSecurity(uint32_t permissions, const unsigned char* user_pass, int user_len,
                              const unsigned char* owner_pass, int owner_len, int cipher,
                              int key_bytes, VX_BOOL encrypt_metadata);
  // New permissions and/or passwords for an opened AES-256 (revision 5 or
  // 6) file, keeping its file key: nothing is re-encrypted and an
  // incremental save stays incremental. Refused (FALSE, nothing changed)
  // without such a file, when the security in force was replaced through
  // this writer, for an empty new owner password when only the owner
  // password changes, and for a new user password without a new owner
  // password (the owner entry depends on the user entry, and the owner
  // password the file was opened with is not kept).
  VX_BOOL ModifyR5Security(VX_BOOL change_permissions, uint32_t permissions,
                           VX_BOOL encrypt_metadata, VX_BOOL change_user,
                           const unsigned char* user_pass, uint32_t user_len, VX_BOOL change_owner,
                           const unsigned char* owner_pass, uint32_t owner_len);
  // Drops security set up by SetStandardSecurity or ModifyR5Security and
  // returns to the opened file's own security.
  void ResetStandardSecurity();
  // The caller's dictionary and handler (both stay the caller's).
  void SetCustomSecurity(pdf_dictionary* encrypt_dict, pdf_crypthandler* handler,
                         VX_BOOL encrypt_metadata);
  void RemoveSecurity();
  // Builds the file identifier array (Create calls it).
  void InitID(VX_BOOL second = TRUE);
  pdf_array* GetIDArray() const { return m_pIDArray; }

  // Inserts a number into the list of objects the update writes.
  void AppendNewObjNum(uint32_t objnum);

  // Per-object writers (also used by the object and cross-reference streams).
  int32_t WriteIndirectObj(uint32_t objnum, const pdf_object* obj);
  int32_t WriteDirectObj(uint32_t objnum, const pdf_object* obj, VX_BOOL encrypt = TRUE);
  int32_t WriteStream(const pdf_object* stream, uint32_t objnum, pdf_crypthandler* crypt);
  int32_t WriteIndirectObjectToStream(const pdf_object* obj);
  int32_t WriteIndirectObjectToStream(uint32_t objnum, const unsigned char* data, uint32_t size);
  int32_t AppendObjectNumberToXRef(uint32_t objnum);

  // Appends raw bytes to the output, counting them. -1 on failure.
  int32_t AppendBytes(const void* data, size_t size);
  int32_t AppendString(const vx_stringc& text) {
    return AppendBytes(text.GetCStr(), text.GetLength());
  }
  int64_t GetOffset() const { return m_Offset; }
  uint32_t NextObjNum() { return ++m_dwLastObjNum; }
  uint32_t GetLastObjNum() const { return m_dwLastObjNum; }
  VX_BOOL IsIncremental() const { return (m_dwFlags & PDFCREATE_INCREMENTAL) != 0; }
  VX_BOOL IsCompress() const { return m_bCompress; }
  pdf_crypthandler* GetCryptoHandler() const { return m_pCryptoHandler; }
  pdf_dictionary* GetEncryptDict() const { return m_pEncryptDict; }
  pdf_document* GetDocument() const { return m_pDocument; }
  uint32_t EncryptObjNumForTrailer() const;

  vx_sparse_int_array m_ObjectOffset;
  vx_sparse_int_array m_ObjectSize;

 protected:
  friend class pdf_object_stream;
  friend class pdf_xref_stream;

  int32_t WriteDoc_Stage1(vxi_pause* pause);
  int32_t WriteDoc_Stage2(vxi_pause* pause);
  int32_t WriteDoc_Stage3(vxi_pause* pause);
  int32_t WriteDoc_Stage4(vxi_pause* pause);
  int32_t WriteOldObjs(vxi_pause* pause);
  int32_t WriteNewObjs(vxi_pause* pause);
  // `rewritten`: old objects an update writes again although unchanged
  // (ascending); null for none.
  void InitNewObjNumArray(const vx_array_tmpl<uint32_t>* rewritten = nullptr);
  void InitOldObjNumArray();
  // The opened file has a cross-reference section an update can point back
  // to. After a rebuild it has none that other readers could trust: the
  // update then describes every object itself.
  VX_BOOL HasPrevSection() const;
  VX_BOOL FinishFile(VX_BOOL success);
  void ReleaseSecurity();
  void RestoreOpenedSecurity();
  // The first identifier string the next save writes when one is known in
  // advance (the opened file's, or one made for new security); null when
  // the opened file has none.
  const pdf_string* KnownFirstID() const;
  VX_BOOL SetRecord(uint32_t objnum, int64_t offset);

  pdf_document* m_pDocument;
  pdf_parser* m_pParser;
  int m_bCompress;
  int m_bSecurityChanged;
  pdf_dictionary* m_pEncryptDict;
  uint32_t m_dwEncryptObjNum;
  int m_bEncryptCloned;
  int m_bStandardSecurity;
  int m_bLocalCryptoHandler;
  pdf_crypthandler* m_pCryptoHandler;
  int m_bEncryptMetadata;
  // First identifier made for new standard security when the opened file
  // has none (the file key depends on it); owned.
  pdf_string* m_pNewFileID;
  pdf_object* m_pMetadata;
  pdf_xref_stream* m_pXRefStream;
  int32_t m_ObjectStreamSize;
  uint32_t m_dwLastObjNum;
  vx_filebuffer_archive m_File;
  int64_t m_Offset;
  int32_t m_iStage;
  uint32_t m_dwFlags;
  int64_t m_Pos;
  int64_t m_XrefStart;
  int64_t m_SavedOffset;  // the opened file's size, for an update
  vx_array_tmpl<uint32_t> m_NewObjNumArray;
  // Objects of the update loaded only to be written (ascending): released
  // once written.
  vx_array_tmpl<uint32_t> m_ReleaseAfterWrite;
  pdf_array* m_pIDArray;
  int32_t m_FileVersion;
  // Saving to a path: the temporary file and the target.
  vx_string m_TempPath;
  vx_string m_TargetPath;
  int m_bPathOwned;
};

// Appends an object without encryption, counting the bytes. 1, or -1 as soon
// as an append fails.
int32_t PDF_CreatorAppendObject(const pdf_object* obj, vx_filebuffer_archive* file, int64_t& count);
// Writes the trailer entries into the final cross-reference stream's
// dictionary. The byte count, or -1.
int32_t PDF_CreatorWriteTrailer(pdf_document* doc, vx_filebuffer_archive* file, pdf_array* id,
                                VX_BOOL drop_decode_parms);
// "/Encrypt N 0 R "; 0 without a dictionary, -1 on failure, else the count.
int32_t PDF_CreatorWriteEncrypt(const pdf_dictionary* encrypt_dict, uint32_t objnum,
                                vx_filebuffer_archive* file);
// A signature dictionary (Type, else FT, is /Sig): its Contents are never
// encrypted and it is never packed into an object stream.
VX_BOOL IsSignatureDict(const pdf_dictionary* dict);
// Abbreviates the keys and name values of an inline image dictionary.
void PDF_ReplaceFull(pdf_object* obj);
// Four 32-bit values for a new file identifier. 0 for a null output.
VX_BOOL PDF_GenerateFileID(uint32_t seed1, uint32_t seed2, uint32_t* out);

#endif  // PDF_CREATOR_H
