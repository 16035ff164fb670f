// The services the reader holds beside its documents: the DataSpec
// configuration, the form configuration and the seal store.
#ifndef RF_STAND_INS_H
#define RF_STAND_INS_H

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_formconfig.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "framework/security/rf_seal.h"

#endif  // RF_STAND_INS_H
