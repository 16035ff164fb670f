/*
 * Keeps the application pointer it is given; the destructor body is empty.
 */
#include "framework/rf_action_handler.h"

CRF_ActionHandler::CRF_ActionHandler(CRF_App* app) : m_pApp(app) {}

CRF_ActionHandler::~CRF_ActionHandler() {}
