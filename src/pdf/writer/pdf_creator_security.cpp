// Writer security: new standard security, AES-256 password and permission
// changes, the security in force, the file identifier, and the two buffers
// that prepare stream data for writing (Flate and encryption).
#include <string.h>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_crypt.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_security.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_creator_internal.h"
#include "vx/vx_codec.h"
#include "vx/vx_flate.h"

namespace {

// A copy of a stream dictionary for writing; values held as indirect
// objects become references to them.
pdf_dictionary* WritableCopy(const pdf_dictionary* dict) {
  pdf_dictionary* copy = new pdf_dictionary;
  VX_POSITION pos = dict->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* v = dict->GetNextElement(pos, key);
    if (!v) continue;
    pdf_object* c = nullptr;
    if (v->GetObjNum() && v->GetObjNum() != PDF_DELETED_OBJNUM)
      c = new pdf_reference(nullptr, v->GetObjNum());
    else
      c = v->Clone();
    if (c) copy->SetAt(key, c);
  }
  return copy;
}

// The opened file's first identifier string, or null.
const pdf_string* OpenedFirstID(pdf_parser* parser) {
  pdf_array* ids = parser ? parser->GetIDArray() : nullptr;
  pdf_object* first = ids && ids->GetCount() > 0 ? ids->GetElementValue(0) : nullptr;
  if (!first || first->GetType() != PDFOBJ_STRING) return nullptr;
  return static_cast<const pdf_string*>(first);
}

pdf_string* NewIDString() {
  uint32_t v[4];
  if (!PDF_GenerateFileID(0, 0, v)) return nullptr;
  unsigned char bytes[16];
  for (int i = 0; i < 4; i++)
    for (int b = 0; b < 4; b++) bytes[i * 4 + b] = (unsigned char)(v[i] >> (8 * b));
  return new pdf_string(vx_string((const char*)bytes, 16), TRUE);
}

// A standard handler that holds a known AES-256 file key, to write new
// password and permission entries for it without the passwords.
class known_key_handler : public pdf_securityhandler_standard {
 public:
  VX_BOOL Load(pdf_dictionary* dict, const unsigned char* key) {
    if (!LoadDict(dict) || m_Revision < 5) return FALSE;
    memcpy(m_EncryptKey, key, 32);
    m_KeyLen = 32;
    return TRUE;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Flate encoder
// ---------------------------------------------------------------------------
pdf_flate_encoder::pdf_flate_encoder()
    : m_pData(nullptr),
      m_dwSize(0),
      m_pDict(nullptr),
      m_bCloned(0),
      m_bNewData(0),
      m_pAcc(nullptr) {}

pdf_flate_encoder::~pdf_flate_encoder() {
  if (m_bCloned && m_pDict) m_pDict->Destroy();
  if (m_bNewData && m_pData) VX_FreeMemory(const_cast<unsigned char*>(m_pData));
  delete m_pAcc;
}

void pdf_flate_encoder::CloneDict() {
  if (m_bCloned || !m_pDict) return;
  m_pDict = WritableCopy(m_pDict);
  m_bCloned = 1;
}

VX_BOOL pdf_flate_encoder::Initialize(const pdf_stream* stream, VX_BOOL compress) {
  if (!stream || !stream->GetDict()) return FALSE;
  m_pDict = stream->GetDict();
  m_pAcc = new pdf_stream_acc;
  // The stored bytes (decrypted, still encoded).
  if (!m_pAcc->LoadAllData(stream, TRUE)) return FALSE;
  m_pData = m_pAcc->GetData();
  m_dwSize = m_pAcc->GetSize();
  VX_BOOL has_filter = m_pDict->KeyExist("Filter");
  if (compress && !has_filter) {
    if (!m_dwSize) return TRUE;
    unsigned char* out = nullptr;
    unsigned out_size = 0;
    // Data that cannot be compressed are written as they are.
    if (!PDF_FlateEncode(m_pData, m_dwSize, out, out_size)) return TRUE;
    m_pData = out;
    m_dwSize = out_size;
    m_bNewData = 1;
    CloneDict();
    m_pDict->SetAtInteger("Length", (int)out_size);
    m_pDict->SetAtName("Filter", "FlateDecode");
    m_pDict->RemoveAt("DecodeParms");
    return TRUE;
  }
  if (!compress && has_filter) {
    pdf_stream_acc decoded;
    // Data that cannot be decoded completely are written as stored.
    if (!decoded.LoadAllData(stream, FALSE) || !decoded.GetImageDecoder().IsEmpty()) return TRUE;
    uint32_t size = decoded.GetSize();
    unsigned char* data = size ? decoded.DetachData() : nullptr;
    if (size && !data) return TRUE;
    m_pData = data;
    m_dwSize = size;
    m_bNewData = data != nullptr;
    CloneDict();
    m_pDict->RemoveAt("Filter");
  }
  return TRUE;
}

VX_BOOL pdf_flate_encoder::Initialize(const unsigned char* data, uint32_t size, VX_BOOL compress,
                                      VX_BOOL predictor) {
  m_pData = data;
  m_dwSize = size;
  if (!compress) return TRUE;
  VX_BYTE* out = nullptr;
  VX_DWORD out_size = 0;
  if (predictor) {
    vx_codec_mgr* mgr = VX_GetCodecMgr();
    vx_flate_module* flate = mgr ? mgr->GetFlateModule() : nullptr;
    if (!flate || !flate->FlateEncode(data, size, 12, 1, 8, 7, out, out_size)) return FALSE;
  } else {
    unsigned n = 0;
    if (!PDF_FlateEncode(data, size, out, n)) return FALSE;
    out_size = n;
  }
  m_pData = out;
  m_dwSize = out_size;
  m_bNewData = 1;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Encryptor
// ---------------------------------------------------------------------------
pdf_encryptor::pdf_encryptor() : m_pData(nullptr), m_dwSize(0), m_bNewData(0) {}

pdf_encryptor::~pdf_encryptor() {
  if (m_bNewData && m_pData) VX_FreeMemory(const_cast<unsigned char*>(m_pData));
}

VX_BOOL pdf_encryptor::Initialize(pdf_crypthandler* handler, uint32_t objnum,
                                  const unsigned char* data, uint32_t size, uint32_t gennum) {
  m_pData = data;
  m_dwSize = size;
  if (!size || !handler) return TRUE;
  uint32_t cap = handler->EncryptGetSize(objnum, gennum, data, size);
  unsigned char* out = (unsigned char*)VX_AllocMemory(cap ? cap : 1);
  if (!out) return FALSE;
  uint32_t out_size = cap;
  if (!handler->EncryptContent(objnum, gennum, data, size, out, out_size) || out_size > cap) {
    VX_FreeMemory(out);
    return FALSE;
  }
  m_pData = out;
  m_dwSize = out_size;
  m_bNewData = 1;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Security in force
// ---------------------------------------------------------------------------
void pdf_creator::ReleaseSecurity() {
  if (m_bLocalCryptoHandler && m_pCryptoHandler) {
    delete m_pCryptoHandler;
    m_pCryptoHandler = nullptr;
  }
  m_bLocalCryptoHandler = 0;
  if (m_bEncryptCloned && m_pEncryptDict) {
    m_pEncryptDict->Destroy();
    m_pEncryptDict = nullptr;
    m_dwEncryptObjNum = 0;
  }
  m_bEncryptCloned = 0;
  m_bStandardSecurity = 0;
  if (m_pNewFileID) m_pNewFileID->Destroy();
  m_pNewFileID = nullptr;
}

void pdf_creator::RestoreOpenedSecurity() {
  ReleaseSecurity();
  m_pEncryptDict = m_pParser ? m_pParser->GetEncryptDict() : nullptr;
  m_dwEncryptObjNum = m_pEncryptDict ? m_pEncryptDict->GetObjNum() : 0;
  m_pCryptoHandler = m_pParser ? m_pParser->GetCryptoHandler() : nullptr;
  // Metadata are written the way the file's encryption dictionary says
  // readers find them.
  pdf_securityhandler* handler = m_pParser ? m_pParser->GetSecurityHandler() : nullptr;
  m_bEncryptMetadata = handler && handler->IsMetadataEncrypted() ? 1 : 0;
  m_bSecurityChanged = 0;
}

const pdf_string* pdf_creator::KnownFirstID() const {
  if (m_pNewFileID) return m_pNewFileID;
  return OpenedFirstID(m_pParser);
}

void pdf_creator::SetCustomSecurity(pdf_dictionary* encrypt_dict, pdf_crypthandler* handler,
                                    VX_BOOL encrypt_metadata) {
  ReleaseSecurity();
  m_bSecurityChanged = 1;
  m_pEncryptDict = encrypt_dict;
  m_dwEncryptObjNum = encrypt_dict ? encrypt_dict->GetObjNum() : 0;
  m_pCryptoHandler = handler;
  m_bEncryptMetadata = encrypt_metadata ? 1 : 0;
}

void pdf_creator::RemoveSecurity() { SetCustomSecurity(nullptr, nullptr, FALSE); }

void pdf_creator::ResetStandardSecurity() {
  if (!m_bStandardSecurity && !m_bEncryptCloned) return;
  RestoreOpenedSecurity();
}

VX_BOOL pdf_creator::SetStandardSecurity(uint32_t permissions, const unsigned char* user_pass,
                                         int user_len, const unsigned char* owner_pass,
                                         int owner_len, int cipher, int key_bytes,
                                         VX_BOOL encrypt_metadata) {
  if (user_len < 0 || owner_len < 0 || (user_len && !user_pass) || (owner_len && !owner_pass))
    return FALSE;
  if (cipher == PDFCIPHER_RC4) {
    if (key_bytes < 5 || key_bytes > 16) return FALSE;
  } else if (cipher == PDFCIPHER_AES) {
    if (key_bytes != 16 && key_bytes != 32) return FALSE;
  } else {
    return FALSE;
  }
  VX_BOOL rc4_only = cipher == PDFCIPHER_RC4 && encrypt_metadata;
  int version = rc4_only ? 2 : (key_bytes > 16 ? 5 : 4);
  int revision = rc4_only ? 3 : version;
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Filter", "Standard");
  dict->SetAtInteger("V", version);
  dict->SetAtInteger("R", revision);
  dict->SetAtInteger("P", (int)permissions);
  dict->SetAtInteger("Length", key_bytes * 8);
  if (!encrypt_metadata) dict->SetAtBoolean("EncryptMetadata", FALSE);
  if (version >= 4) {
    pdf_dictionary* filter = new pdf_dictionary;
    filter->SetAtInteger("Length", key_bytes);
    filter->SetAtName("CFM", cipher == PDFCIPHER_RC4 ? "V2" : (key_bytes > 16 ? "AESV3" : "AESV2"));
    filter->SetAtName("AuthEvent", "DocOpen");
    pdf_dictionary* filters = new pdf_dictionary;
    filters->SetAt("StdCF", filter);
    dict->SetAt("CF", filters);
    dict->SetAtName("StrF", "StdCF");
    dict->SetAtName("StmF", "StdCF");
  }
  // Revisions below 5 hash the first identifier into the file key: use the
  // one the save will write, made now when the document has none.
  pdf_string* new_id = nullptr;
  const pdf_string* first = OpenedFirstID(m_pParser);
  if (!first) {
    new_id = NewIDString();
    if (!new_id) {
      dict->Destroy();
      return FALSE;
    }
    first = new_id;
  }
  pdf_array* ids = new pdf_array;
  ids->Add(first->Clone());
  pdf_securityhandler_standard handler;
  // OnCreate writes new AES-256 security as revision 6: the single SHA-256
  // of revision 5 is too cheap against password guessing.
  VX_BOOL ok =
      handler.OnCreate(dict, ids, user_pass, (uint32_t)user_len, owner_pass, (uint32_t)owner_len);
  pdf_crypthandler_general* crypt = nullptr;
  if (ok) {
    crypt = new pdf_crypthandler_general;
    ok = crypt->Init(dict, &handler);
  }
  ids->Destroy();
  if (!ok) {
    delete crypt;
    dict->Destroy();
    if (new_id) new_id->Destroy();
    return FALSE;
  }
  ReleaseSecurity();
  m_pEncryptDict = dict;
  m_dwEncryptObjNum = 0;
  m_bEncryptCloned = 1;
  m_bStandardSecurity = 1;
  m_pCryptoHandler = crypt;
  m_bLocalCryptoHandler = 1;
  m_pNewFileID = new_id;
  m_bEncryptMetadata = encrypt_metadata ? 1 : 0;
  m_bSecurityChanged = 1;
  return TRUE;
}

VX_BOOL pdf_creator::ModifyR5Security(VX_BOOL change_permissions, uint32_t permissions,
                                      VX_BOOL encrypt_metadata, VX_BOOL change_user,
                                      const unsigned char* user_pass, uint32_t user_len,
                                      VX_BOOL change_owner, const unsigned char* owner_pass,
                                      uint32_t owner_len) {
  // Only the opened file's own AES-256 security, whose file key the
  // parser's handler holds, can be changed this way.
  if (!m_pParser || !m_pEncryptDict || m_bLocalCryptoHandler || m_bSecurityChanged) return FALSE;
  if (!m_pCryptoHandler || m_pCryptoHandler != m_pParser->GetCryptoHandler()) return FALSE;
  if (m_pEncryptDict->GetInteger("R") < 5) return FALSE;
  pdf_securityhandler* security = m_pParser->GetSecurityHandler();
  pdf_securityhandler_standard* handler = security ? security->GetStandardHandler() : nullptr;
  if (!handler || handler->GetRevision() < 5) return FALSE;
  int cipher = 0, key_len = 0;
  const unsigned char* key = nullptr;
  if (!handler->GetCryptInfo(cipher, key, key_len) || key_len != 32) return FALSE;
  if (!change_permissions && !change_user && !change_owner) return TRUE;
  // The owner entry hashes the user entry: a new user password needs the
  // owner password again, which is not kept after opening.
  if (change_user && !change_owner) return FALSE;
  if ((change_user && user_len && !user_pass) || (change_owner && owner_len && !owner_pass))
    return FALSE;
  if (change_owner && !change_user && (!owner_pass || !owner_len)) return FALSE;
  pdf_object* copy = m_pEncryptDict->Clone(TRUE);
  if (!copy || copy->GetType() != PDFOBJ_DICTIONARY) {
    if (copy) copy->Destroy();
    return FALSE;
  }
  pdf_dictionary* clone = static_cast<pdf_dictionary*>(copy);
  // New entries for both passwords of a revision 5 file use the iterated
  // hash of revision 6; the single SHA-256 of revision 5 is too cheap
  // against guessing. (One password alone keeps the revision: both
  // entries must use the same hash.)
  if (change_user && change_owner && clone->GetInteger("R") == 5) clone->SetAtInteger("R", 6);
  // The entries are written by a handler of their own: the opened
  // document keeps reporting the security of the file it was opened from.
  known_key_handler writer;
  VX_BOOL ok = writer.Load(clone, key);
  if (ok && change_permissions) {
    clone->SetAtInteger("P", (int)permissions);
    clone->SetAtBoolean("EncryptMetadata", encrypt_metadata);
    ok = writer.AES256_SetPerms(clone, permissions, encrypt_metadata);
  }
  if (ok && (change_user || change_owner))
    ok = writer.ModifyR5Passwords(clone, change_user ? user_pass : nullptr,
                                  change_user ? user_len : 0xFFFFFFFF, owner_pass, owner_len);
  if (!ok) {
    clone->Destroy();
    return FALSE;
  }
  if (m_bEncryptCloned) m_pEncryptDict->Destroy();
  m_pEncryptDict = clone;
  m_bEncryptCloned = 1;
  m_dwEncryptObjNum = 0;
  if (change_permissions && (m_bEncryptMetadata != 0) != (encrypt_metadata != 0)) {
    m_bEncryptMetadata = encrypt_metadata ? 1 : 0;
    // The metadata stream must be written again under the new rule, or
    // readers would take its stored bytes the wrong way.
    pdf_dictionary* root = m_pDocument ? m_pDocument->GetRoot() : nullptr;
    pdf_object* metadata = root ? root->GetElementValue("Metadata") : nullptr;
    if (metadata && metadata->GetType() == PDFOBJ_STREAM && metadata->GetObjNum())
      metadata->SetModified(TRUE);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// File identifier
// ---------------------------------------------------------------------------
void pdf_creator::InitID(VX_BOOL second) {
  if (m_pIDArray) return;
  pdf_array* old = m_pParser ? m_pParser->GetIDArray() : nullptr;
  // The opened file's own encryption of revision 2 to 4 without an
  // identifier: its file key was made without one, and the password that
  // would make a new key is gone. An empty first identifier gives readers
  // the same key (and keeps the identifier that encrypted files need).
  bool keep_empty = false;
  if (!old && m_pParser && m_pEncryptDict && m_pEncryptDict == m_pParser->GetEncryptDict() &&
      !m_bLocalCryptoHandler && m_pCryptoHandler &&
      m_pCryptoHandler == m_pParser->GetCryptoHandler()) {
    pdf_securityhandler* security = m_pParser->GetSecurityHandler();
    pdf_securityhandler_standard* handler = security ? security->GetStandardHandler() : nullptr;
    keep_empty = handler && handler->GetRevision() < 5;
  }
  m_pIDArray = new pdf_array;
  pdf_object* first = nullptr;
  if (keep_empty)
    first = new pdf_string(vx_string(), TRUE);
  else if (m_pNewFileID)
    first = m_pNewFileID->Clone();
  else if (old && old->GetCount() > 0 && old->GetElementValue(0))
    first = old->GetElementValue(0)->Clone();
  else
    first = NewIDString();
  if (!first) first = new pdf_string(vx_string("0000000000000000"), TRUE);
  m_pIDArray->Add(first);
  if (!second) return;
  pdf_object* next = nullptr;
  if (old) {
    if (IsIncremental() && m_pEncryptDict && old->GetCount() > 1 && old->GetElementValue(1))
      next = old->GetElementValue(1)->Clone();
    else
      next = NewIDString();
  } else {
    next = keep_empty ? NewIDString() : first->Clone();
  }
  if (!next) next = first->Clone();
  m_pIDArray->Add(next);
}
