// The document's resource loaders: each looks in the document's page data
// first and fills it on a miss.
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_stream_acc.h"

// Turns PDF objects into colour spaces, patterns, ICC profiles and font data, and separately makes
// nested direct objects indirect. The maps in m_pDocPage are keyed by object identity, so a
// repeated request for one object gets the same pointer back. Without m_pDocPage the loaders
// return null, except that colour spaces given by name can still resolve to stock ones.
// ConvertIndirectObjects uses none of these maps and rewrites containers in place, from the
// innermost values outwards.
pdf_colorspace* pdf_document::LoadColorSpace(pdf_object* cs_obj, pdf_dictionary* resources) {
  if (!cs_obj) return nullptr;
  pdf_object* direct = cs_obj->GetDirect();
  if (!direct) return nullptr;
  if (direct->GetType() == PDFOBJ_NAME) {
    vx_string name = direct->GetString();
    int family = PDF_ColorSpaceFamilyFromName(name);
    // Family 0 is an unknown name. Leaving here also keeps the index family - 1 below from
    // becoming -1.
    if (family == 0) return nullptr;
    // A device family gives way to the resources' default space for it.
    if (resources && family != PDFCS_PATTERN) {
      static const char* const kDefaults[] = {"DefaultGray", "DefaultRGB", "DefaultCMYK"};
      pdf_dictionary* spaces = resources->GetDict("ColorSpace");
      // The lookup needs the device families to be numbered 1 to 3 in the order of kDefaults;
      // Pattern has no entry there and is excluded above.
      pdf_object* def = spaces ? spaces->GetElementValue(kDefaults[family - 1]) : nullptr;
      // A default space named by a plain device name would lead back here.
      if (def && def->GetType() != PDFOBJ_NAME) {
        // Passing no resources stops the default space from being replaced by a default in turn.
        // If it fails to load, the stock space is used.
        if (pdf_colorspace* cs = LoadColorSpace(def, nullptr)) return cs;
      }
    }
    return pdf_colorspace::GetStockCS(family);
  }
  if (direct->GetType() != PDFOBJ_ARRAY) return nullptr;
  pdf_array* array = static_cast<pdf_array*>(direct);
  if (array->GetCount() == 0) return nullptr;
  // [/DeviceRGB] means the same as the bare name, and the resources go along so that a default
  // space still applies.
  if (array->GetCount() == 1) {
    pdf_object* only = array->GetElementValue(0);
    // [ [ ... ] ] nests without end only in a hostile file; one level is read.
    if (!only || only->GetType() != PDFOBJ_NAME) return nullptr;
    return LoadColorSpace(only, resources);
  }
  if (!m_pDocPage) return nullptr;
  void* value = nullptr;
  if (m_pDocPage->m_ColorSpaceMap.Lookup(array->GetIdentity(), value))
    return static_cast<pdf_colorspace*>(value);
  pdf_colorspace* cs = pdf_colorspace::Load(this, array);
  // Only a success is stored, so an array that fails to load is tried again on the next request.
  if (cs) m_pDocPage->m_ColorSpaceMap.SetAt(array->GetIdentity(), cs);
  return cs;
}

pdf_pattern* pdf_document::LoadPattern(pdf_object* obj, VX_BOOL shading) {
  if (!obj || !m_pDocPage) return nullptr;
  pdf_object* direct = obj->GetDirect();
  if (!direct) return nullptr;
  int type = direct->GetType();
  // A tiling pattern is a stream and a shading may be a plain dictionary, so both are accepted;
  // other types yield null.
  pdf_dictionary* dict = type == PDFOBJ_STREAM       ? static_cast<pdf_stream*>(direct)->GetDict()
                         : type == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(direct)
                                                     : nullptr;
  if (!dict) return nullptr;
  void* value = nullptr;
  if (m_pDocPage->m_PatternMap.Lookup(direct->GetIdentity(), value))
    return static_cast<pdf_pattern*>(value);
  pdf_pattern* pattern = nullptr;
  // With shading set, the object is the shading itself and PatternType is not consulted. Otherwise
  // type 1 is tiling and type 2 shading; any other value gives null, and nothing is stored.
  if (shading)
    pattern = new pdf_shading_pattern(this, direct, 1);
  else if (dict->GetInteger("PatternType") == 1)
    pattern = new pdf_tiling_pattern(this, direct);
  else if (dict->GetInteger("PatternType") == 2)
    pattern = new pdf_shading_pattern(this, direct, 0);
  if (pattern) m_pDocPage->m_PatternMap.SetAt(direct->GetIdentity(), pattern);
  return pattern;
}

pdf_icc_profile* pdf_document::LoadIccProfile(pdf_stream* stream, int components) {
  if (!stream || !m_pDocPage) return nullptr;
  void* value = nullptr;
  if (m_pDocPage->m_IccProfileMap.Lookup(stream->GetIdentity(), value))
    return static_cast<pdf_icc_profile*>(value);
  pdf_stream_acc acc;
  acc.LoadAllData(stream, FALSE, 0, FALSE);
  pdf_icc_profile* profile = new pdf_icc_profile(acc.GetData(), acc.GetSize(), components);
  // Stored whatever the stream held, so later requests find this profile and do not load the data
  // again.
  m_pDocPage->m_IccProfileMap.SetAt(stream->GetIdentity(), profile);
  return profile;
}

pdf_stream_acc* pdf_document::LoadFontFile(pdf_stream* stream) {
  if (!stream || !m_pDocPage) return nullptr;
  void* value = nullptr;
  if (m_pDocPage->m_FontFileMap.Lookup(stream->GetIdentity(), value))
    return static_cast<pdf_stream_acc*>(value);
  pdf_dictionary* dict = stream->GetDict();
  // The sum is taken in 64 bits because three int lengths can exceed 32: 1000, 5000 and 500 give a
  // hint of 6500. A sum that is negative or above 0x7FFFFFFF is replaced by 0.
  long long hint = 0;
  if (dict)
    hint = (long long)dict->GetInteger("Length1") + dict->GetInteger("Length2") +
           dict->GetInteger("Length3");
  if (hint < 0 || hint > 0x7FFFFFFF) hint = 0;
  pdf_stream_acc* acc = new pdf_stream_acc;
  acc->LoadAllData(stream, FALSE, (uint32_t)hint, FALSE);
  // The map keeps this pointer and hands it out again, so a caller must not delete what it
  // receives.
  m_pDocPage->m_FontFileMap.SetAt(stream->GetIdentity(), acc);
  return acc;
}

// One value of a container: converted when it is a direct stream or a direct
// dictionary of a kind asked for. Returns the object number given, or 0.
static uint32_t ConvertOne(pdf_document* doc, pdf_object* value, VX_BOOL streams, VX_BOOL dicts) {
  // A nonzero object number means the value is indirect already and needs no new one.
  if (!value || value->GetObjNum() != 0) return 0;
  int type = value->GetType();
  if ((type == PDFOBJ_STREAM && streams) || (type == PDFOBJ_DICTIONARY && dicts))
    return doc->AddIndirectObject(value);
  return 0;
}

// Direct objects form a tree, so the walk ends; the depth bound keeps the
// stack safe on a hostile nesting.
static void ConvertNested(pdf_document* doc, pdf_object* obj, VX_BOOL streams, VX_BOOL dicts,
                          int depth) {
  // Containers nested deeper than 512 levels are left as they are.
  if (!obj || depth > 512) return;
  switch (obj->GetType()) {
    case PDFOBJ_STREAM:
      ConvertNested(doc, static_cast<pdf_stream*>(obj)->GetDict(), streams, dicts, depth + 1);
      break;
    case PDFOBJ_DICTIONARY: {
      pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
      // Keys and values are gathered first because SetAtReference changes the dictionary, which
      // could upset a walk still in progress.
      vx_array_tmpl<pdf_object*> values;
      vx_objectarray_tmpl<vx_string> keys;
      VX_POSITION pos = dict->GetStartPosition();
      while (pos) {
        vx_string key;
        pdf_object* value = dict->GetNextElement(pos, key);
        keys.Add(key);
        values.Add(value);
      }
      for (int i = 0; i < values.GetSize(); i++) {
        pdf_object* value = values[i];
        if (!value || value->GetObjNum() != 0) continue;
        // Contents go before the value itself. With streams set and dicts not, a stream inside a
        // nested dictionary becomes a reference while that dictionary stays direct.
        ConvertNested(doc, value, streams, dicts, depth + 1);
        uint32_t num = ConvertOne(doc, value, streams, dicts);
        if (num) dict->SetAtReference(keys[i], doc, num);
      }
      break;
    }
    case PDFOBJ_ARRAY: {
      pdf_array* array = static_cast<pdf_array*>(obj);
      // Replacing an element leaves the count unchanged, so an array can be edited during the walk
      // without the copy a dictionary needs.
      for (int i = 0; i < array->GetCount(); i++) {
        pdf_object* value = array->GetElement(i);
        if (!value || value->GetObjNum() != 0) continue;
        ConvertNested(doc, value, streams, dicts, depth + 1);
        uint32_t num = ConvertOne(doc, value, streams, dicts);
        if (num) array->SetAt(i, new pdf_reference(doc, num));
      }
      break;
    }
    default:
      break;
  }
}

// obj itself is never made indirect, only values held somewhere inside it.
void pdf_document::ConvertIndirectObjects(pdf_object* obj, VX_BOOL streams, VX_BOOL dicts) {
  ConvertNested(this, obj, streams, dicts, 0);
}
