/*
 * Ties the file-select handler's life to the module: Init creates it and registers it with the
 * reader, and Clean undoes both.
 */
#include "FileSelect/FS_Module.h"

#include "FileSelect/FS_AnnotHandler.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

CFS_Module::CFS_Module(CRF_Reader* reader) : m_pReader(reader) { Init(); }

CFS_Module::~CFS_Module() { Clean(); }

int CFS_Module::Init() {
  // A repeated Init keeps the existing handler and registers it again.
  if (!m_pHandler) m_pHandler = new CFS_AnnotHandler(this);
  if (m_pReader) m_pReader->SetFileSelectHandler(m_pHandler);
  return 1;
}

void CFS_Module::Clean() {
  // Empties the slot before the delete, but leaves it alone if another handler has taken it.
  if (m_pReader && m_pReader->GetFileSelectHandler() == m_pHandler)
    m_pReader->SetFileSelectHandler(nullptr);
  delete m_pHandler;
  m_pHandler = nullptr;
}

IRF_Module* FS_CreateModule(CRF_Reader* reader) { return new CFS_Module(reader); }

void FS_InstallModule() {
  RF_ModuleFactory* table = RF_GetModuleFactories();
  for (int i = 0; i < RF_MODULE_COUNT; i++) {
    if (table[i] == RF_CreateFileSelectModule || table[i] == FS_CreateModule) {
      table[i] = FS_CreateModule;
      return;
    }
  }
}
