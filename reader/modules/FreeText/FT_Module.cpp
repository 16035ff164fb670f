/*
 * Connects the free-text tools and annotation handler to a reader and keeps their default format
 * in step with the settings. The constructor fills a complete format, lets LoadSetting overwrite
 * part of it, then subscribes to application events so that a later settings change runs
 * LoadSetting again. Init registers static factories by name. A factory receives just a document,
 * so ModuleOf goes from the document to its reader and looks the module up there by name.
 */
#include "FreeText/FT_Module.h"

#include <math.h>

#include "FreeText/FT_AnnotHandler.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_named_sizes.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_modules.h"

namespace {

const char* const kTools[] = {"tool_textbox", "tool_callout", "tool_typewriter"};
const unsigned kRed = 0x0000FF;   // r | g << 8 | b << 16
const unsigned kBlue = 0xFF0000;  // the text colour before any settings

// Gives null for a null document, a document without a reader, or a registered module of another
// type; the factories then return null instead of a handler.
CFT_Module* ModuleOf(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  return reader ? dynamic_cast<CFT_Module*>(reader->GetModuleByName("module_freetext")) : nullptr;
}

}  // namespace

// Every field set here that LoadSetting does not touch (fill, bold, italic, alignment, spacing,
// scale) keeps this value for the life of the module, and with no settings object the whole format
// stays as set here.
CFT_Module::CFT_Module(CRF_Reader* reader) : m_pReader(reader) {
  m_Format.sFontName = "Helvetica";
  m_Format.fFontSize = 11;
  m_Format.nTextColor = kBlue;
  m_Format.nBorderColor = kRed;
  m_Format.nFillColor = 0xFFFFFF;
  m_Format.bNoFill = 1;
  m_Format.bBold = 0;
  m_Format.bItalic = 0;
  m_Format.nAlign = 0;
  m_Format.fCharSpace = 0;
  m_Format.nHorzScale = 100;
  m_Format.fLineLeading = 0;
  m_Format.fOpacity = 1;
  CRF_App* app = CRF_App::Get();
  LoadSetting(app ? app->GetSetting() : nullptr);
  if (m_pReader) m_pReader->RegisterAppEventHandler(this);
}

CFT_Module::~CFT_Module() {
  Clean();
  if (m_pReader) m_pReader->UnregisterAppEventHandler(this);
}

int CFT_Module::Init() {
  if (!m_pReader) return 0;
  m_pReader->RegisterToolHandlerFactory(kTools[0], CreateTBToolHandler);
  m_pReader->RegisterToolHandlerFactory(kTools[1], CreateCOToolHandler);
  m_pReader->RegisterToolHandlerFactory(kTools[2], CreateTWToolHandler);
  m_pReader->RegisterAnnotHandlerFactory("FreeText", CreateFreeTextAnnotHandler);
  return 1;
}

void CFT_Module::Clean() {
  if (!m_pReader) return;
  for (const char* tool : kTools) m_pReader->UnregisterToolHandlerFactory(tool);
  m_pReader->UnregisterAnnotHandlerFactory("FreeText");
}

void CFT_Module::LoadSetting(CRF_Setting* setting) {
  if (!setting) return;
  const vx_wstring defaultFont = vx_wstring::FromUTF8("宋体");
  const vx_wstring defaultSize = vx_wstring::FromUTF8("五号");
  m_Format.sFontName = setting->GetUnicodeString("app.annot.common.font", defaultFont).UTF8Encode();
  if (m_Format.sFontName.IsEmpty()) m_Format.sFontName = defaultFont.UTF8Encode();
  vx_wstring name = setting->GetUnicodeString("app.annot.common.fontsize", defaultSize);
  float size = m_Format.fFontSize;
  // A size name that cannot be converted is replaced by the default name, so a bad setting does
  // not stop the load.
  if (!RF_GetFontSizeFromName(RF_VXWS2QString(name.c_str()), size))
    RF_GetFontSizeFromName(RF_VXWS2QString(defaultSize.c_str()), size);
  m_Format.fFontSize = size;
  // The mask keeps the low three bytes, the r, g and b parts. Text and border read the same key,
  // so they change together.
  m_Format.nTextColor = setting->GetColor("app.annot.common.color", kRed) & 0xFFFFFF;
  m_Format.nBorderColor = setting->GetColor("app.annot.common.color", kRed) & 0xFFFFFF;
  // A hand-edited file may hold anything: an opacity that is no number
  // would reach CA as is.
  float opacity = setting->GetFloat("app.annot.common.opacity", 1.0f);
  // This must come before the clamp: NaN fails both comparisons below and would pass through.
  // After it, 1.5 becomes 1 and -0.2 becomes 0.
  if (!isfinite(opacity)) opacity = 1;
  m_Format.fOpacity = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
}

IRF_ToolHandler* CFT_Module::CreateTBToolHandler(CRF_Document* doc) {
  CFT_Module* module = ModuleOf(doc);
  return module ? new CFT_TBToolHandler(module) : nullptr;
}

IRF_ToolHandler* CFT_Module::CreateCOToolHandler(CRF_Document* doc) {
  CFT_Module* module = ModuleOf(doc);
  return module ? new CFT_COToolHandler(module) : nullptr;
}

IRF_ToolHandler* CFT_Module::CreateTWToolHandler(CRF_Document* doc) {
  CFT_Module* module = ModuleOf(doc);
  return module ? new CFT_TWToolHandler(module) : nullptr;
}

IRF_AnnotHandler* CFT_Module::CreateFreeTextAnnotHandler(CRF_Document* doc) {
  CFT_Module* module = ModuleOf(doc);
  return module ? new CFT_AnnotHandler(module) : nullptr;
}

IRF_Module* RF_CreateFreeTextModule(CRF_Reader* reader) {
  CFT_Module* module = new CFT_Module(reader);
  module->Init();
  return module;
}

// The index has to be the table slot that belongs to this module's name.
void FT_InstallModule() { RF_GetModuleFactories()[9] = RF_CreateFreeTextModule; }
