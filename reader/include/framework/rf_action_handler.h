// The application-wide executor of PDF actions. The document framework
// gives it its actions; the application object makes it on first use and
// deletes it at exit.
#ifndef RF_ACTION_HANDLER_H
#define RF_ACTION_HANDLER_H

class CRF_App;

class CRF_ActionHandler {
 public:
  explicit CRF_ActionHandler(CRF_App* app);
  virtual ~CRF_ActionHandler();

  CRF_App* GetApp() const { return m_pApp; }

 private:
  CRF_ActionHandler(const CRF_ActionHandler&) = delete;
  CRF_ActionHandler& operator=(const CRF_ActionHandler&) = delete;

  CRF_App* m_pApp;
};

#endif  // RF_ACTION_HANDLER_H
