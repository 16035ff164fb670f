// Interfaces of the form script runtime as the framework sees them. The
// script module installs its factory in the application object, which
// releases it when it is replaced and at exit.
#ifndef RF_JSRUNTIME_H
#define RF_JSRUNTIME_H

class CRF_Document;

class IRF_JSRuntime {
 public:
  virtual ~IRF_JSRuntime() {}
};

class IRF_JSRuntimeFactory {
 public:
  virtual IRF_JSRuntime* NewJSRuntime(CRF_Document* document) = 0;
  virtual void DeleteJSRuntime(IRF_JSRuntime* runtime) = 0;
  // The factory is done with; it frees itself.
  virtual void Release() = 0;

 protected:
  virtual ~IRF_JSRuntimeFactory() {}
};

#endif  // RF_JSRUNTIME_H
