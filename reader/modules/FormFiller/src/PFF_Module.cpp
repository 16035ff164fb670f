#include "PFF_Module.h"

#include "PFF_FormFiller.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_system.h"

CPFF_Module::CPFF_Module(CRF_Reader* reader) : m_pApp(reader), m_pFiller(nullptr) {
  VX_ASSERT(reader != nullptr);
  m_pFiller = new CPFF_FormFiller(reader);
  m_pApp->SetWidgetFiller(m_pFiller);
  m_pApp->RegisterPageEventHandler(m_pFiller);
  m_pApp->RegisterUndoEventHandler(m_pFiller);
}

CPFF_Module::~CPFF_Module() {
  m_pApp->UnregisterUndoEventHandler(m_pFiller);
  m_pApp->UnregisterPageEventHandler(m_pFiller);
  m_pApp->SetWidgetFiller(nullptr);
  delete m_pFiller;
}

CPFF_FormFiller* CPFF_Module::GetFormFiller(CRF_Reader* reader) {
  VX_ASSERT(reader != nullptr);
  CPFF_Module* module = dynamic_cast<CPFF_Module*>(reader->GetModuleByName("module_form_filler"));
  return module ? module->GetFiller() : nullptr;
}

IRF_Module* PFF_CreateModule(CRF_Reader* reader) { return new CPFF_Module(reader); }

void PFF_InstallModule() {
  RF_ModuleFactory* table = RF_GetModuleFactories();
  // The form filler's slot: the one that held its stand-in.
  for (int i = 0; i < RF_MODULE_COUNT; i++) {
    if (table[i] == RF_CreateFormFillerModule || table[i] == PFF_CreateModule) {
      table[i] = PFF_CreateModule;
      return;
    }
  }
}
