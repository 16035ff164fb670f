#!/usr/bin/env python3
"""Times the offline store and the clinical variable set beside jq and md5sum.

  store_ratio.py ZAZCLI GLOBALVARS [RUNS]

One trial-record update (zazcli store update-trial) in lists of 10^3, 10^4
and 10^5 entries, beside `jq -c .` of that list plus `md5sum` of it (the
least a reader and rewriter of the list must do); a set of 10^4 SAS items
loaded and printed (globalvars load --dump) beside `jq -S .` of the same
file. Medians of RUNS wall times, each measured side by side in turn.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, env):
    start = time.perf_counter()
    subprocess.run(cmd, shell=True, check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def side_by_side(ours, theirs, env, runs):
    a, b = [], []
    for _ in range(runs):
        a.append(timed(ours, env))
        b.append(timed(theirs, env))
    return statistics.median(a), statistics.median(b)


def main():
    zazcli, globalvars = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, XDG_DATA_HOME=work + "/share", QT_QPA_PLATFORM="offscreen")
        project = work + "/share/Lumivo/data/h/u/p"
        os.makedirs(project)
        print("%-28s %10s %10s %7s" % ("case", "ours s", "other s", "ratio"))
        for n in (1000, 10000, 100000):
            entries = [{"taid": "%032x" % i, "name": "Vitals", "VISITNUM": i % 20, "period": 1,
                        "sequence": 0, "dm_id": "d%d" % (i % 500), "is_modified": 0,
                        "fill_flag": 1, "is_completed": 0, "complete_date": "",
                        "complete_uid": "", "att_file_md5": "0" * 32, "new_md5": "0" * 32,
                        "create_date": "2024-01-31 08:05:09.042",
                        "modify_date": "2024-01-31 08:05:09"} for i in range(n)]
            path = project + "/local_trial_records.json"
            with open(path, "w") as f:
                json.dump(entries, f, separators=(",", ":"))
            target = "'{\"taid\":\"%032x\"}'" % (n // 2)
            ours = "%s --app-folder %s/app store update-trial http://h u p %s 1" % (
                zazcli, work, target)
            theirs = "jq -c . %s > /dev/null && md5sum %s" % (path, path)
            a, b = side_by_side(ours, theirs, env, runs)
            print("%-28s %10.4f %10.4f %7.2f" % ("update in %d entries" % n, a, b, a / b))
        sas = {}
        for i in range(10000):
            domain = "D%d" % (i % 10)
            sas.setdefault(domain, {}).setdefault(str(i % 100), {})["%d_%d" % (i, 0)] = {
                "VISITNUM": i, "gcp_sequence": 0, "VALUE": i * 0.5, "UNIT": "mg",
                "ZAZ_NA_FIELDS": ["A", "B"]}
        doc = work + "/sas.json"
        with open(doc, "w") as f:
            json.dump({"global_data": {"STUDYID": "S"}, "subject_data": [], "sas_data": sas}, f)
        a, b = side_by_side("%s load %s --dump" % (globalvars, doc), "jq -S . %s" % doc, env, runs)
        print("%-28s %10.4f %10.4f %7.2f" % ("10^4 SAS items loaded", a, b, a / b))
    finally:
        shutil.rmtree(work)


main()
