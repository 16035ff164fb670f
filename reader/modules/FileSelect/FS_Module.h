// The file-select module: installs its handler in the reader's
// file-select slot for as long as it lives.
#ifndef FS_MODULE_H
#define FS_MODULE_H

#include "framework/document/rf_docmodel.h"

class CFS_AnnotHandler;
class CRF_Reader;

class CFS_Module : public IRF_Module {
 public:
  explicit CFS_Module(CRF_Reader* reader);
  ~CFS_Module() override;
  vx_string GetModuleName() const override { return "module_file_select"; }
  int Init();
  void Clean();
  CRF_Reader* GetReader() const { return m_pReader; }
  CFS_AnnotHandler* GetHandler() const { return m_pHandler; }

 private:
  CRF_Reader* m_pReader;
  CFS_AnnotHandler* m_pHandler = nullptr;
};

IRF_Module* FS_CreateModule(CRF_Reader* reader);
// Puts the file-select module into the reader's module table in place of
// its stand-in; readers made afterwards load it.
void FS_InstallModule();

#endif  // FS_MODULE_H
