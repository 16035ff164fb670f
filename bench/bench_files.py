"""The files a benchmark script measures, for the Python ones (the shell
ones have bench_files.sh): the files and folders given, else the file or
folder VX_BENCH_FILES names (such as ../shared/corpus/sample-files), else
the files gen_bench_files.py writes into a scratch folder."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def pdf_files(given, scratch):
    """The sorted PDF files of `given` (a list of files and folders), or of
    the default set, generated under `scratch` when needed. A path that does
    not exist, or no PDF file at all, ends the script with status 1."""
    given = [g for g in given if g]
    if not given and os.environ.get("VX_BENCH_FILES"):
        given = [os.environ["VX_BENCH_FILES"]]
    if not given:
        folder = os.path.join(scratch, "generated")
        if subprocess.run([sys.executable, os.path.join(HERE, "gen_bench_files.py"),
                           folder]).returncode != 0:
            sys.exit("error: could not write the benchmark files")
        given = [folder]
    files = []
    for item in given:
        if os.path.isdir(item):
            files += sorted(os.path.join(d, f) for d, _, names in os.walk(item) for f in names
                            if f.lower().endswith(".pdf"))
        elif os.path.isfile(item):
            files.append(item)
        else:
            sys.exit("error: no such file or folder: %s" % item)
    if not files:
        sys.exit("error: no PDF files to measure in %s" % " ".join(given))
    return files


def need_tools(*tools):
    """Ends the script with status 1 when a program it needs is missing."""
    for tool in tools:
        if not shutil.which(tool):
            sys.exit("error: %s not found (not installed, or not built)" % tool)


def blank_pages(vxrender, pdf, dpi, vx_options, pp_options, scratch):
    """The pages (as numbered in the file names) that vxrender draws blank,
    one colour or no picture, where pdftoppm draws something: a figure for
    an empty page measures nothing, so the caller counts the file as a
    failure of ours. A tool that fails here gives no pages; the timed runs
    report it."""
    folder = os.path.join(scratch, "blank")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        if subprocess.run([vxrender, "-r", str(dpi)] + vx_options +
                          [pdf, os.path.join(folder, "v")], **quiet).returncode != 0:
            return []
        if subprocess.run(["pdftoppm", "-r", str(dpi)] + pp_options +
                          ["-png", pdf, os.path.join(folder, "p")], **quiet).returncode != 0:
            return []

        def colours(path):
            out = subprocess.run(["identify", "-format", "%k", path], capture_output=True,
                                 text=True)
            return out.stdout.strip() if out.returncode == 0 else ""

        blank = []
        for name in sorted(os.listdir(folder)):
            if not name.startswith("p-") or not name.endswith(".png"):
                continue
            if colours(os.path.join(folder, name)) == "1":
                continue
            ours = os.path.join(folder, "v-" + name[2:])
            if not os.path.exists(ours) or colours(ours) == "1":
                blank.append(name[2:-4])
        return blank
    finally:
        shutil.rmtree(folder, ignore_errors=True)
