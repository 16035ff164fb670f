// The PostScript calculator: program parsing and its small stack machine.
#include <math.h>
#include <string.h>

#include "pdf/pdf_function.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_function_internal.h"
#include "vx/vx_conv.h"
#include "vx/vx_memory.h"

// Parses and runs PDF's PostScript calculator functions. v_Init loads the stream and has the
// engine parse it once into a tree of procedures, whose entries are operators, constants or nested
// blocks. v_Call pushes the inputs, walks that tree and pops the outputs. Numbers and booleans
// share one stack of floats, so integer operators convert their operands as they pop them.
static const char* const kOperatorNames[] = {
    "add",   "sub",   "mul",      "div",  "idiv",     "mod",  "neg",   "abs", "ceiling",
    "floor", "round", "truncate", "sqrt", "sin",      "cos",  "atan",  "exp", "ln",
    "log",   "cvi",   "cvr",      "eq",   "ne",       "gt",   "ge",    "lt",  "le",
    "and",   "or",    "xor",      "not",  "bitshift", "true", "false", "if",  "ifelse",
    "pop",   "exch",  "dup",      "copy", "index",    "roll"};

// Deleting a block deletes the blocks inside it in turn. Entries of other kinds hold a null proc,
// which delete ignores.
pdf_postscript_proc::~pdf_postscript_proc() {
  for (int i = 0; i < m_nEntries; i++) delete m_pEntries[i].proc;
  VX_FreeMemory(m_pEntries);
}

// Takes ownership of proc in each case: once stored, it is freed by the destructor, and if the
// array cannot grow it is deleted here. Room starts at 16 entries and doubles.
void pdf_postscript_proc::Append(PDF_PSOP op, float value, pdf_postscript_proc* proc) {
  if (m_nEntries == m_nAlloc) {
    int alloc = m_nAlloc ? m_nAlloc * 2 : 16;
    entry* grown = (entry*)VX_ReallocMemory(m_pEntries, sizeof(entry) * (size_t)alloc);
    if (!grown) {
      delete proc;
      return;
    }
    m_pEntries = grown;
    m_nAlloc = alloc;
  }
  m_pEntries[m_nEntries].op = op;
  m_pEntries[m_nEntries].value = value;
  m_pEntries[m_nEntries].proc = proc;
  m_nEntries++;
}

// The caller has already consumed the opening brace, and text that ends before the closing one is
// an error. A block becomes one PROC entry ahead of its operator: "{ dup 0 lt { neg } if }" is
// stored as dup, constant 0, lt, PROC, if.
int pdf_postscript_proc::Parse(pdf_simple_parser& parser, int depth) {
  while (1) {
    vx_stringc word = parser.GetWord();
    if (word.IsEmpty()) return 0;
    if (word == "}") return 1;
    if (word == "{") {
      // Deeper programs are hostile; refusing them keeps execution bounded.
      if (depth >= PDF_PS_MAX_NESTING) return 0;
      pdf_postscript_proc* proc = new pdf_postscript_proc;
      if (!proc->Parse(parser, depth + 1)) {
        delete proc;
        return 0;
      }
      Append(PSOP_PROC, 0, proc);
      continue;
    }
    int op = 0;
    int count = (int)(sizeof(kOperatorNames) / sizeof(kOperatorNames[0]));
    while (op < count && word != kOperatorNames[op]) op++;
    if (op < count) {
      // The table index is used directly as the enum value, so kOperatorNames must keep the order
      // of PDF_PSOP. A name inserted in only one of them would shift the operators after it.
      Append((PDF_PSOP)op, 0, nullptr);
      continue;
    }
    // The number reader does not check its bytes: a word that does not
    // start like a number is 0, not whatever its letters add up to.
    unsigned char ch = word.GetAt(0);
    VX_BOOL numeric = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
    Append(PSOP_CONST, numeric ? VXSYS_atof(word) : 0.0f, nullptr);
  }
}

// A block does nothing where it stands; the if or ifelse right after it looks back and runs it.
// With no loop operator, each entry runs at most once per evaluation.
int pdf_postscript_proc::Execute(pdf_postscript_engine* engine) const {
  for (int i = 0; i < m_nEntries; i++) {
    const entry& e = m_pEntries[i];
    switch (e.op) {
      case PSOP_PROC:
        break;
      case PSOP_CONST:
        engine->Push(e.value);
        break;
      case PSOP_IF:
        if (i < 1 || m_pEntries[i - 1].op != PSOP_PROC) return 0;
        // The condition is truncated to an integer first, so 0.5 counts as false. Comparisons push
        // exactly 1 or 0.
        if (PDF_FloatToInt32(engine->Pop())) m_pEntries[i - 1].proc->Execute(engine);
        break;
      case PSOP_IFELSE:
        if (i < 2 || m_pEntries[i - 1].op != PSOP_PROC || m_pEntries[i - 2].op != PSOP_PROC)
          return 0;
        // The blocks lie in source order, so the true branch is two entries back and the false
        // branch one.
        if (PDF_FloatToInt32(engine->Pop()))
          m_pEntries[i - 2].proc->Execute(engine);
        else
          m_pEntries[i - 1].proc->Execute(engine);
        break;
      default:
        engine->DoOperator(e.op);
        break;
    }
  }
  return 1;
}

pdf_postscript_engine::pdf_postscript_engine() : m_StackCount(0) {
  memset(m_Stack, 0, sizeof(m_Stack));
}

pdf_postscript_engine::~pdf_postscript_engine() {}

void pdf_postscript_engine::Push(float value) {
  // A push onto a full stack is dropped, and Pop gives 0 on an empty one, so an unbalanced program
  // gets wrong numbers but does not leave m_Stack.
  if (m_StackCount == PDF_PS_STACK_SIZE) return;
  m_Stack[m_StackCount++] = value;
}

float pdf_postscript_engine::Pop() {
  if (m_StackCount == 0) return 0;
  return m_Stack[--m_StackCount];
}

int pdf_postscript_engine::Parse(const char* text, int length) {
  if (!text || length <= 0) return 0;
  pdf_simple_parser parser((const unsigned char*)text, (uint32_t)length);
  if (parser.GetWord() != "{") return 0;
  return m_MainProc.Parse(parser);
}

int pdf_postscript_engine::Execute() { return m_MainProc.Execute(this); }

static float FromInt64(long long v) { return (float)v; }

// The right operand is on top and is popped first: for "5 3 sub", b = 3, a = 5 and 2 is pushed.
// Blocks, constants, if and ifelse are dealt with in pdf_postscript_proc::Execute and do not
// arrive here.
int pdf_postscript_engine::DoOperator(PDF_PSOP op) {
  float a, b;
  int i1, i2;
  switch (op) {
    case PSOP_ADD:
      b = Pop();
      a = Pop();
      Push(a + b);
      break;
    case PSOP_SUB:
      b = Pop();
      a = Pop();
      Push(a - b);
      break;
    case PSOP_MUL:
      b = Pop();
      a = Pop();
      Push(a * b);
      break;
    case PSOP_DIV:
      b = Pop();
      a = Pop();
      Push(a / b);
      break;
    case PSOP_IDIV:
    case PSOP_MOD: {
      i2 = PDF_FloatToInt32(Pop());
      i1 = PDF_FloatToInt32(Pop());
      // A zero divisor gives 0; 64 bits keep the smallest int / -1 defined.
      long long r = 0;
      // The remainder takes the sign of the dividend: -5 mod 3 gives -2.
      if (i2 != 0) r = op == PSOP_IDIV ? (long long)i1 / i2 : (long long)i1 % i2;
      Push(FromInt64(r));
      break;
    }
    case PSOP_NEG:
      Push(-Pop());
      break;
    case PSOP_ABS:
      Push(fabsf(Pop()));
      break;
    case PSOP_CEILING:
      Push((float)PDF_FloatToInt32(ceilf(Pop())));
      break;
    case PSOP_FLOOR:
      Push((float)PDF_FloatToInt32(floorf(Pop())));
      break;
    case PSOP_ROUND:
      a = Pop();
      Push((float)PDF_FloatToInt32(a < 0 ? a - 0.5f : a + 0.5f));
      break;
    case PSOP_TRUNCATE:
    case PSOP_CVI:
      Push((float)PDF_FloatToInt32(Pop()));
      break;
    // The stack holds only floats, so converting to a real changes nothing.
    case PSOP_CVR:
      break;
    case PSOP_SQRT:
      Push(sqrtf(Pop()));
      break;
    case PSOP_SIN:
      // Operands are in degrees, while the C functions expect radians.
      Push(sinf(Pop() * 3.1415927f / 180.0f));
      break;
    case PSOP_COS:
      Push(cosf(Pop() * 3.1415927f / 180.0f));
      break;
    case PSOP_ATAN: {
      b = Pop();
      a = Pop();
      float r = atan2f(a, b) * 180.0f / 3.1415927f;
      // atan2f gives -180 to 180 degrees after scaling, and PostScript wants 0 to 360. For a = -1
      // and b = 0 the result -90 becomes 270.
      if (r < 0) r += 360.0f;
      Push(r);
      break;
    }
    case PSOP_EXP:
      b = Pop();
      a = Pop();
      Push(powf(a, b));
      break;
    case PSOP_LN:
      Push(logf(Pop()));
      break;
    case PSOP_LOG:
      Push(log10f(Pop()));
      break;
    case PSOP_EQ:
      b = Pop();
      a = Pop();
      Push(a == b);
      break;
    case PSOP_NE:
      b = Pop();
      a = Pop();
      Push(a != b);
      break;
    case PSOP_GT:
      b = Pop();
      a = Pop();
      Push(a > b);
      break;
    case PSOP_GE:
      b = Pop();
      a = Pop();
      Push(a >= b);
      break;
    case PSOP_LT:
      b = Pop();
      a = Pop();
      Push(a < b);
      break;
    case PSOP_LE:
      b = Pop();
      a = Pop();
      Push(a <= b);
      break;
    case PSOP_AND:
      i2 = PDF_FloatToInt32(Pop());
      i1 = PDF_FloatToInt32(Pop());
      // With booleans held as 1 and 0, the bitwise operation serves both kinds of operand: 6 and 3
      // give 2, true and false give 0.
      Push((float)(i1 & i2));
      break;
    case PSOP_OR:
      i2 = PDF_FloatToInt32(Pop());
      i1 = PDF_FloatToInt32(Pop());
      Push((float)(i1 | i2));
      break;
    case PSOP_XOR:
      i2 = PDF_FloatToInt32(Pop());
      i1 = PDF_FloatToInt32(Pop());
      Push((float)(i1 ^ i2));
      break;
    case PSOP_NOT:
      Push(PDF_FloatToInt32(Pop()) == 0);
      break;
    case PSOP_BITSHIFT: {
      int shift = PDF_FloatToInt32(Pop());
      uint32_t value = (uint32_t)PDF_FloatToInt32(Pop());
      int32_t r;
      // A positive count shifts left, a negative one right: 1 by 3 gives 8, and 8 by -2 gives 2.
      // The left shift is done unsigned to avoid signed overflow, and the count is negated in 64
      // bits because the smallest int has no positive counterpart.
      if (shift > 0)
        r = (int32_t)(value << (shift % 32));
      else
        r = (int32_t)value >> ((-(long long)shift) % 32);
      Push((float)r);
      break;
    }
    case PSOP_TRUE:
      Push(1);
      break;
    case PSOP_FALSE:
      Push(0);
      break;
    case PSOP_POP:
      Pop();
      break;
    case PSOP_EXCH:
      b = Pop();
      a = Pop();
      Push(b);
      Push(a);
      break;
    case PSOP_DUP:
      a = Pop();
      Push(a);
      Push(a);
      break;
    case PSOP_COPY: {
      int n = PDF_FloatToInt32(Pop());
      // Only values on the stack are copied; a larger n is refused.
      if (n <= 0 || n > m_StackCount || m_StackCount + n > PDF_PS_STACK_SIZE) break;
      int start = m_StackCount - n;
      for (int i = 0; i < n; i++) m_Stack[m_StackCount + i] = m_Stack[start + i];
      m_StackCount += n;
      break;
    }
    case PSOP_INDEX: {
      int n = PDF_FloatToInt32(Pop());
      if (n < 0 || n >= m_StackCount) break;
      // Index 0 is the top value. n itself has been popped by now, so m_StackCount no longer
      // includes it.
      Push(m_Stack[m_StackCount - 1 - n]);
      break;
    }
    case PSOP_ROLL: {
      int j = PDF_FloatToInt32(Pop());
      int n = PDF_FloatToInt32(Pop());
      if (n <= 0 || n > m_StackCount) break;
      // j turns of n values: only j mod n of them move anything.
      int shift = (int)(((long long)j % n + n) % n);
      if (shift == 0) break;
      float tmp[PDF_PS_STACK_SIZE];
      float* group = m_Stack + m_StackCount - n;
      // Moves each value shift places towards the top, wrapping at the end: 1 2 3 with j = 1
      // becomes 3 1 2. For j = -1 the shift is 2 and the result 2 3 1. Writing in place would
      // overwrite values not yet moved, hence tmp.
      for (int i = 0; i < n; i++) tmp[(i + shift) % n] = group[i];
      memcpy(group, tmp, sizeof(float) * (size_t)n);
      break;
    }
    default:
      break;
  }
  return 1;
}

int pdf_function_postscript::v_Init(pdf_object* obj, int) {
  if (obj->GetType() != PDFOBJ_STREAM) return 0;
  // The stream data can go when this returns, because the parsed entries keep operators and
  // floats, not text.
  pdf_stream_acc acc;
  acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
  return m_PS.Parse((const char*)acc.GetData(), (int)acc.GetSize());
}

// The last input ends up on top, and the results are popped from the last output back to the
// first. Surplus values below them are left on the stack, which is why Reset comes before the
// pushes. With too few results it returns 0 before writing to outputs.
int pdf_function_postscript::v_Call(float* inputs, float* outputs) const {
  m_PS.Reset();
  for (int i = 0; i < m_nInputs; i++) m_PS.Push(inputs[i]);
  m_PS.Execute();
  if (m_PS.GetStackSize() < m_nOutputs) return 0;
  for (int i = m_nOutputs - 1; i >= 0; i--) outputs[i] = m_PS.Pop();
  return 1;
}
