/*
 * Runs the install function of each reader module in a fixed order, form filler first and script
 * engine last; none of them hands back a result that is looked at here.
 */
#include "RM_Modules.h"

#include "CommentAnnot/CA_AnnotHandler.h"
#include "FileAttachment/FA_Module.h"
#include "FileSelect/FS_Module.h"
#include "FreeText/FT_Module.h"
#include "InkAnnot/IA_AnnotHandler.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "PFD_Module.h"
#include "PFF_Module.h"
#include "PathAnnot/PA_Module.h"
#include "Signature/SG_Module.h"

void RM_InstallReaderModules() {
  PFF_InstallModule();
  // The template designer's reader selects and edits widgets through it.
  PFD_InstallModule();
  FS_InstallModule();
  SG_InstallModule();
  CA_InstallModule();
  FT_InstallModule();
  PA_InstallModule();
  IA_InstallModule();
  FA_InstallModule();
  JS_InstallModule();
}
