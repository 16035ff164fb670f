/*
 * Defines the static integer CRF_DictConfig::s_nLive, zero before any code runs.
 */
#include "framework/rf_stand_ins.h"

int CRF_DictConfig::s_nLive = 0;
