/*
 * Finds the seal whose enrolled fingerprint matches a captured template, unlocks it with its
 * stored password and announces it by a signal.
 */
#include "Signature/SG_Finger.h"

#include <vector>

#include "framework/reader/rf_reader.h"
#include "framework/security/rf_seal.h"

RF_FingerMonitorThread::RF_FingerMonitorThread(CRF_Reader* reader, QObject* parent)
    : QThread(parent), m_pReader(reader), m_pSDK(new CRF_ZKFP) {
  // Queued connections carry the seal across threads.
  qRegisterMetaType<CRF_Seal*>("CRF_Seal*");
}

// Runs on the caller's thread, since run() does nothing.
void RF_FingerMonitorThread::VerifyFingerprint(const unsigned char* fingerTemplate,
                                               unsigned int size) {
  CRF_SealStore* store = m_pReader ? m_pReader->GetSealStore() : nullptr;
  if (!store || store->GetSealCount() <= 0 || !fingerTemplate || !size) return;
  // The SDK takes non-const buffers, so it is given copies and the caller's template stays
  // untouched.
  std::vector<unsigned char> captured(fingerTemplate, fingerTemplate + size);
  for (int i = 0; i < store->GetSealCount(); ++i) {
    CRF_Seal* seal = store->GetSeal(i);
    // Without a stored password a match could not unlock the seal.
    if (!seal || seal->m_FingerTemplates.empty() || seal->m_FingerPassword.empty()) continue;
    for (const QByteArray& enrolled : seal->m_FingerTemplates) {
      if (enrolled.isEmpty()) continue;
      std::vector<unsigned char> mine(enrolled.begin(), enrolled.end());
      // The stub returns -1, so nothing matches until SetSDK supplies a working SDK.
      if (m_pSDK->ZKFPM_DBMatch(m_hDBCache, mine.data(), static_cast<unsigned int>(mine.size()),
                                captured.data(), size) <= 0)
        continue;
      if (seal->AquireCertByPass(seal->m_FingerPassword.c_str())) emit fingerMatched(seal);
      return;
    }
  }
}
