// Functions: loading, clamps, the four types and the calculator's operators.
#include "pdf/pdf_function.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_objects.h"
#include "pdf_test_util.h"
#include "vx/vx_memory.h"

namespace {

using pdftest::Parse;

// Loads PDF functions from text and checks which are refused and what the accepted ones compute.
// Function dictionaries are parsed directly, or wrapped as streams when sample data or a
// calculator program is needed. They then go through the loader, and the evaluation helper calls
// the result with outputs prefilled by a marker value. The calculator's engine is also driven on
// its own, so that its whole stack can be compared and not just the clamped outputs. Parsed
// objects and loaded functions have separate owners, and a function is declared after its object
// so that it is destroyed first.
struct object_deleter {
  void operator()(pdf_object* obj) const {
    if (obj) obj->Destroy();
  }
};
using object_ptr = std::unique_ptr<pdf_object, object_deleter>;

// The text must parse to a dictionary, since the cast is unchecked. The buffer and the dictionary
// are handed to the new stream and not freed here; the caller owns the stream.
pdf_object* MakeStream(const std::string& dict_text, const std::string& data) {
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(Parse(dict_text));
  // Asks for at least one byte, so empty data never leads to a request of size zero.
  unsigned char* buf = (unsigned char*)VX_AllocMemory(data.size() ? data.size() : 1);
  memcpy(buf, data.data(), data.size());
  return new pdf_stream(buf, (uint32_t)data.size(), dict);
}

// The outputs start at -99, a marker that shows which values the function left unwritten. There is
// always at least one slot, so callers can read element 0. A failed call is not reported unless
// the caller passes ok.
std::vector<float> Eval(const pdf_function* f, std::vector<float> in, int* ok = nullptr) {
  std::vector<float> out(f->CountOutputs() > 0 ? f->CountOutputs() : 1, -99.0f);
  int n = -1;
  int r = f->Call(in.data(), (int)in.size(), out.data(), n);
  if (ok) *ok = r;
  return out;
}

// ------------------------------------------------------------------ loading

TEST(FunctionLoadTest, RefusedObjects) {
  // Each entry breaks one requirement. Size [3] at 8 bits needs three bytes and gets two. Size
  // [65536 65536] at 32 bits needs 2^37 bits, which does not fit in 32 bits, so a size that
  // wrapped round could seem to match the four bytes given.
  const struct {
    const char* dict;
    const char* data;  // null: a dictionary, not a stream
  } cases[] = {
      {"<< /FunctionType 7 /Domain [0 1] >>", nullptr},
      {"<< /FunctionType 2 /Domain [0] /N 1 >>", nullptr},
      {"<< /FunctionType 2 /N 1 >>", nullptr},
      // More than one input would write m x n outputs.
      {"<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>", nullptr},
      // Sampled: not a stream, sizes below 1, data too short, bad bits.
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", nullptr},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8 >>", "ab"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-2] /BitsPerSample 8 >>", "ab"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>", "ab"},
      {"<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] "
       "/BitsPerSample 32 >>",
       "abcd"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 7 >>", "ab"},
      {"<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 >>", "ab"},
      // Stitching: no functions, no bounds, no encode, a bad sub-function.
      {"<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>", nullptr},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] "
       "/Encode [0 1] >>",
       nullptr},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] "
       "/Bounds [] >>",
       nullptr},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 9 >>] /Bounds [] "
       "/Encode [0 1] >>",
       nullptr},
      // PostScript: no brace, unclosed brace, a dictionary.
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "2 mul"},
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ 2 mul"},
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ { 2 mul }"},
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    object_ptr obj(c.data ? MakeStream(c.dict, c.data) : Parse(c.dict));
    // Makes sure that the text itself parsed. Without this, a typing slip in a case could pass for
    // a refusal by the loader.
    ASSERT_TRUE(obj);
    EXPECT_EQ(pdf_function::Load(obj.get()), nullptr);
  }
  // A null object and one that is neither dictionary nor stream are refused as well.
  EXPECT_EQ(pdf_function::Load(nullptr), nullptr);
  object_ptr number(Parse("5"));
  EXPECT_EQ(pdf_function::Load(number.get()), nullptr);
}

TEST(FunctionLoadTest, NestedStitchingStopsAtDepthLimit) {
  std::string inner = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
  std::string text = inner;
  // Each pass wraps the text in one more stitching function, giving 40 levels that are valid one
  // by one. The refusal can only come from the depth. The limit itself is not fixed here, only
  // that it lies between the 3 levels accepted below and these 40.
  for (int i = 0; i < 40; i++)
    text = "<< /FunctionType 3 /Domain [0 1] /Functions [" + text + "] /Bounds [] /Encode [0 1] >>";
  object_ptr deep(Parse(text));
  ASSERT_TRUE(deep);
  EXPECT_EQ(pdf_function::Load(deep.get()), nullptr);
  std::string shallow = inner;
  for (int i = 0; i < 3; i++)
    shallow =
        "<< /FunctionType 3 /Domain [0 1] /Functions [" + shallow + "] /Bounds [] /Encode [0 1] >>";
  object_ptr ok(Parse(shallow));
  std::unique_ptr<pdf_function> f(pdf_function::Load(ok.get()));
  ASSERT_TRUE(f);
  // /Bounds is empty and /Encode is [0 1], so each level passes its input on unchanged, and the
  // innermost function, with an exponent of 1, returns 0.5.
  EXPECT_NEAR(Eval(f.get(), {0.5f})[0], 0.5f, 1e-6);
}

TEST(FunctionLoadTest, DeeplyNestedProgramIsRefused) {
  std::string prog = "{ ";
  // With the outer pair this makes 201 opening and 201 closing braces. They balance, so the
  // program is refused for its depth and not for an unclosed brace.
  for (int i = 0; i < 200; i++) prog += "{ ";
  for (int i = 0; i < 200; i++) prog += "} ";
  prog += "}";
  object_ptr obj(MakeStream("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", prog));
  EXPECT_EQ(pdf_function::Load(obj.get()), nullptr);
}

// ------------------------------------------------------------------ evaluation

struct eval_case {
  const char* dict;
  // Null makes the case a plain dictionary. Otherwise it is the stream's content, which ends at
  // the first zero byte, so binary samples cannot be given this way.
  const char* data;
  std::vector<float> inputs;
  std::vector<float> expected;
};

// Loads each case, evaluates it once and compares all its outputs. It also requires the call to
// succeed, so cases meant to fail need a test of their own.
void RunEvalCases(const std::vector<eval_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dict) + " " + (c.data ? c.data : ""));
    object_ptr obj(c.data ? MakeStream(c.dict, std::string(c.data)) : Parse(c.dict));
    ASSERT_TRUE(obj);
    std::unique_ptr<pdf_function> f(pdf_function::Load(obj.get()));
    ASSERT_TRUE(f);
    // Fatal on a mismatch, because the loop below indexes the outputs by the expected count.
    ASSERT_EQ(f->CountOutputs(), (int)c.expected.size());
    int ok = 0;
    std::vector<float> out = Eval(f.get(), c.inputs, &ok);
    EXPECT_EQ(ok, 1);
    for (size_t i = 0; i < c.expected.size(); i++) EXPECT_NEAR(out[i], c.expected[i], 1e-5) << i;
  }
}

// Inputs outside the domain are clamped first: 1.5 gives the last sample and -1 the first. Between
// two samples the result is linear, so 0.25 of the way from 0 to 255, scaled to the range 0 to 1,
// is 0.25.
TEST(FunctionEvalTest, Sampled) {
  const char* one = "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>";
  // The length is passed explicitly because the data starts with a zero byte, which would end a C
  // string at once.
  std::string s00_255("\x00\xff", 2);
  // Two inputs, Size [2 2]: s00 = 0, s10 = 100, s01 = 200, s11 = 255.
  std::string grid("\x00\x64\xc8\xff", 4);
  // The first input varies fastest in the data, so the second sample belongs to (1, 0) and the
  // third to (0, 1). /Range and /Decode of 0 to 255 keep the results in sample units.
  const char* two =
      "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 255] /Decode [0 255] /Size [2 2] "
      "/BitsPerSample 8 >>";
  const struct {
    const char* dict;
    std::string data;
    float input, expected;
  } cases[] = {
      {one, s00_255, 0.25f, 0.25f},
      {one, s00_255, 1.5f, 1.0f},
      {one, s00_255, -1.0f, 0.0f},
      // One sample: the encoded input scales it.
      {"<< /FunctionType 0 /Domain [0 10] /Range [0 1] /Size [1] /BitsPerSample 8 >>",
       std::string("\xff", 1), 5.0f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    object_ptr obj(MakeStream(c.dict, c.data));
    std::unique_ptr<pdf_function> f(pdf_function::Load(obj.get()));
    ASSERT_TRUE(f);
    EXPECT_NEAR(Eval(f.get(), {c.input})[0], c.expected, 1e-5);
  }

  // Multilinear: the corner (1, 1) takes part.
  object_ptr obj(MakeStream(two, grid));
  std::unique_ptr<pdf_function> f(pdf_function::Load(obj.get()));
  ASSERT_TRUE(f);
  const struct {
    float x, y, expected;
  } points[] = {{0, 0, 0},
                {1, 0, 100},
                {0, 1, 200},
                {1, 1, 255},
                {0.5f, 0.5f, (0 + 100 + 200 + 255) / 4.0f},
                {0.25f, 1, 213.75f}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.x);
    EXPECT_NEAR(Eval(f.get(), {p.x, p.y})[0], p.expected, 1e-3);
  }
}

TEST(FunctionEvalTest, SampledBitDepths) {
  // Samples are packed without padding between them, so two 12-bit samples fill exactly three
  // bytes, and the second starts in the middle of a byte.
  const struct {
    int bits;
    std::string data;
    // The divisor is the largest value of the bit depth, 4095 for 12 bits and 65535 for 16, not
    // the power of two above it.
    float expected_at_1;  // last sample / max
  } cases[] = {
      {1, std::string("\x40", 1), 1.0f},  // samples 0, 1
      {4, std::string("\x0f", 1), 1.0f},  // 0, 15
      {12, std::string("\x00\x08\x00", 3), 2048.0f / 4095.0f},
      {16, std::string("\x00\x00\x80\x00", 4), 32768.0f / 65535.0f},
      {32, std::string("\x00\x00\x00\x00\xff\xff\xff\xff", 8), 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    std::string dict = "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample " +
                       std::to_string(c.bits) + " >>";
    object_ptr obj(MakeStream(dict, c.data));
    std::unique_ptr<pdf_function> f(pdf_function::Load(obj.get()));
    ASSERT_TRUE(f);
    EXPECT_NEAR(Eval(f.get(), {1.0f})[0], c.expected_at_1, 1e-5);
    // The first sample is zero in every row, so reading from the wrong bit offset would show here
    // or at 1.
    EXPECT_NEAR(Eval(f.get(), {0.0f})[0], 0.0f, 1e-6);
  }
}

// In the stitching cases the input 0.25 lies halfway through 0 to 0.5, is encoded as 0.5 and gives
// 10 + 0.5 * 10 = 15. The input 0.5 goes to the second function, is encoded as 0 and gives 30.
TEST(FunctionEvalTest, ExponentialAndStitching) {
  // An exponential function without /C0 and /C1 runs from 0 to 1, so /N 3 turns 0.5 into 0.125.
  // With the domain 2 to 5, the inputs 9 and 1 become 5 and 2 before evaluation. In the
  // equal-bounds case the second interval is empty and its encoding starts at 0.5, so the expected
  // 0 shows that it was not chosen.
  RunEvalCases({
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>", nullptr, {0.5f}, {0.25f}},
      {"<< /FunctionType 2 /Domain [0 1] /N 3 >>", nullptr, {0.5f}, {0.125f}},
      {"<< /FunctionType 2 /Domain [2 5] /N 1 >>", nullptr, {9.0f}, {5.0f}},
      {"<< /FunctionType 2 /Domain [2 5] /N 1 >>", nullptr, {1.0f}, {2.0f}},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0.5] /N 1 >>",
       nullptr,
       {0.5f},
       {0.5f, 0.5f, 0.25f}},
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 0.3] /N 1 >>", nullptr, {0.5f}, {0.3f}},
      // Stitching: the inner bound belongs to the later sub-function.
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
       "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>"
       "<< /FunctionType 2 /Domain [0 1] /C0 [30] /C1 [40] /N 1 >> ] >>",
       nullptr,
       {0.5f},
       {30.0f}},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
       "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>"
       "<< /FunctionType 2 /Domain [0 1] /C0 [30] /C1 [40] /N 1 >> ] >>",
       nullptr,
       {0.25f},
       {15.0f}},
      // Equal bounds: the interval's encoded start, no division by zero.
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0 0] /Encode [0 1 0.5 1 0 1] /Functions ["
       "<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /N 1 >>"
       "<< /FunctionType 2 /Domain [0 1] /N 1 >> ] >>",
       nullptr,
       {0.0f},
       {0.0f}},
      // Outputs: the largest sub-function count; a short Range clamps its pairs only.
      {"<< /FunctionType 3 /Domain [0 1] /Range [0 0.5] /Bounds [] /Encode [0 1] /Functions ["
       "<< /FunctionType 2 /Domain [0 1] /C0 [1 1] /C1 [1 1] /N 1 >> ] >>",
       nullptr,
       {0.2f},
       {0.5f, 1.0f}},
  });
}

TEST(FunctionEvalTest, WrongInputCountFails) {
  object_ptr obj(Parse("<< /FunctionType 2 /Domain [0 1] /N 1 >>"));
  std::unique_ptr<pdf_function> f(pdf_function::Load(obj.get()));
  ASSERT_TRUE(f);
  float in[2] = {0.5f, 0.5f};
  // Both markers must survive: the function has one domain pair, and a call with two inputs has to
  // fail before it writes the outputs or the count.
  float out[1] = {-1};
  int n = 77;
  EXPECT_EQ(f->Call(in, 2, out, n), 0);
  EXPECT_EQ(n, 77);
  EXPECT_EQ(out[0], -1);
}

// ------------------------------------------------------------------ calculator

struct ps_case {
  const char* program;
  // Pushed in order before the program runs, so the last one is on top.
  std::vector<float> inputs;
  std::vector<float> stack;  // expected stack, bottom first
};

TEST(PostScriptTest, Operators) {
  // An operator that finds too few values takes 0 for the missing ones, so add on a lone 4 leaves
  // 4. Unknown words push 0. Integer division and remainder by zero give 0, and idiv cuts its
  // operands to integers first, so 0.5 counts as a zero divisor. Rolling three values by
  // 2000000000 uses the remainder 2, which equals rolling by -1. A shift by 33 acts like a shift
  // by 1.
  const std::vector<ps_case> cases = {
      {"{ 2 mul }", {3}, {6}},
      {"{ add }", {4}, {4}},
      {"{ 7 2 sub 3 div }", {}, {5.0f / 3}},
      {"{ 7 2 idiv }", {}, {3}},
      {"{ -7 2 idiv }", {}, {-3}},
      {"{ -7 2 mod }", {}, {-1}},
      {"{ 7 -2 mod }", {}, {1}},
      {"{ 7 0 idiv }", {}, {0}},
      {"{ 7 0 mod }", {}, {0}},
      {"{ 7.9 0.5 idiv }", {}, {0}},
      {"{ -2147483648 -1 idiv }", {}, {2147483648.0f}},
      {"{ 5 idiv }", {}, {0}},
      {"{ 2.5 neg 2.5 abs }", {}, {-2.5f, 2.5f}},
      {"{ 2.1 ceiling -2.1 ceiling 2.9 floor -2.9 floor }", {}, {3, -2, 2, -3}},
      {"{ 2.5 round -2.5 round 2.4 round }", {}, {3, -3, 2}},
      {"{ 2.7 truncate -2.7 truncate -2.7 cvi 2.5 cvr }", {}, {2, -2, -2, 2.5f}},
      {"{ 99999999999 cvi }", {}, {2147483647.0f}},
      {"{ 16 sqrt }", {}, {4}},
      {"{ 30 sin 60 cos }", {}, {0.5f, 0.5f}},
      {"{ 0 1 atan -1 0 atan 1 1 atan }", {}, {0, 270, 45}},
      {"{ 2 10 exp }", {}, {1024}},
      {"{ 100 log 1 ln }", {}, {2, 0}},
      {"{ 1 1 eq 1 2 eq 1 2 ne 2 1 gt 1 1 ge 1 2 lt 2 2 le }", {}, {1, 0, 1, 1, 1, 1, 1}},
      {"{ 12 10 and 12 10 or 12 10 xor }", {}, {8, 14, 6}},
      {"{ 0 not 5 not true false }", {}, {1, 0, 1, 0}},
      {"{ 1 4 bitshift 32 -2 bitshift -8 -1 bitshift 1 33 bitshift }", {}, {16, 8, -4, 2}},
      {"{ 1 2 pop }", {}, {1}},
      {"{ pop }", {}, {}},
      {"{ 1 2 exch }", {}, {2, 1}},
      {"{ 3 dup }", {}, {3, 3}},
      {"{ 1 2 3 2 copy }", {}, {1, 2, 3, 2, 3}},
      {"{ 1 2 5 copy }", {}, {1, 2}},  // above the depth: refused
      {"{ 1 2 0 copy }", {}, {1, 2}},
      {"{ 1 2 -1 copy }", {}, {1, 2}},
      {"{ 4 1 index }", {7}, {7, 4, 7}},
      {"{ 4 5 index }", {7}, {7, 4}},
      {"{ 4 -1 index }", {7}, {7, 4}},
      {"{ 1 2 3 3 1 roll }", {}, {3, 1, 2}},
      {"{ 1 2 3 3 -1 roll }", {}, {2, 3, 1}},
      {"{ 1 2 3 3 4 roll }", {}, {3, 1, 2}},  // j mod n
      {"{ 1 2 3 3 -4 roll }", {}, {2, 3, 1}},
      {"{ 1 2 3 3 2000000000 roll }", {}, {2, 3, 1}},
      {"{ 1 2 3 4 1 roll }", {}, {1, 2, 3}},  // n above the depth
      {"{ 1 2 3 0 1 roll }", {}, {1, 2, 3}},
      {"{ dup 0 gt { 1 } { 0 } ifelse }", {2}, {2, 1}},
      {"{ dup 0 gt { 1 } { 0 } ifelse }", {-2}, {-2, 0}},
      {"{ 1 { 5 } if }", {}, {5}},
      {"{ 0 { 5 } if 6 }", {}, {6}},
      {"{ { 5 } 1 if 6 }", {}, {1}},  // not a procedure before if: the procedure stops
      {"{ 1 { 2 } 3 ifelse 4 }", {}, {1, 3}},
      {"{ foo 2 }", {}, {0, 2}},
      {"{ 1 { 2 { 3 } if } if }", {}, {3}},
      {"{ foo bar+ -.5 +2 }", {}, {0, 0, -0.5f, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // A new engine for each case, so that nothing stays on the stack from the one before.
    pdf_postscript_engine engine;
    ASSERT_TRUE(engine.Parse(c.program, (int)strlen(c.program)));
    for (float v : c.inputs) engine.Push(v);
    // Some programs stop partway, for example at an if without a procedure before it. They are
    // judged only by the stack they leave.
    engine.Execute();
    ASSERT_EQ(engine.GetStackSize(), (int)c.stack.size());
    for (size_t i = 0; i < c.stack.size(); i++)
      EXPECT_NEAR(engine.GetStack((int)i), c.stack[i], 1e-4 * (1 + fabsf(c.stack[i]))) << i;
  }
}

TEST(PostScriptTest, StackLimits) {
  pdf_postscript_engine engine;
  // Popping an empty stack gives 0 and leaves the size at 0, not below it.
  EXPECT_EQ(engine.Pop(), 0);
  EXPECT_EQ(engine.GetStackSize(), 0);
  std::string prog = "{";
  // One number more than the stack holds. The 101st is dropped without disturbing the rest, so the
  // top, at index 99 from the bottom, is still 100.
  for (int i = 1; i <= 101; i++) prog += " " + std::to_string(i);
  prog += " }";
  ASSERT_TRUE(engine.Parse(prog.c_str(), (int)prog.size()));
  engine.Execute();
  ASSERT_EQ(engine.GetStackSize(), 100);
  EXPECT_EQ(engine.GetStack(99), 100);
  // copy that would pass the top is refused.
  engine.Pop();
  engine.Pop();
  engine.Push(5);
  // Two pops leave 98 values, and the 5 makes 99. The operator takes the 5 off as its count, and
  // 98 + 5 = 103 would pass the limit of 100, so nothing is copied and 98 remain.
  engine.DoOperator(PSOP_COPY);
  EXPECT_EQ(engine.GetStackSize(), 98);
  // An empty stack gives minus infinity for ln.
  pdf_postscript_engine empty;
  // The missing operand counts as 0, and the logarithm of 0 is minus infinity, which is pushed as
  // the result.
  empty.DoOperator(PSOP_LN);
  EXPECT_TRUE(isinf(empty.Pop()));
}

TEST(PostScriptTest, FunctionOutputs) {
  // The program's results are clamped to /Range: 3 doubled is 6, but only 5 under a range of 0 to
  // 5. Two outputs keep stack order, with the deeper value first. Text after the closing brace is
  // ignored.
  RunEvalCases({
      {"<< /FunctionType 4 /Domain [0 10] /Range [0 100] >>", "{ 2 mul }", {3}, {6}},
      {"<< /FunctionType 4 /Domain [0 10] /Range [0 5] >>", "{ 2 mul }", {3}, {5}},
      {"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1] >>",
       "{ exch }",
       {0.25f, 0.75f},
       {0.75f, 0.25f}},
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 10] >>", "{ 2 mul } trailing", {0.5f}, {1}},
  });
  // Too few values: the outputs are left as they were.
  object_ptr obj(
      MakeStream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [-100 100] >>", "{ pop pop }"));
  std::unique_ptr<pdf_function> f(pdf_function::Load(obj.get()));
  ASSERT_TRUE(f);
  // The program removes both inputs and leaves nothing for the single output. Zero is inside the
  // range, so a zero written in its place would replace the marker and be noticed.
  EXPECT_EQ(Eval(f.get(), {0.5f, 0.5f})[0], -99.0f);
}

}  // namespace
