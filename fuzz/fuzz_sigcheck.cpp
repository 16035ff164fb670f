// Fuzz entry point of the change check: opens the bytes as the reader opens
// a file, loads every signed revision and runs the change detection between
// each signed revision and the next one and the latest state, and for each
// signed field as vxsigcheck does, then the revision-attack check. Nothing
// is verified cryptographically: the verdict on changes is what is fuzzed.
#include <stddef.h>
#include <stdint.h>

#include <QApplication>

#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "framework/reader/rf_reader.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VX_FUZZ_LSAN 1
#endif
#endif

namespace {

// Revisions checked per input, so that a file of thousands of signatures
// stays quick under the sanitizers.
const int kRevisions = 8;

struct host {
  CRF_Reader* reader = nullptr;
  CSG_Module* module = nullptr;
};

// The application, library context, signature module and reader, made once
// for the process, as vxsigcheck makes them.
host& Host() {
  static host h = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_sigcheck";
    static char* argv[] = {name, nullptr};
#if defined(VX_FUZZ_LSAN)
    // What Qt's platform makes at start lives to the end.
    __lsan_disable();
#endif
    new QApplication(argc, argv);
#if defined(VX_FUZZ_LSAN)
    __lsan_enable();
#endif
    vx_context::Create();
    SG_InstallModule();
    host made;
    made.reader = new CRF_Reader;
    made.module = CSG_Module::FromReader(made.reader);
    return made;
  }();
  return h;
}

}  // namespace

// Qt's offscreen platform plugin never frees its screen, nor fontconfig
// the font database of the application, which lives to the end of the
// process; V8's platform (linked through the script layer) lives until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\nleak:libfontconfig.so\nleak:libnode.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 22)) return 0;
  host& h = Host();
  CRF_Document* doc = CRF_Document::ParseMemory(h.reader, data, (int)size, RF_OPEN_LOCAL);
  if (!doc) return 0;
  const int count = CSG_ModifyDetector::GetSignedVersionCount(doc);
  for (int i = 0; i < count && i < kRevisions; i++) {
    CSG_ModifyDetector step;
    const int result = step.CheckVersionStep(doc, i);
    if (result == SG_CHECK_NOT_PERMITTED || result == SG_CHECK_PERMITTED) {
      step.GetModifiedFlags();
      step.GetModifyRecords(doc);
    }
    CSG_ModifyDetector latest;
    latest.CheckVersion(doc, i);
    latest.GetModifiedFlags();
  }
  if (CSG_Signatures* sigs = CSG_Signatures::GetSignatures(doc, h.module)) {
    int checked = 0;
    for (CSG_SignatureField* field : sigs->GetAllSignatures()) {
      if (!field->IsSigned() || checked++ >= kRevisions) continue;
      CSG_ModifyDetector detector;
      detector.CheckVersion(doc, field);
    }
    SG_FindRemovedSignatures(sigs);
  }
  CSG_ModifyDetector::LeakDetect(doc->GetPDFDocument());
  CRF_Document::CloseDocument(h.reader, doc);
  return 0;
}
