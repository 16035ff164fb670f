// Verifies every signature of a file as the reader does and prints, as
// JSON, each signature's result code, statuses, change flags and the
// changes listed after it.
//
//   vxsigcheck [--trust BUNDLE.pem]... [--offline] [--crl-cache DIR] [--verify-all] file.pdf
//
// --trust adds the certificates and CRLs of a PEM bundle to the reader's
// trust anchors; --offline asks no OCSP responder for any certificate the
// verification touches (the signer's chain, the time-stamp authority's,
// a responder's): revocation is then told by the bundle's CRLs, the
// revocation data the file carries (the archival attribute, /DSS), the
// certificates' CRL distribution points and, with --crl-cache, the CRL
// cache; --crl-cache keeps the CRLs downloaded from distribution points in
// DIR (a file per issuer, key and scope) and reads them there when the
// points give none, as the reader does with its per-user folder (without
// it nothing is kept); --verify-all verifies
// through the collection's VerifyAll only and prints the codes and the
// peak memory (for the benchmark). Exit codes: 0 every signature 0 or 5,
// 1 some other verdict, 2 bad arguments or a file that does not open, 3 no
// signed signature at all (a line on stderr says so), so that a caller
// reading the status never takes an unsigned file for a valid one. A
// signature of an earlier revision that the file no longer shows (its
// field gone from the current form) is listed with "removed" and code 1.
// "signer_status" and "modified_status" are the panel's signer and change
// lines, "notes" what the verification noted beside them (a weak digest,
// why the signer's certificate failed). A change record may carry a
// "note" (why a field's change is not
// permitted, or that it was a signing); "other" lists permitted changes
// that fit no category. A trust bundle holding no PEM certificate or CRL
// is a bad argument.
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>

#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VX_LEAK_CHECKED 1
#endif
#endif

#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_openssl.h"
#include "pdf/pdf_interform.h"

namespace {

std::string JsonText(const vx_wstring& text) {
  std::string in = text.UTF8Encode().c_str(), out = "\"";
  for (unsigned char c : in) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof(buf), "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonText(const char* text) { return JsonText(vx_wstring::FromUTF8(text)); }

std::string States(const CSG_ModifyDetector::state_map& map) {
  std::string out = "[";
  for (auto& entry : map) {
    if (out.size() > 1) out += ",";
    out += "{\"name\":" + JsonText(entry.second.name) +
           ",\"page_index\":" + std::to_string(entry.second.page_index) +
           ",\"type\":" + JsonText(entry.second.type.c_str()) +
           ",\"old_val\":" + JsonText(entry.second.old_val) +
           ",\"new_val\":" + JsonText(entry.second.new_val) +
           (entry.second.note.IsEmpty() ? "" : ",\"note\":" + JsonText(entry.second.note.c_str())) +
           "}";
  }
  return out + "]";
}

std::string States(const std::vector<_SG_ModifiedState>& list) {
  std::string out = "[";
  for (auto& state : list) {
    if (out.size() > 1) out += ",";
    out += "{\"name\":" + JsonText(state.name) +
           ",\"page_index\":" + std::to_string(state.page_index) +
           ",\"type\":" + JsonText(state.type.c_str()) + ",\"old_val\":" + JsonText(state.old_val) +
           ",\"new_val\":" + JsonText(state.new_val) +
           (state.note.IsEmpty() ? "" : ",\"note\":" + JsonText(state.note.c_str())) + "}";
  }
  return out + "]";
}

std::string Names(const std::vector<vx_wstring>& list) {
  std::string out = "[";
  for (auto& name : list) out += (out.size() > 1 ? "," : "") + JsonText(name);
  return out + "]";
}

std::string Reasons(const std::vector<std::string>& list) {
  std::string out = "[";
  for (auto& reason : list) out += (out.size() > 1 ? "," : "") + JsonText(reason.c_str());
  return out + "]";
}

std::string Notes(const QStringList& list) {
  std::string out = "[";
  for (const QString& note : list)
    out += (out.size() > 1 ? "," : "") + JsonText(note.toUtf8().constData());
  return out + "]";
}

const int kNoSignature = 3;

// The same test as the listing below: a field with a signature value.
bool HasSignedField(CSG_Signatures* sigs) {
  for (CSG_SignatureField* field : sigs->GetAllSignatures()) {
    if (field->IsSigned()) return true;
  }
  return false;
}

const char kUsage[] =
    "usage: vxsigcheck [--trust BUNDLE.pem]... [--offline] [--crl-cache DIR] [--verify-all]\n"
    "                  file.pdf\n"
    "exit status: 0 every signature valid, 1 some signature not valid,\n"
    "             2 bad arguments or unreadable file, 3 no signature in the file\n";

}  // namespace

// Qt's offscreen platform plugin never frees its screen, and V8's platform
// (linked through the script layer) lives until exit: the leak checker of
// sanitized builds is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\nleak:libnode.so\n";
}

int main(int argc, char** argv) {
  std::vector<std::string> bundles;
  int offline = 0, verifyAll = 0;
  const char* file = nullptr;
  const char* cache = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--trust") && i + 1 < argc) {
      bundles.push_back(argv[++i]);
    } else if (!strcmp(argv[i], "--offline")) {
      offline = 1;
    } else if (!strcmp(argv[i], "--crl-cache") && i + 1 < argc && argv[i + 1][0]) {
      cache = argv[++i];
    } else if (!strcmp(argv[i], "--verify-all")) {
      verifyAll = 1;
    } else if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
      fputs(kUsage, stdout);
      return 0;
    } else if (argv[i][0] != '-' && !file) {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (!file) {
    fputs(kUsage, stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(VX_LEAK_CHECKED)
  // What Qt's platform makes at start lives to the end; the leak checker
  // of the test build leaves it out rather than matching it against the
  // suppressions at exit, which started the symbolizer at every run.
  __lsan_disable();
#endif
  QApplication app(argc, argv);
#if defined(VX_LEAK_CHECKED)
  __lsan_enable();
#endif
  vx_context::Create();
  SG_InstallModule();
  if (cache) RF_SetCRLCacheDir(QString::fromLocal8Bit(cache));
  int status = 0;
  {
    CRF_Reader reader;
    CRF_CertStore* store = reader.GetSystemCertStore();
    for (const std::string& bundle : bundles) {
      QFile in(QString::fromLocal8Bit(bundle.c_str()));
      // A bundle with no certificate in it (plain text, a DER file) would
      // leave the verdicts to whatever else is trusted: refused like a
      // missing one.
      QByteArray pem = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
      if (CRF_CertStore::CountPEMItems(pem) == 0 || !store->AddLookup(pem)) {
        fprintf(stderr, "vxsigcheck: cannot read the bundle %s\n", bundle.c_str());
        status = 2;
      }
    }
    vx_wstring path = vx_wstring::FromUTF8(file);
    CRF_Document* doc =
        status ? nullptr : CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
    CSG_Module* module = CSG_Module::FromReader(&reader);
    CSG_Signatures* sigs = doc ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
    if (!sigs) {
      if (!status) fprintf(stderr, "vxsigcheck: %s does not open as a PDF file\n", file);
      status = 2;
    }
    // Signatures of earlier revisions that the file as it is now no longer
    // shows are listed too, never passed over as "no signature".
    std::vector<SG_RemovedSignature> removed;
    if (sigs) removed = SG_FindRemovedSignatures(sigs);
    for (const SG_RemovedSignature& gone : removed) {
      fprintf(stderr,
              "vxsigcheck: the signature of field %s (object %u), which closes the revision of "
              "%d bytes, is gone from the file as it is now\n",
              gone.name.UTF8Encode().c_str(), gone.fieldObjNum, gone.revisionLength);
      status = 1;
    }
    if (!sigs) {
      // Nothing to list: the status says the file does not open.
    } else if (!HasSignedField(sigs) && removed.empty()) {
      // Still the usual output, with no entries, for callers reading it.
      if (verifyAll) {
        printf("{\"codes\":[],\"peak_kb\":0}\n");
      } else {
        printf("{\"file\":%s,\"signatures\":[]}\n", JsonText(file).c_str());
      }
      fprintf(stderr, "vxsigcheck: %s has no signature\n", file);
      status = kNoSignature;
    } else if (verifyAll) {
      sigs->VerifyAll(module);
      std::string codes;
      for (CSG_SignatureField* field : sigs->GetAllSignatures()) {
        if (!field->IsSigned()) continue;
        CSG_VerifyResult* result = SG_GetLastCheckedResult(field->GetSignature());
        int code = result ? result->m_nResult : -1;
        codes += (codes.empty() ? "" : ",") + std::to_string(code);
        if (code != 0 && code != 5) status = 1;
      }
      for (const SG_RemovedSignature& gone : removed)
        codes += (codes.empty() ? "" : ",") + std::to_string(gone.result);
      struct rusage usage;
      getrusage(RUSAGE_SELF, &usage);
      printf("{\"codes\":[%s],\"peak_kb\":%ld}\n", codes.c_str(), usage.ru_maxrss);
    } else {
      printf("{\"file\":%s,\"signatures\":[", JsonText(file).c_str());
      bool first = true;
      for (CSG_SignatureField* field : sigs->GetAllSignatures()) {
        if (!field->IsSigned()) continue;
        CSG_SignatureV* value = field->GetSignature();
        SG_Verify(value, module, offline ? 0 : 1);
        CSG_VerifyResult* result = SG_GetLastCheckedResult(value);
        CSG_ModifyDetector detector;
        int check = detector.CheckVersion(doc, field);
        if (result->m_nResult != 0 && result->m_nResult != 5) status = 1;
        pdf_dictionary* dict = field->GetValueFieldDict();
        // The value's own entries as signed, and which of them a later
        // update wrote over.
        SG_SignedValueInfo signedInfo;
        SG_GetSignedValueInfo(value, signedInfo);
        printf(
            "%s\n{\"field\":%s,\"object\":%u,\"reason\":%s,\"name\":%s,\"location\":%s,"
            "\"signing_time\":%s,\"changed_after_signing\":%s,\"code\":%d,\"cert_status\":%d,"
            "\"seal_status\":%d,\"timestamp_status\":%d,\"flags\":%d,\"docmdp\":%d,"
            "\"checked\":%d,\"check\":%d,\"permission\":%d,\"title\":%s,"
            "\"signer_status\":%s,\"modified_status\":%s,\"notes\":%s,"
            "\"filled\":%s,\"cleared\":%s,\"created_fields\":%s,\"removed_fields\":%s,"
            "\"field_properties\":%s,\"annots_created\":%s,\"annots_removed\":%s,"
            "\"annots_modified\":%s,\"attachments_added\":%s,\"attachments_removed\":%s,"
            "\"attachments_modified\":%s,\"unknown\":%s,\"other\":%s}",
            first ? "" : ",", JsonText(PDF_GetFullName(dict)).c_str(), dict ? dict->GetObjNum() : 0,
            JsonText(signedInfo.reason).c_str(), JsonText(signedInfo.name).c_str(),
            JsonText(signedInfo.location).c_str(), JsonText(signedInfo.time).c_str(),
            Reasons(signedInfo.changed).c_str(), result->m_nResult, result->m_nCertStatus,
            result->m_nSealMaskStatus, result->m_nTimeStampStatus, result->m_nModifiedFlags,
            result->m_nDocMDP, value->IsChecked(), check, detector.GetPermission(),
            JsonText(SG_GetValidityTitleForPanel(value).toUtf8().constData()).c_str(),
            JsonText(result->GetSignerStatusTitle(value->IsCertifiable()).toUtf8().constData())
                .c_str(),
            JsonText(result->GetModifiedStatusTitle(value->IsCertifiable()).toUtf8().constData())
                .c_str(),
            Notes(result->GetVerifierNotes()).c_str(), States(detector.GetFilledFields()).c_str(),
            States(detector.GetClearedSignatures()).c_str(),
            States(detector.GetCreatedFields()).c_str(),
            States(detector.GetRemovedFields()).c_str(),
            States(detector.GetChangedFieldProperties()).c_str(),
            States(detector.GetCreatedAnnots()).c_str(),
            States(detector.GetRemovedAnnots()).c_str(),
            States(detector.GetModifiedAnnots()).c_str(),
            Names(detector.GetAddedAttachments()).c_str(),
            Names(detector.GetRemovedAttachments()).c_str(),
            Names(detector.GetModifiedAttachments()).c_str(),
            Reasons(detector.GetUnknownReasons()).c_str(),
            Reasons(detector.GetOtherChanges()).c_str());
        first = false;
      }
      for (const SG_RemovedSignature& gone : removed) {
        printf(
            "%s\n{\"field\":%s,\"object\":%u,\"code\":%d,\"removed\":1,"
            "\"revision_length\":%d}",
            first ? "" : ",", JsonText(gone.name).c_str(), gone.fieldObjNum, gone.result,
            gone.revisionLength);
        first = false;
      }
      printf("]}\n");
    }
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  vx_context::Destroy();
  return status;
}
