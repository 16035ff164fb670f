// The script objects "color" and "console": named colours, conversions in
// single precision checked against a float32 emulation in Python, and a
// console that swallows every call.
#include "js_test_fixture.h"

namespace {

class ColorTest : public jstest::EvalTest {};

// An array reaches the test as its elements joined by commas, and each component is a 32-bit float
// widened to double, hence the long decimals: 1 - 0.2 reads 0.800000011920929. Grey from RGB 0.2,
// 0.4, 0.6 is 0.3*0.2 + 0.59*0.4 + 0.11*0.6 = 0.362. A component outside 0 to 1 skips the
// arithmetic, so RGB 2, 0, 0 becomes G,2. An unknown space such as 'rgb' reads as T with zero
// components, and a missing component reads as 0.
TEST_F(ColorTest, ConversionResultsAndEquality) {
  // Equality converts the first colour to the second's space and compares all four component
  // slots, so the order of the arguments matters. Turning RGB 0.5, 0.5, 0.5 into G overwrites the
  // first slot alone; the next two keep 0.5 where ['G', 0.5] has 0, and the answer is false. The
  // other way round G fills three slots and matches. The tolerance is 0.0001: 0.30005 against 0.3
  // passes, 0.3002 does not.
  struct row {
    const char* expression;
    const char* expected;
  } rows[] = {
      {"color.convert(['G', 0.5], 'RGB')", "RGB,0.5,0.5,0.5"},
      {"color.convert(['G', 0.5], 'CMYK')", "CMYK,0,0,0,0.5"},
      {"color.convert(['RGB', 0.2, 0.4, 0.6], 'G')", "G,0.3619999885559082"},
      {"color.convert(['RGB', 0.2, 0.4, 0.6], 'CMYK')",
       "CMYK,0.800000011920929,0.6000000238418579,0.3999999761581421,0.3999999761581421"},
      {"color.convert(['CMYK', 0.1, 0.2, 0.3, 0.4], 'G')", "G,0.4190000295639038"},
      {"color.convert(['CMYK', 0.1, 0.2, 0.3, 0.4], 'RGB')",
       "RGB,0.5,0.3999999761581421,0.2999999523162842"},
      {"color.convert(['RGB', 2, 0, 0], 'G')", "G,2"},
      {"color.convert(['T'], 'RGB')", "RGB,0,0,0"},
      {"color.convert(['G', 0.5], 'Lab')", "T"},
      {"color.convert(['rgb', 1, 0, 0], 'G')", "G,0"},
      {"color.convert(['RGB', 1], 'RGB')", "RGB,1,0,0"},
      {"color.convert(['G'], 'G')", "G,0"},
      {"color.convert(['G', 0.5])", "undefined"},
      {"color.convert(5, 'G')", "undefined"},
      {"color.equal(['G', 0.5], ['RGB', 0.5, 0.5, 0.5])", "true"},
      {"color.equal(['RGB', 0.5, 0.5, 0.5], ['G', 0.5])", "false"},
      {"color.equal(['G', 0], ['CMYK', 0, 0, 0, 1])", "true"},
      {"color.equal(['CMYK', 0, 0, 0, 1], ['G', 0])", "false"},
      {"color.equal(['T'], ['G', 0])", "true"},
      {"color.equal(['RGB', 0.3, 0, 0], ['RGB', 0.30005, 0, 0])", "true"},
      {"color.equal(['RGB', 0.3, 0, 0], ['RGB', 0.3002, 0, 0])", "false"},
      {"color.equal(['G', 0.5])", "undefined"},
      {"color.equal(['G', 0.5], 'G')", "undefined"},
  };
  for (const row& r : rows) EXPECT_EQ(r.expected, Eval(r.expression)) << r.expression;
}

TEST_F(ColorTest, NamedColoursReadAndWrite) {
  struct row {
    const char* name;
    const char* value;
  } rows[] = {{"transparent", "T"},       {"black", "G,0"},
              {"white", "G,1"},           {"red", "RGB,1,0,0"},
              {"green", "RGB,0,1,0"},     {"blue", "RGB,0,0,1"},
              {"cyan", "CMYK,1,0,0,0"},   {"magenta", "CMYK,0,1,0,0"},
              {"yellow", "CMYK,0,0,1,0"}, {"dkGray", "G,0.25"},
              {"gray", "G,0.5"},          {"ltGray", "G,0.75"}};
  // The defaults are read before the first assignment, because the Eval calls share one color
  // object and a later read would give the written colour.
  for (const row& r : rows) EXPECT_EQ(r.value, Eval(std::string("color.") + r.name)) << r.name;
  // A written colour stays for the context's color object; a number, or
  // an unknown colour space, keeps it.
  Eval("color.red = ['RGB', 0.9, 0, 0]");
  // 0.9 has no exact float32 form, so the nearest one comes back in double digits.
  EXPECT_EQ("RGB,0.8999999761581421,0,0", Eval("color.red"));
  Eval("color.red = 5");
  EXPECT_EQ("RGB,0.8999999761581421,0,0", Eval("color.red"));
  Eval("color.red = ['rgb', 0, 0, 0]");
  // convert takes 'rgb' as T, but a property write drops it, so the old red must still read back.
  EXPECT_EQ("RGB,0.8999999761581421,0,0", Eval("color.red"));
  Eval("color.black = ['T']");
  EXPECT_EQ("T", Eval("color.black"));
  EXPECT_EQ("G,0.10000000149011612", Eval("(color.gray = ['G', 0.1], color.gray)"));
}

// Every pair of colour spaces over components at and beyond the edges,
// against Python's float32 emulation of the same arithmetic; both ways.
TEST_F(ColorTest, ConversionsEqualAFloat32Emulation) {
  // Seven values per component give 1 + 7 + 343 + 2401 = 2752 source colours, and four target
  // spaces make 11008 rows. A row holds the source, the target, the converted colour and the
  // answer of equal against a fixed colour of the target space, cut from 0.5, 0.25, 0.1, 1.
  std::string ours = Eval(
      "(function() {"
      " var parts = [0, 0.1, 0.25, 0.5, 1, 1.0001, -0.1], spaces = ['T', 'G', 'RGB', 'CMYK'];"
      " var sizes = {T: 0, G: 1, RGB: 3, CMYK: 4}, out = [];"
      " function each(n, prefix, visit) {"
      "   if (n == 0) { visit(prefix); return; }"
      "   parts.forEach(function(p) { each(n - 1, prefix.concat([p]), visit); }); }"
      " spaces.forEach(function(from) { each(sizes[from], [from], function(colour) {"
      "   spaces.forEach(function(to) {"
      "     out.push([colour, to, color.convert(colour, to), color.equal(colour, [to].concat("
      "       [0.5, 0.25, 0.1, 1].slice(0, sizes[to])))]); }); }); });"
      " return JSON.stringify(out); })()");
  // A script error would come back as plain text, so the first character is checked before Python
  // has to parse the JSON.
  ASSERT_EQ('[', ours.front()) << ours.substr(0, 200);
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/ours.json", ours));
  // f rounds to float32 after every single operation, and its nesting fixes the order of the sums;
  // regrouping them can change the last digit. norm turns integers into floats so that 0 and 0.0
  // print alike, and tests bool first because Python counts True as an integer.
  const char* const script = R"PY(
import json, struct, sys
f = lambda x: struct.unpack('f', struct.pack('f', x))[0]
unit = lambda *v: all(0 <= x <= 1 for x in v)
def colour(a):
    c = [0.0, 0.0, 0.0, 0.0]; t = 'T'
    if a and a[0] in ('T', 'G', 'RGB', 'CMYK'):
        t = a[0]
        for i, v in enumerate(a[1:5]): c[i] = f(v)
        if t == 'T': c = [0.0] * 4
    return t, c
def convert(t, c, to):
    c = list(c)
    if t == 'G' and to == 'RGB' and unit(c[0]): c[0] = c[1] = c[2] = c[0]
    elif t == 'G' and to == 'CMYK' and unit(c[0]): c = [0.0, 0.0, 0.0, f(1 - c[0])]
    elif t == 'RGB' and to == 'G' and unit(*c[:3]):
        r, g, b = c[:3]
        c[0] = f(f(f(0.11) * b) + f(f(f(0.59) * g) + f(f(0.3) * r)))
    elif t == 'RGB' and to == 'CMYK' and unit(*c[:3]):
        r, g, b = c[:3]
        c = [f(1 - r), f(1 - g), f(1 - b), min(f(1 - r), min(f(1 - g), f(1 - b)))]
    elif t == 'CMYK' and to == 'G' and unit(*c):
        cy, m, y, k = c
        c[0] = f(1 - min(1.0, f(k + f(f(f(0.11) * y) + f(f(f(0.3) * cy) + f(f(0.59) * m))))))
    elif t == 'CMYK' and to == 'RGB' and unit(*c):
        cy, m, y, k = c
        c[:3] = [f(1 - min(1.0, f(cy + k))), f(1 - min(1.0, f(m + k))), f(1 - min(1.0, f(y + k)))]
    return to, c
def array(t, c):
    return [t] + c[:{'T': 0, 'G': 1, 'RGB': 3, 'CMYK': 4}[t]]
ours = json.load(open(sys.argv[1]))
theirs = []
for source, to, _, _ in ours:
    t, c = colour(source)
    got = array(*convert(t, c, to))
    bt, bc = colour([to] + [0.5, 0.25, 0.1, 1][:{'T': 0, 'G': 1, 'RGB': 3, 'CMYK': 4}[to]])
    at, ac = convert(t, c, bt)
    same = all(-0.0001 < f(x - y) < 0.0001 for x, y in zip(ac, bc))
    theirs.append([source, to, got, same])
def norm(x):
    if isinstance(x, bool) or isinstance(x, str): return x
    if isinstance(x, list): return [norm(v) for v in x]
    return float(x)
key = lambda rows: set(json.dumps(norm(r)) for r in rows)
missing, extra = key(theirs) - key(ours), key(ours) - key(theirs)
for r in sorted(missing)[:5]: print('python only', r)
for r in sorted(extra)[:5]: print('ours only', r)
print(len(ours), 'rows', 'differ' if missing or extra else 'agree')
)PY";
  ASSERT_TRUE(vxtest::WriteFile(dir + "/emulate.py", script));
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("python3 " + vxtest::ShellQuote(dir + "/emulate.py") + " " +
                                      vxtest::ShellQuote(dir + "/ours.json"),
                                  &out))
      << out;
  // The script exits with 0 even when rows differ, so only this text decides; up to five rows from
  // each side are in the output.
  EXPECT_NE(std::string::npos, out.find("rows agree")) << out;
}

class ConsoleTest : public jstest::EvalTest {};

TEST_F(ConsoleTest, EveryCallIsAcceptedAndGoesNowhere) {
  const char* const calls[] = {"console.println('patient 17: 120/80')",
                               "console.println()",
                               "console.println(1, 2)",
                               "console.show()",
                               "console.show(1)",
                               "console.hide()",
                               "console.clear('x')",
                               "console.clear()"};
  for (const char* call : calls) EXPECT_EQ("undefined", Eval(call)) << call;
  EXPECT_TRUE(m_pReader->events.isEmpty()) << m_pReader->events.join(",").toStdString();
  EXPECT_TRUE(ScriptLogLines().isEmpty());
  // The text given to println may hold patient data, so it must not turn up in the log either.
  EXPECT_FALSE(LogText().contains("120/80"));
}

}  // namespace
