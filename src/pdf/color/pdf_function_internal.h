// The function types behind pdf_function.
#ifndef PDF_FUNCTION_INTERNAL_H
#define PDF_FUNCTION_INTERNAL_H

#include "pdf/pdf_function.h"

// Float to a 32-bit integer, truncating; out-of-range values saturate and
// NaN gives 0, so hostile numbers never reach an undefined conversion.
int PDF_FloatToInt32(float f);

class pdf_function_sampled : public pdf_function {
 public:
  pdf_function_sampled();
  ~pdf_function_sampled() override;

 protected:
  int v_Init(pdf_object* obj, int depth) override;
  int v_Call(float* inputs, float* outputs) const override;

 private:
  struct input_info {
    float encode_max;
    float encode_min;
    int size;
  };
  struct output_info {
    float decode_max;
    float decode_min;
  };
  uint32_t GetSample(uint64_t position, int output) const;

  input_info* m_pInputs;
  output_info* m_pOutputs;
  int m_nBitsPerSample;
  uint32_t m_SampleMax;
  pdf_stream_acc* m_pSampleStream;
};

class pdf_function_exponential : public pdf_function {
 public:
  pdf_function_exponential();
  ~pdf_function_exponential() override;

 protected:
  int v_Init(pdf_object* obj, int depth) override;
  int v_Call(float* inputs, float* outputs) const override;

 private:
  float m_Exponent;
  float* m_pBeginValues;
  float* m_pEndValues;
};

class pdf_function_switching : public pdf_function {
 public:
  pdf_function_switching();
  ~pdf_function_switching() override;

 protected:
  int v_Init(pdf_object* obj, int depth) override;
  int v_Call(float* inputs, float* outputs) const override;

 private:
  int m_nSubs;
  pdf_function** m_pSubFunctions;
  float* m_pBounds;
  float* m_pEncode;
};

class pdf_function_postscript : public pdf_function {
 protected:
  int v_Init(pdf_object* obj, int depth) override;
  int v_Call(float* inputs, float* outputs) const override;

 private:
  // Evaluation reuses the stack; one caller at a time.
  mutable pdf_postscript_engine m_PS;
};

#endif  // PDF_FUNCTION_INTERNAL_H
