// When the form regenerates widget appearances, and the bookkeeping the
// shared-appearance test needs.
#include <pthread.h>

#include <map>
#include <unordered_set>

#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_vt_apgenerator.h"

int pdf_interactive_form::m_bUpdateAP = 1;

namespace {

pthread_mutex_t g_RegistryLock = PTHREAD_MUTEX_INITIALIZER;

std::multimap<const pdf_document*, pdf_interactive_form*>& Registry() {
  static std::multimap<const pdf_document*, pdf_interactive_form*> registry;
  return registry;
}

// Counts appearance objects below one AP value. An indirect dictionary is
// counted at every reference but entered once per widget (`entered`), so
// that one that names itself under several keys ends at once.
void CountAppearance(pdf_object* value, vx_ptr2ptr_map& usage, int depth,
                     std::unordered_set<uint32_t>& entered) {
  if (!value || depth > 8) return;
  pdf_object* target = value->GetDirect();
  if (!target) return;
  uint32_t objnum = target->GetObjNum();
  if (objnum) {
    void* count = nullptr;
    usage.Lookup((void*)(uintptr_t)objnum, count);
    usage.SetAt((void*)(uintptr_t)objnum, (void*)((uintptr_t)count + 1));
  }
  if (target->GetType() != PDFOBJ_DICTIONARY) return;
  if (objnum && !entered.insert(objnum).second) return;
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(target);
  VX_POSITION pos = dict->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* child = dict->GetNextElement(pos, key);
    CountAppearance(child, usage, depth + 1, entered);
  }
}

}  // namespace

int pdf_interactive_form::IsAppearanceShared(unsigned int objnum) {
  if (!objnum) return 0;
  if (!m_pAPUsage) {
    m_pAPUsage = new vx_ptr2ptr_map(64);
    VX_POSITION at = m_ControlMap.GetStartPosition();
    while (at) {
      uint64_t key = 0;
      pdf_form_control* value = nullptr;
      m_ControlMap.GetNextAssoc(at, key, value);
      pdf_form_control* control = (pdf_form_control*)value;
      pdf_dictionary* widget = control ? control->GetWidget() : nullptr;
      pdf_object* ap = widget ? widget->GetElement("AP") : nullptr;
      if (!ap) continue;
      std::unordered_set<uint32_t> entered;
      pdf_object* direct = ap->GetDirect();
      if (direct && direct->GetType() == PDFOBJ_DICTIONARY) {
        pdf_dictionary* dict = static_cast<pdf_dictionary*>(direct);
        VX_POSITION pos = dict->GetStartPosition();
        while (pos) {
          vx_string key;
          CountAppearance(dict->GetNextElement(pos, key), *m_pAPUsage, 0, entered);
        }
      } else {
        CountAppearance(ap, *m_pAPUsage, 0, entered);
      }
    }
  }
  void* count = nullptr;
  m_pAPUsage->Lookup((void*)(uintptr_t)objnum, count);
  return (uintptr_t)count > 1 ? 1 : 0;
}

void pdf_interactive_form::RegisterDocumentForm(pdf_interactive_form* form, bool add) {
  if (!form || !form->m_pDocument) return;
  pthread_mutex_lock(&g_RegistryLock);
  auto& registry = Registry();
  if (add) {
    registry.emplace(form->m_pDocument, form);
  } else {
    auto range = registry.equal_range(form->m_pDocument);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == form) {
        registry.erase(it);
        break;
      }
    }
  }
  pthread_mutex_unlock(&g_RegistryLock);
}

pdf_interactive_form* pdf_interactive_form::GetDocumentForm(const pdf_document* doc) {
  if (!doc) return nullptr;
  pthread_mutex_lock(&g_RegistryLock);
  auto it = Registry().find(doc);
  pdf_interactive_form* form = it == Registry().end() ? nullptr : it->second;
  pthread_mutex_unlock(&g_RegistryLock);
  return form;
}

int pdf_interactive_form::NeedConstructAP() const {
  return m_pFormDict && m_pFormDict->GetBoolean("NeedAppearances") ? 1 : 0;
}

void pdf_interactive_form::NeedConstructAP(int bNeedAP) {
  if (!m_pFormDict) InitInterFormDict(m_pFormDict, m_pDocument);
  if (m_pFormDict) m_pFormDict->SetAtBoolean("NeedAppearances", bNeedAP != 0);
  m_bGenerateAP = bNeedAP;
}

void pdf_interactive_form::ClearAPUsage() {
  delete m_pAPUsage;
  m_pAPUsage = nullptr;
}

void pdf_form_field::UpdateAP(pdf_form_control* control) {
  (void)control;
  if (m_Type == PushButton || m_Type == RadioButton || m_Type == CheckBox) return;
  if (!m_pForm || !m_pForm->IsGeneratingAP()) return;
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_form_control* widget = m_ControlList[i];
    if (widget && widget->GetWidget())
      PDF_GenerateAP(m_pForm->GetDocument(), m_pForm, widget->GetWidget());
  }
}

void pdf_form_field::RefreshAP() {
  if (m_nRefreshHold == 0 && pdf_interactive_form::UpdatingAPEnabled()) UpdateAP(nullptr);
}
