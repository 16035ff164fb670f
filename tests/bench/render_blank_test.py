#!/usr/bin/env python3
"""The render benchmarks time what is drawn: the generated bench files draw
every page pdftoppm draws, and the render scripts fail a file with a page
vxrender draws blank where pdftoppm draws something, while a file drawn
alike passes.

    render_blank_test.py path/to/vxrender path/to/bench
"""
import os
import subprocess
import sys
import tempfile
import unittest

VXRENDER, BENCH = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
sys.path.insert(0, BENCH)
from bench_files import blank_pages  # noqa: E402


def write_pdf(path, content):
    """One 100 x 100 page with the given content stream."""
    content = content.encode()
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
            b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


# A stroke colour given four operands stops our reading of the content;
# pdftoppm drops the extra operand and fills the square.
BAD = "0 0 1 0 RG 0.5 g 10 10 80 80 re f"
GOOD = "0 0 1 RG 0.5 g 10 10 80 80 re f"


class RenderBlank(unittest.TestCase):
    def setUp(self):
        for tool in ("pdftoppm", "identify", "mutool", "perf"):
            self.assertTrue(subprocess.run(["sh", "-c", "command -v " + tool],
                                           capture_output=True).returncode == 0,
                            tool + " is needed")
        self.dir = tempfile.TemporaryDirectory()
        self.bad = os.path.join(self.dir.name, "bad.pdf")
        self.good = os.path.join(self.dir.name, "good.pdf")
        write_pdf(self.bad, BAD)
        write_pdf(self.good, GOOD)

    def tearDown(self):
        self.dir.cleanup()

    def test_generated_files_draw_every_page(self):
        folder = os.path.join(self.dir.name, "generated")
        subprocess.run([sys.executable, os.path.join(BENCH, "gen_bench_files.py"), folder],
                       check=True, capture_output=True)
        names = sorted(n for n in os.listdir(folder) if n.endswith(".pdf"))
        self.assertIn("vector-art.pdf", names)
        for name in names:
            with self.subTest(name=name):
                pdf = os.path.join(folder, name)
                pw = ["openpassword"] if "password" in name else []
                self.assertEqual(blank_pages(VXRENDER, pdf, 36, ["-p"] + pw if pw else [],
                                             ["-upw"] + pw if pw else [], self.dir.name), [])

    def test_the_check_tells_blank_from_drawn(self):
        # Both ways: the fixture's page is blank for us only.
        self.assertEqual(blank_pages(VXRENDER, self.bad, 36, [], [], self.dir.name), ["1"])
        self.assertEqual(blank_pages(VXRENDER, self.good, 36, [], [], self.dir.name), [])

    def test_scripts_fail_a_blank_page_and_time_a_drawn_one(self):
        scripts = [
            lambda pdf: ["sh", os.path.join(BENCH, "render_ratio.sh"), VXRENDER, "36", "1", pdf],
            lambda pdf: ["sh", os.path.join(BENCH, "render_tools.sh"), VXRENDER, "36"],
            lambda pdf: [sys.executable, os.path.join(BENCH, "render_table.py"), VXRENDER,
                         "--dpi", "36", "--runs", "1", "--corpus", pdf],
        ]
        for make in scripts:
            for pdf, fails in ((self.bad, True), (self.good, False)):
                cmd = make(pdf)
                env_files = pdf if "render_tools.sh" in cmd[1] else ""
                with self.subTest(script=os.path.basename(cmd[1]), pdf=os.path.basename(pdf)):
                    out = subprocess.run(cmd, capture_output=True, text=True, cwd=self.dir.name,
                                         env=dict(os.environ, VX_BENCH_FILES=env_files))
                    self.assertEqual(out.returncode, 1 if fails else 0, out.stdout + out.stderr)
                    self.assertEqual("draw nothing, where pdftoppm draws them" in out.stderr,
                                     fails, out.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
