// The Cryptoki (PKCS#11 v2.40) types, constants and function table that the
// reader uses to talk to token provider libraries. Only what the reader
// calls is typed; the other entries of the table keep their place as
// untyped pointers. Structures use the platform's natural alignment, as
// the standard asks on this platform.
#ifndef RF_CRYPTOKI_H
#define RF_CRYPTOKI_H

// Lets C++ code call a provider library through its binary interface, so widths, field order and
// table order here must match what the library was built with. Control starts at the library's
// C_GetFunctionList, which hands back the table; calls then go through its pointers. C_Initialize
// comes first, then a slot is chosen, a session opened and, for private objects, a user logged in.
// Objects are found by attribute templates, and the handles found are passed on to read attributes
// or to sign. Each typed call reports through a CK_RV, with results written through pointer
// arguments.
typedef unsigned char CK_BYTE;
typedef unsigned char CK_BBOOL;
typedef unsigned char CK_UTF8CHAR;
typedef unsigned long CK_ULONG;
typedef CK_ULONG CK_FLAGS;
typedef CK_ULONG CK_RV;
typedef CK_ULONG CK_SLOT_ID;
typedef CK_ULONG CK_SESSION_HANDLE;
typedef CK_ULONG CK_OBJECT_HANDLE;
typedef CK_ULONG CK_OBJECT_CLASS;
typedef CK_ULONG CK_ATTRIBUTE_TYPE;
typedef CK_ULONG CK_MECHANISM_TYPE;
typedef CK_ULONG CK_USER_TYPE;
typedef CK_ULONG CK_NOTIFICATION;

#define CK_TRUE 1
#define CK_FALSE 0

// Return values.
#define CKR_OK 0x00000000UL
#define CKR_GENERAL_ERROR 0x00000005UL
#define CKR_FUNCTION_FAILED 0x00000006UL
#define CKR_ARGUMENTS_BAD 0x00000007UL
#define CKR_DEVICE_REMOVED 0x00000032UL
#define CKR_KEY_HANDLE_INVALID 0x00000060UL
#define CKR_PIN_INCORRECT 0x000000A0UL
#define CKR_PIN_INVALID 0x000000A1UL
#define CKR_PIN_LEN_RANGE 0x000000A2UL
#define CKR_PIN_EXPIRED 0x000000A3UL
#define CKR_PIN_LOCKED 0x000000A4UL
#define CKR_TOKEN_NOT_PRESENT 0x000000E0UL
#define CKR_USER_ALREADY_LOGGED_IN 0x00000100UL
#define CKR_USER_NOT_LOGGED_IN 0x00000101UL
#define CKR_BUFFER_TOO_SMALL 0x00000150UL
#define CKR_CRYPTOKI_NOT_INITIALIZED 0x00000190UL
// Another user of the same library in this process has initialised it already; the module works,
// but finalising it would pull it from under that user.
#define CKR_CRYPTOKI_ALREADY_INITIALIZED 0x00000191UL

// Session flags, user types, object classes, attributes, mechanisms.
#define CKF_RW_SESSION 0x00000002UL
// Needed in every C_OpenSession call, also together with CKF_RW_SESSION: a read-write session
// passes 0x2 | 0x4 = 0x6.
#define CKF_SERIAL_SESSION 0x00000004UL
#define CKU_USER 1UL
#define CKO_DATA 0x00000000UL
#define CKO_CERTIFICATE 0x00000001UL
#define CKO_PRIVATE_KEY 0x00000003UL
#define CKA_CLASS 0x00000000UL
#define CKA_TOKEN 0x00000001UL
#define CKA_PRIVATE 0x00000002UL
#define CKA_LABEL 0x00000003UL
#define CKA_VALUE 0x00000011UL
#define CKA_ID 0x00000102UL
// The token pads and signs but does not hash: the caller supplies the encoded DigestInfo, for
// SHA-256 19 prefix bytes and 32 digest bytes, 51 in all.
#define CKM_RSA_PKCS 0x00000001UL
#define CK_INVALID_HANDLE 0UL

// The minor part counts hundredths, so version 2.40 is major 2, minor 40.
struct CK_VERSION {
  CK_BYTE major;
  CK_BYTE minor;
};

// The text arrays are padded with blanks and need not end in a zero byte, so reads must stop at
// 32. With an 8-byte CK_ULONG, `flags` sits at offset 40, after 2 + 32 bytes and 6 of padding;
// packing the structure would shift it.
struct CK_INFO {
  CK_VERSION cryptokiVersion;
  CK_UTF8CHAR manufacturerID[32];
  CK_FLAGS flags;
  CK_UTF8CHAR libraryDescription[32];
  CK_VERSION libraryVersion;
};

struct CK_TOKEN_INFO {
  CK_UTF8CHAR label[32];
  CK_UTF8CHAR manufacturerID[32];
  CK_UTF8CHAR model[16];
  CK_BYTE serialNumber[16];
  CK_FLAGS flags;
  CK_ULONG ulMaxSessionCount;
  CK_ULONG ulSessionCount;
  CK_ULONG ulMaxRwSessionCount;
  CK_ULONG ulRwSessionCount;
  CK_ULONG ulMaxPinLen;
  CK_ULONG ulMinPinLen;
  CK_ULONG ulTotalPublicMemory;
  CK_ULONG ulFreePublicMemory;
  CK_ULONG ulTotalPrivateMemory;
  CK_ULONG ulFreePrivateMemory;
  CK_VERSION hardwareVersion;
  CK_VERSION firmwareVersion;
  CK_UTF8CHAR utcTime[16];
};

// Serves both as a search criterion and as an output slot. When reading, a null pValue asks for
// the size, which comes back in ulValueLen in bytes; a second call with a buffer fetches the
// value.
struct CK_ATTRIBUTE {
  CK_ATTRIBUTE_TYPE type;
  void* pValue;
  CK_ULONG ulValueLen;
};

struct CK_MECHANISM {
  CK_MECHANISM_TYPE mechanism;
  void* pParameter;
  CK_ULONG ulParameterLen;
};

typedef CK_RV (*CK_NOTIFY)(CK_SESSION_HANDLE session, CK_NOTIFICATION event, void* application);
// An entry of the table the reader never calls.
typedef void (*CK_UNUSED_FN)(void);

struct CK_FUNCTION_LIST;

struct CK_FUNCTION_LIST {
  CK_VERSION version;
  CK_RV (*C_Initialize)(void* initArgs);
  CK_RV (*C_Finalize)(void* reserved);
  CK_RV (*C_GetInfo)(CK_INFO* info);
  CK_RV (*C_GetFunctionList)(CK_FUNCTION_LIST** list);
  CK_RV (*C_GetSlotList)(CK_BBOOL tokenPresent, CK_SLOT_ID* slots, CK_ULONG* count);
  // Holds its place so later entries keep their offsets: with 8-byte pointers C_GetTokenInfo is at
  // 56, and would be read from 48 without this line.
  CK_UNUSED_FN C_GetSlotInfo;
  CK_RV (*C_GetTokenInfo)(CK_SLOT_ID slot, CK_TOKEN_INFO* info);
  CK_UNUSED_FN C_GetMechanismList;
  CK_UNUSED_FN C_GetMechanismInfo;
  CK_UNUSED_FN C_InitToken;
  CK_UNUSED_FN C_InitPIN;
  CK_UNUSED_FN C_SetPIN;
  CK_RV(*C_OpenSession)
  (CK_SLOT_ID slot, CK_FLAGS flags, void* application, CK_NOTIFY notify,
   CK_SESSION_HANDLE* session);
  CK_RV (*C_CloseSession)(CK_SESSION_HANDLE session);
  CK_UNUSED_FN C_CloseAllSessions;
  CK_UNUSED_FN C_GetSessionInfo;
  CK_UNUSED_FN C_GetOperationState;
  CK_UNUSED_FN C_SetOperationState;
  CK_RV(*C_Login)
  (CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR* pin, CK_ULONG pinLength);
  CK_RV (*C_Logout)(CK_SESSION_HANDLE session);
  CK_UNUSED_FN C_CreateObject;
  CK_UNUSED_FN C_CopyObject;
  CK_UNUSED_FN C_DestroyObject;
  CK_UNUSED_FN C_GetObjectSize;
  CK_RV(*C_GetAttributeValue)
  (CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE* attributes, CK_ULONG count);
  CK_UNUSED_FN C_SetAttributeValue;
  CK_RV (*C_FindObjectsInit)(CK_SESSION_HANDLE session, CK_ATTRIBUTE* attributes, CK_ULONG count);
  // Returns at most maxCount handles per call and continues on the next; a count of 0 ends the
  // search. C_FindObjectsFinal must follow before the session can start another.
  CK_RV(*C_FindObjects)
  (CK_SESSION_HANDLE session, CK_OBJECT_HANDLE* objects, CK_ULONG maxCount, CK_ULONG* count);
  CK_RV (*C_FindObjectsFinal)(CK_SESSION_HANDLE session);
  CK_UNUSED_FN C_EncryptInit;
  CK_UNUSED_FN C_Encrypt;
  CK_UNUSED_FN C_EncryptUpdate;
  CK_UNUSED_FN C_EncryptFinal;
  CK_UNUSED_FN C_DecryptInit;
  CK_UNUSED_FN C_Decrypt;
  CK_UNUSED_FN C_DecryptUpdate;
  CK_UNUSED_FN C_DecryptFinal;
  CK_UNUSED_FN C_DigestInit;
  CK_UNUSED_FN C_Digest;
  CK_UNUSED_FN C_DigestUpdate;
  CK_UNUSED_FN C_DigestKey;
  CK_UNUSED_FN C_DigestFinal;
  CK_RV (*C_SignInit)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key);
  // On input signatureLength is the buffer's size, on output the signature's. A null signature
  // only asks for the length and leaves the operation open; a completed signature ends it, so the
  // next needs C_SignInit again.
  CK_RV(*C_Sign)
  (CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG dataLength, CK_BYTE* signature,
   CK_ULONG* signatureLength);
  CK_UNUSED_FN C_SignUpdate;
  CK_UNUSED_FN C_SignFinal;
  CK_UNUSED_FN C_SignRecoverInit;
  CK_UNUSED_FN C_SignRecover;
  CK_UNUSED_FN C_VerifyInit;
  CK_UNUSED_FN C_Verify;
  CK_UNUSED_FN C_VerifyUpdate;
  CK_UNUSED_FN C_VerifyFinal;
  CK_UNUSED_FN C_VerifyRecoverInit;
  CK_UNUSED_FN C_VerifyRecover;
  CK_UNUSED_FN C_DigestEncryptUpdate;
  CK_UNUSED_FN C_DecryptDigestUpdate;
  CK_UNUSED_FN C_SignEncryptUpdate;
  CK_UNUSED_FN C_DecryptVerifyUpdate;
  CK_UNUSED_FN C_GenerateKey;
  CK_UNUSED_FN C_GenerateKeyPair;
  CK_UNUSED_FN C_WrapKey;
  CK_UNUSED_FN C_UnwrapKey;
  CK_UNUSED_FN C_DeriveKey;
  CK_UNUSED_FN C_SeedRandom;
  CK_UNUSED_FN C_GenerateRandom;
  CK_UNUSED_FN C_GetFunctionStatus;
  CK_UNUSED_FN C_CancelFunction;
  CK_UNUSED_FN C_WaitForSlotEvent;
};

typedef CK_RV (*CK_C_GetFunctionList)(CK_FUNCTION_LIST** list);

#endif  // RF_CRYPTOKI_H
