// PDF functions: m input numbers to n output numbers, for tint transforms,
// shadings, transfer functions and soft masks. Sampled (0), exponential (2),
// stitching (3) and PostScript calculator (4) functions.
#ifndef PDF_FUNCTION_H
#define PDF_FUNCTION_H

#include <stdint.h>

#include "vx/vx_system.h"

class pdf_object;
class pdf_simple_parser;
class pdf_stream_acc;

class pdf_function {
 public:
  // A function from a function dictionary or stream; null when it does not
  // load. The caller deletes the result.
  static pdf_function* Load(pdf_object* obj);

  virtual ~pdf_function();
  pdf_function(const pdf_function&) = delete;
  pdf_function& operator=(const pdf_function&) = delete;

  // Clamps the inputs in place to the Domain, evaluates and clamps the
  // outputs to the Range. outputs must hold CountOutputs() floats. Returns 0
  // (noutputs untouched) when ninputs is not CountInputs().
  int Call(float* inputs, int ninputs, float* outputs, int& noutputs) const;

  int CountInputs() const { return m_nInputs; }
  int CountOutputs() const { return m_nOutputs; }

 protected:
  pdf_function();
  static pdf_function* LoadNested(pdf_object* obj, int depth);
  int Init(pdf_object* obj, int depth);
  void ClampInputs(float* inputs) const;
  void ClampOutputs(float* outputs) const;
  virtual int v_Init(pdf_object* obj, int depth) = 0;
  virtual int v_Call(float* inputs, float* outputs) const = 0;

  friend class pdf_function_switching;

  int m_nInputs;
  int m_nOutputs;
  float* m_pDomains;
  float* m_pRanges;
  // Pairs in the Range array; a stitching function's output count may differ.
  int m_nRanges;
};

// Operator codes of the calculator, in the order of their names.
enum PDF_PSOP : int {
  PSOP_ADD,
  PSOP_SUB,
  PSOP_MUL,
  PSOP_DIV,
  PSOP_IDIV,
  PSOP_MOD,
  PSOP_NEG,
  PSOP_ABS,
  PSOP_CEILING,
  PSOP_FLOOR,
  PSOP_ROUND,
  PSOP_TRUNCATE,
  PSOP_SQRT,
  PSOP_SIN,
  PSOP_COS,
  PSOP_ATAN,
  PSOP_EXP,
  PSOP_LN,
  PSOP_LOG,
  PSOP_CVI,
  PSOP_CVR,
  PSOP_EQ,
  PSOP_NE,
  PSOP_GT,
  PSOP_GE,
  PSOP_LT,
  PSOP_LE,
  PSOP_AND,
  PSOP_OR,
  PSOP_XOR,
  PSOP_NOT,
  PSOP_BITSHIFT,
  PSOP_TRUE,
  PSOP_FALSE,
  PSOP_IF,
  PSOP_IFELSE,
  PSOP_POP,
  PSOP_EXCH,
  PSOP_DUP,
  PSOP_COPY,
  PSOP_INDEX,
  PSOP_ROLL,
  PSOP_PROC,
  PSOP_CONST
};

class pdf_postscript_engine;

// A parsed calculator procedure: operator codes, constants and nested
// procedures, in program order.
class pdf_postscript_proc {
 public:
  pdf_postscript_proc() {}
  ~pdf_postscript_proc();
  pdf_postscript_proc(const pdf_postscript_proc&) = delete;
  pdf_postscript_proc& operator=(const pdf_postscript_proc&) = delete;

  // Reads up to and including the closing brace; depth counts the braces
  // around this procedure.
  int Parse(pdf_simple_parser& parser, int depth = 1);
  int Execute(pdf_postscript_engine* engine) const;

 private:
  struct entry {
    PDF_PSOP op;
    float value;
    pdf_postscript_proc* proc;
  };
  void Append(PDF_PSOP op, float value, pdf_postscript_proc* proc);

  entry* m_pEntries = nullptr;
  int m_nEntries = 0;
  int m_nAlloc = 0;
};

#define PDF_PS_STACK_SIZE 100

class pdf_postscript_engine {
 public:
  pdf_postscript_engine();
  ~pdf_postscript_engine();

  // A full stack drops the value; an empty one pops 0.
  void Push(float value);
  float Pop();
  int DoOperator(PDF_PSOP op);
  // Reads a program "{ ... }" from text.
  int Parse(const char* text, int length);
  int Execute();
  void Reset() { m_StackCount = 0; }
  int GetStackSize() const { return m_StackCount; }
  float GetStack(int i) const { return m_Stack[i]; }

 private:
  float m_Stack[PDF_PS_STACK_SIZE];
  int m_StackCount;
  pdf_postscript_proc m_MainProc;
};

#endif  // PDF_FUNCTION_H
