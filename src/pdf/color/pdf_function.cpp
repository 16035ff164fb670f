// Function loading, domain and range clamps, and the sampled, exponential
// and stitching types.
#include "pdf/pdf_function.h"

#include <math.h>
#include <string.h>

#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_function_internal.h"
#include "vx/vx_memory.h"

// Builds PDF functions from their objects and evaluates them. LoadNested picks the class by
// FunctionType, Init reads Domain and Range, and the class's own v_Init reads the rest; a failure
// on the way deletes the half-built function and gives null. Call then clamps the inputs to the
// Domain, runs v_Call and clamps the outputs to the Range, so v_Call can count on inputs that are
// already clamped. A stitching function owns its sub-functions and repeats clamp, evaluate, clamp
// on the one it selects.
int PDF_FloatToInt32(float f) {
  if (f != f) return 0;
  // As a float this literal rounds up to 2147483648, one past the largest int, so each float below
  // it fits the cast.
  if (f >= 2147483647.0f) return 0x7FFFFFFF;
  if (f <= -2147483648.0f) return (int)0x80000000;
  return (int)f;
}

// Gives zeroed memory. A count of 0 still asks for one float, so null means only that the
// allocation failed.
static float* NewFloats(int count) {
  float* p = (float*)VX_AllocMemory(sizeof(float) * (size_t)(count > 0 ? count : 1));
  if (p) memset(p, 0, sizeof(float) * (size_t)(count > 0 ? count : 1));
  return p;
}

// Sampled and PostScript functions are streams, the other types plain dictionaries; both forms
// lead to the dictionary here. A null object or another type gives null.
static pdf_dictionary* DictOf(pdf_object* obj) {
  if (!obj) return nullptr;
  if (obj->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(obj)->GetDict();
  if (obj->GetType() == PDFOBJ_DICTIONARY) return static_cast<pdf_dictionary*>(obj);
  return nullptr;
}

pdf_function::pdf_function()
    : m_nInputs(0), m_nOutputs(0), m_pDomains(nullptr), m_pRanges(nullptr), m_nRanges(0) {}

pdf_function::~pdf_function() {
  VX_FreeMemory(m_pDomains);
  VX_FreeMemory(m_pRanges);
}

// The caller owns the result and frees it with delete. Depth starts at 0 and rises by one with
// each stitching level.
pdf_function* pdf_function::Load(pdf_object* obj) { return LoadNested(obj, 0); }

pdf_function* pdf_function::LoadNested(pdf_object* obj, int depth) {
  // Stitching functions may refer to one another in a ring. The self-reference test in
  // pdf_function_switching::v_Init sees only a direct loop; this limit ends the longer ones.
  if (depth > PDF_FUNCTION_MAX_DEPTH) return nullptr;
  if (obj) obj = obj->GetDirect();
  pdf_dictionary* dict = DictOf(obj);
  if (!dict) return nullptr;
  pdf_function* func = nullptr;
  switch (dict->GetInteger("FunctionType")) {
    case 0:
      func = new pdf_function_sampled;
      break;
    case 2:
      func = new pdf_function_exponential;
      break;
    case 3:
      func = new pdf_function_switching;
      break;
    case 4:
      func = new pdf_function_postscript;
      break;
    default:
      return nullptr;
  }
  if (!func->Init(obj, depth)) {
    delete func;
    return nullptr;
  }
  return func;
}

// Relies on LoadNested having checked that obj has a dictionary. Numbers are taken in pairs and an
// odd last one is ignored: five Domain numbers give two inputs. The base fields must be filled
// before v_Init, which reads them.
int pdf_function::Init(pdf_object* obj, int depth) {
  pdf_dictionary* dict = DictOf(obj);
  pdf_array* domains = dict->GetArray("Domain");
  if (!domains || domains->GetCount() < 2) return 0;
  m_nInputs = domains->GetCount() / 2;
  m_pDomains = NewFloats(m_nInputs * 2);
  if (!m_pDomains) return 0;
  for (int i = 0; i < m_nInputs * 2; i++) m_pDomains[i] = domains->GetNumber(i);
  pdf_array* ranges = dict->GetArray("Range");
  // Without a Range the count stays 0 for v_Init to settle: the exponential type takes it from C0,
  // the stitching type from its sub-functions, and the sampled type refuses to load.
  m_nOutputs = 0;
  if (ranges) {
    m_nRanges = m_nOutputs = ranges->GetCount() / 2;
    m_pRanges = NewFloats(m_nOutputs * 2);
    if (!m_pRanges) return 0;
    for (int i = 0; i < m_nOutputs * 2; i++) m_pRanges[i] = ranges->GetNumber(i);
  }
  return v_Init(obj, depth);
}

void pdf_function::ClampInputs(float* inputs) const {
  for (int i = 0; i < m_nInputs; i++) {
    float lo = m_pDomains[i * 2], hi = m_pDomains[i * 2 + 1];
    // NaN compares false everywhere; it becomes the low end.
    if (!(inputs[i] >= lo))
      inputs[i] = lo;
    else if (inputs[i] > hi)
      inputs[i] = hi;
  }
}

void pdf_function::ClampOutputs(float* outputs) const {
  if (!m_pRanges) return;
  // The stitching type replaces m_nOutputs after the Range was read, so the two counts can differ.
  // The smaller one keeps the loop inside both arrays; outputs without a Range pair stay as
  // computed.
  int count = m_nRanges < m_nOutputs ? m_nRanges : m_nOutputs;
  for (int i = 0; i < count; i++) {
    if (outputs[i] < m_pRanges[i * 2])
      outputs[i] = m_pRanges[i * 2];
    else if (outputs[i] > m_pRanges[i * 2 + 1])
      outputs[i] = m_pRanges[i * 2 + 1];
  }
}

// The input count must match exactly. The caller's inputs are overwritten with their clamped
// values, and outputs must have room for m_nOutputs floats.
int pdf_function::Call(float* inputs, int ninputs, float* outputs, int& noutputs) const {
  if (ninputs != m_nInputs) return 0;
  noutputs = m_nOutputs;
  ClampInputs(inputs);
  v_Call(inputs, outputs);
  ClampOutputs(outputs);
  return 1;
}

// ----------------------------------------------------------------- sampled

pdf_function_sampled::pdf_function_sampled()
    : m_pInputs(nullptr),
      m_pOutputs(nullptr),
      m_nBitsPerSample(0),
      m_SampleMax(0),
      m_pSampleStream(nullptr) {}

pdf_function_sampled::~pdf_function_sampled() {
  VX_FreeMemory(m_pInputs);
  VX_FreeMemory(m_pOutputs);
  delete m_pSampleStream;
}

int pdf_function_sampled::v_Init(pdf_object* obj, int) {
  if (obj->GetType() != PDFOBJ_STREAM) return 0;
  pdf_stream* stream = static_cast<pdf_stream*>(obj);
  pdf_dictionary* dict = stream->GetDict();
  // Interpolation visits every corner of the cell; outputs come from Range.
  if (m_nInputs > PDF_FUNCTION_MAX_SAMPLED_INPUTS || m_nOutputs <= 0) return 0;
  pdf_array* sizes = dict->GetArray("Size");
  pdf_array* encode = dict->GetArray("Encode");
  pdf_array* decode = dict->GetArray("Decode");
  m_nBitsPerSample = dict->GetInteger("BitsPerSample");
  switch (m_nBitsPerSample) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return 0;
  }
  // The largest value a sample can hold, used as the mask in GetSample and the divisor in v_Call.
  // For 8 bits it is 0xFFFFFFFF >> 24 = 255; for 32 bits the shift is 0.
  m_SampleMax = 0xFFFFFFFFu >> ((32 - m_nBitsPerSample) % 32);
  if (!sizes || sizes->GetCount() < m_nInputs) return 0;
  m_pInputs = (input_info*)VX_AllocMemory(sizeof(input_info) * (size_t)m_nInputs);
  m_pOutputs = (output_info*)VX_AllocMemory(sizeof(output_info) * (size_t)m_nOutputs);
  if (!m_pInputs || !m_pOutputs) return 0;
  m_pSampleStream = new pdf_stream_acc;
  m_pSampleStream->LoadAllData(stream, FALSE, 0, FALSE);
  // Sizes below 1 or a sample count beyond the data would read outside it.
  uint64_t available = (uint64_t)m_pSampleStream->GetSize() * 8;
  // The need is bits per sample times outputs times each size. Three 8-bit outputs on a 2 x 2 grid
  // take 24 * 2 * 2 = 96 bits, so 12 bytes of data pass and 11 fail.
  uint64_t total_bits = (uint64_t)m_nBitsPerSample * (uint64_t)m_nOutputs;
  for (int i = 0; i < m_nInputs; i++) {
    int size = sizes->GetInteger(i);
    if (size <= 0) return 0;
    total_bits *= (uint64_t)size;
    if (total_bits > available) return 0;
    m_pInputs[i].size = size;
    if (encode && encode->GetCount() >= (i + 1) * 2) {
      m_pInputs[i].encode_min = encode->GetNumber(i * 2);
      m_pInputs[i].encode_max = encode->GetNumber(i * 2 + 1);
    } else {
      m_pInputs[i].encode_min = 0;
      // The default covers the grid's indexes, 0 to size - 1. For a size of 1 that would be 0 to
      // 0, and v_Call would scale every result by 0, so the end is 1 instead.
      m_pInputs[i].encode_max = size == 1 ? 1.0f : (float)(size - 1);
    }
  }
  for (int j = 0; j < m_nOutputs; j++) {
    if (decode && decode->GetCount() >= (j + 1) * 2) {
      m_pOutputs[j].decode_min = decode->GetNumber(j * 2);
      m_pOutputs[j].decode_max = decode->GetNumber(j * 2 + 1);
    } else {
      // Decode falls back to the Range, which exists here because m_nOutputs was found to be above
      // 0.
      m_pOutputs[j].decode_min = m_pRanges[j * 2];
      m_pOutputs[j].decode_max = m_pRanges[j * 2 + 1];
    }
  }
  return 1;
}

// Samples form one unpadded bit stream, with the outputs of a grid point side by side. For 12
// bits, one output and position 1, the sample starts at bit 12: byte 1, skip 4, two bytes read, no
// shift, and the mask drops the four leading bits. The read has no bounds check of its own and
// depends on the size test in v_Init.
uint32_t pdf_function_sampled::GetSample(uint64_t position, int output) const {
  const unsigned char* data = m_pSampleStream->GetData();
  uint64_t bit = (position * (uint64_t)m_nOutputs + (uint64_t)output) * (uint64_t)m_nBitsPerSample;
  uint64_t value = 0;
  int bits = m_nBitsPerSample;
  // Whole bytes are read from the sample's first byte; the tail is cut off.
  uint64_t byte = bit / 8;
  int skip = (int)(bit % 8);
  int nbytes = (skip + bits + 7) / 8;
  for (int i = 0; i < nbytes; i++) value = (value << 8) | data[byte + (uint64_t)i];
  value >>= (nbytes * 8 - skip - bits);
  return (uint32_t)(value & m_SampleMax);
}

// Maps each input onto the grid, blends the neighbouring samples and decodes the blend. With
// Domain 0 to 1, size 3 and the default Encode, an input of 0.75 gives e = 1.5, k = 1 and frac =
// 0.5, which is the mean of samples 1 and 2.
int pdf_function_sampled::v_Call(float* inputs, float* outputs) const {
  if (!m_pSampleStream || !m_pSampleStream->GetData()) return 0;
  int idx[PDF_FUNCTION_MAX_SAMPLED_INPUTS];
  float frac[PDF_FUNCTION_MAX_SAMPLED_INPUTS];
  uint64_t stride[PDF_FUNCTION_MAX_SAMPLED_INPUTS];
  // A dimension of one sample scales the result by its encoded input.
  float scale = 1.0f;
  uint64_t s = 1;
  for (int i = 0; i < m_nInputs; i++) {
    const input_info& in = m_pInputs[i];
    float dmin = m_pDomains[i * 2], dmax = m_pDomains[i * 2 + 1];
    float e = in.encode_min;
    // A Domain with equal ends would divide by zero, so the encoded start is kept.
    if (dmax != dmin)
      e = in.encode_min + (inputs[i] - dmin) * (in.encode_max - in.encode_min) / (dmax - dmin);
    // Encode comes from the document and may point outside the grid, so the index is clamped even
    // though the input already was.
    int k = PDF_FloatToInt32(e);
    if (k < 0) k = 0;
    if (k >= in.size) k = in.size - 1;
    idx[i] = k;
    // The first input varies fastest. Sizes 4 and 3 give strides 1 and 4, so grid point (2, 1) is
    // position 2 + 4 = 6.
    stride[i] = s;
    s *= (uint64_t)in.size;
    if (in.size == 1) {
      scale *= e;
      frac[i] = 0;
    } else if (k < in.size - 1) {
      // A fraction above 0 arises only where a next sample exists, so adding the stride in the
      // corner loop stays on the grid.
      float f = e - (float)k;
      frac[i] = f < 0 ? 0 : f > 1 ? 1 : f;
    } else {
      frac[i] = 0;
    }
  }
  uint64_t base = 0;
  for (int i = 0; i < m_nInputs; i++) base += (uint64_t)idx[i] * stride[i];
  // Multilinear interpolation over the corners whose weight is not zero.
  int active[PDF_FUNCTION_MAX_SAMPLED_INPUTS];
  int nactive = 0;
  for (int i = 0; i < m_nInputs; i++)
    if (frac[i] > 0) active[nactive++] = i;
  for (int j = 0; j < m_nOutputs; j++) {
    double h = 0;
    // Each bit of corner chooses the lower or upper neighbour along one active input, and the
    // weights add up to 1. With fractions 0.25 and 0.5, corner 3 weighs 0.25 * 0.5 = 0.125.
    for (uint32_t corner = 0; corner < (1u << nactive); corner++) {
      double weight = 1;
      uint64_t pos = base;
      for (int a = 0; a < nactive; a++) {
        int i = active[a];
        if (corner & (1u << a)) {
          weight *= frac[i];
          pos += stride[i];
        } else {
          weight *= 1.0 - frac[i];
        }
      }
      h += weight * GetSample(pos, j);
    }
    h *= scale;
    const output_info& out = m_pOutputs[j];
    // Decoding is linear from 0 to m_SampleMax: an 8-bit blend of 51 with Decode 0 to 1 gives 51 /
    // 255 = 0.2.
    outputs[j] =
        (float)(out.decode_min + h * (out.decode_max - out.decode_min) / (double)m_SampleMax);
  }
  return 1;
}

// ----------------------------------------------------------------- exponential

pdf_function_exponential::pdf_function_exponential()
    : m_Exponent(0), m_pBeginValues(nullptr), m_pEndValues(nullptr) {}

pdf_function_exponential::~pdf_function_exponential() {
  VX_FreeMemory(m_pBeginValues);
  VX_FreeMemory(m_pEndValues);
}

int pdf_function_exponential::v_Init(pdf_object* obj, int) {
  // One input only: more would write m x n outputs into room for n.
  if (m_nInputs != 1) return 0;
  pdf_dictionary* dict = DictOf(obj);
  pdf_array* c0 = dict->GetArray("C0");
  pdf_array* c1 = dict->GetArray("C1");
  // A Range with at least one pair has already fixed the count; C0 decides only without it, and
  // with neither there is one output.
  if (m_nOutputs == 0) m_nOutputs = c0 ? c0->GetCount() : 1;
  if (m_nOutputs <= 0) return 0;
  m_pBeginValues = NewFloats(m_nOutputs);
  m_pEndValues = NewFloats(m_nOutputs);
  if (!m_pBeginValues || !m_pEndValues) return 0;
  for (int j = 0; j < m_nOutputs; j++) {
    // Missing entries are filled one by one, with 0 for C0 and 1 for C1, so both arrays hold
    // m_nOutputs values however short the document's are.
    m_pBeginValues[j] = c0 && j < c0->GetCount() ? c0->GetNumber(j) : 0.0f;
    m_pEndValues[j] = c1 && j < c1->GetCount() ? c1->GetNumber(j) : 1.0f;
  }
  m_Exponent = dict->GetNumber("N");
  return 1;
}

// Moves from C0 to C1 by the input raised to N, and the one power serves all outputs. C0 = 0, C1 =
// 1, N = 2 and an input of 0.5 give 0.25.
int pdf_function_exponential::v_Call(float* inputs, float* outputs) const {
  float p = powf(inputs[0], m_Exponent);
  for (int j = 0; j < m_nOutputs; j++)
    outputs[j] = m_pBeginValues[j] + p * (m_pEndValues[j] - m_pBeginValues[j]);
  return 1;
}

// ----------------------------------------------------------------- stitching

pdf_function_switching::pdf_function_switching()
    : m_nSubs(0), m_pSubFunctions(nullptr), m_pBounds(nullptr), m_pEncode(nullptr) {}

// m_nSubs counts only the sub-functions that loaded, so after a failed v_Init the unfilled slots
// are not touched.
pdf_function_switching::~pdf_function_switching() {
  for (int i = 0; i < m_nSubs; i++) delete m_pSubFunctions[i];
  VX_FreeMemory(m_pSubFunctions);
  VX_FreeMemory(m_pBounds);
  VX_FreeMemory(m_pEncode);
}

int pdf_function_switching::v_Init(pdf_object* obj, int depth) {
  pdf_dictionary* dict = DictOf(obj);
  pdf_array* functions = dict->GetArray("Functions");
  if (!functions || functions->GetCount() == 0) return 0;
  pdf_array* bounds = dict->GetArray("Bounds");
  pdf_array* encode = dict->GetArray("Encode");
  if (!bounds || !encode) return 0;
  int k = functions->GetCount();
  m_pSubFunctions = (pdf_function**)VX_AllocMemory(sizeof(pdf_function*) * (size_t)k);
  if (!m_pSubFunctions) return 0;
  int outputs = 0;
  for (int i = 0; i < k; i++) {
    pdf_object* element = functions->GetElementValue(i);
    if (element == obj) return 0;
    pdf_function* sub = LoadNested(element, depth + 1);
    if (!sub) return 0;
    m_pSubFunctions[m_nSubs++] = sub;
    // The widest sub-function sets the count, so a buffer of m_nOutputs floats is large enough
    // whichever one is selected.
    if (sub->CountOutputs() > outputs) outputs = sub->CountOutputs();
  }
  m_nOutputs = outputs;
  m_pBounds = NewFloats(k + 1);
  m_pEncode = NewFloats(k * 2);
  if (!m_pBounds || !m_pEncode) return 0;
  // Bounds lists only the inner limits; the Domain's ends complete the k + 1 edges of k intervals.
  // Domain 0 to 1 with a bound of 0.5 becomes 0, 0.5, 1.
  m_pBounds[0] = m_pDomains[0];
  for (int i = 1; i < k; i++) m_pBounds[i] = bounds->GetNumber(i - 1);
  m_pBounds[k] = m_pDomains[1];
  for (int i = 0; i < k * 2; i++) m_pEncode[i] = encode->GetNumber(i);
  return 1;
}

// An interval includes its lower edge but not its upper one, except the last, which also takes the
// Domain's end. With edges 0, 0.5, 1 and Encode 0 1 0 1, an input of 0.5 picks the second interval
// and encodes to 0, while 0.75 encodes to 0.5.
int pdf_function_switching::v_Call(float* inputs, float* outputs) const {
  float x = inputs[0];
  int i = 0;
  while (i < m_nSubs - 1 && !(x < m_pBounds[i + 1])) i++;
  float lo = m_pBounds[i], hi = m_pBounds[i + 1];
  float e = m_pEncode[i * 2];
  // Equal bounds select the interval's encoded start instead of dividing by 0.
  if (hi != lo) e += (x - lo) * (m_pEncode[i * 2 + 1] - m_pEncode[i * 2]) / (hi - lo);
  const pdf_function* sub = m_pSubFunctions[i];
  // Only the single value e is passed on; a sub-function with more inputs would read beyond it.
  if (sub->CountInputs() != 1) return 0;
  // Encode can carry e outside the sub-function's own Domain, so it is clamped again before the
  // call.
  sub->ClampInputs(&e);
  sub->v_Call(&e, outputs);
  sub->ClampOutputs(outputs);
  return 1;
}
