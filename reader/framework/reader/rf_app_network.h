// The application while it exists. Made and ended in rf_app_network.cpp,
// read by CRF_App::Get.
#ifndef RF_APP_NETWORK_H
#define RF_APP_NETWORK_H

class CRF_App;

extern CRF_App* g_pRfApp;

#endif  // RF_APP_NETWORK_H
