#!/usr/bin/python3
"""The main road end to end, under a virtual display: the trial site's page
(served by the stand-in) names the user and the file, hands the global data
and a seal of its own (AddSeal), and opens the visit form over the main web
channel; a user fills it in the reader with the keyboard and the pickers
(QTest, inside the client); the page marks AE not applicable and saves, and
the site refuses that upload (the page hears urlSaveFailed, the reader
keeps the work for the next save). The user certifies the form with the
token seal (form fill-in and signatures allowed); that upload carries the
refused one's changes. In the certified file, opened again, the user fills
REMARK and the page saves; then the user signs with the page's seal (its
password from the page). Then the page opens a missing file and a page that
is no PDF. The four uploads are read by qpdf, md5sum, cmp, pdfsig and the
reader's own verifier (vxsigcheck), and the page's events are checked in
order: what the page read in its documentReady handler, no script error,
the refused upload and each failed open reported to the page.

    mainroad_test.py MAINROAD_CLIENT WEBCHANNEL_JS_TOOL VXSIGCHECK OUT_FOLDER

A missing tool fails.
"""
import base64
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "lumivo", "shell"))
sys.path.insert(0, HERE)
import mainroad_fixtures as F  # noqa: E402
import shell_harness as H  # noqa: E402

FAILS = []
TOOLS = ["qpdf", "pdfsig", "md5sum", "cmp", "openssl", "certutil", "softhsm2-util",
         "pkcs11-tool", "xvfb-run"]
STATE = ["pageCountChanged", "currentPageChanged", "fileNameChanged", "fileURLChanged",
         "isModifiedChanged", "isAnnotModifiedChanged", "signatureCountChanged",
         "attachmentCountChanged", "fieldCountChanged"]
USER_ID = "u-017"
USER_NAME = "Dr Road"
VALUES = {"SUBJ": "S-0142", "VISIT": "2024-03-05", "SEX_DOWN": 2, "WEIGHT": "72",
          "HEIGHT": "180", "REMARK": "seen after certification", "SEAL": F.SIGNER,
          "PIN": F.PIN, "CLERK": F.CLERK, "CERTIFY_RECT": F.CERTIFY_RECT,
          "CERTIFY_NUMBER": "CRT-07-0142"}
# The site's answer to the first upload; the next ones are taken.
REFUSAL = {"status": "fail", "code": 20100, "message": "Storage full"}
UPLOADS = ("refused", "certified", "filled", "signed")
GLOBAL = {"SITE": "Site 07 Lyon", "BMI_FACTOR": "10000"}


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


def tool(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return done.returncode, done.stdout.decode(errors="replace")


def md5sum(path):
    return tool(["md5sum", path])[1].split()[0]


class Site:
    """The stand-in with the road's routes; each uploaded part kept as a file."""

    def __init__(self, work, js_tool, form, pki):
        os.makedirs(work, exist_ok=True)
        self.parts = os.path.join(work, "parts")
        os.makedirs(self.parts, exist_ok=True)
        js = os.path.join(work, "qwebchannel.js")
        subprocess.run([js_tool, js], check=True)
        html = {"Content-Type": "text/html; charset=utf-8"}
        routes = {
            "/": {"body_file": os.path.join(HERE, "mainroad_page.html"), "headers": html},
            "/qwebchannel.js": {"body_file": js,
                                "headers": {"Content-Type": "application/javascript"}},
            "/form.pdf": {"body_file": form, "headers": {"Content-Type": "application/pdf"}},
            "/global": {"json": {"status": "success", "global_data": GLOBAL}},
            "/upload": [{"json": REFUSAL}, {"json": {"status": "success"}}],
            "/event": {"json": {"ok": True}},
            "/clerk.pem": {"body_file": os.path.join(pki, "clerk.pem")},
            "/clerk.p12": {"body_file": os.path.join(pki, "clerk.p12")},
            "/notpdf": {"body": "<html><body>Maintenance</body></html>", "headers": html},
        }
        script = os.path.join(work, "script.json")
        with open(script, "w") as f:
            json.dump({"routes": routes, "parts_dir": self.parts,
                       "default": {"status": 404, "body": "no route"}}, f)
        self.log = os.path.join(work, "requests.jsonl")
        self.proc = H.spawn(["/usr/bin/python3", H.STAND_IN, script, self.log],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().decode().split()
        if len(line) != 2 or line[0] != "PORT":
            self.stop()
            raise SystemExit("FAIL: the stand-in server did not start")
        self.origin = "http://127.0.0.1:%s" % line[1]

    def requests(self):
        # The server may be writing its last line as it is read: only whole
        # lines count.
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.endswith("\n") and line.strip()]

    def events(self):
        out = []
        for r in self.requests():
            if r["path"] == "/event" and r.get("body_b64"):
                out.append(json.loads(base64.b64decode(r["body_b64"])))
        return sorted(out, key=lambda e: e["seq"])

    def stop(self):
        H.end_group(self.proc)


def client_steps(out):
    path = os.path.join(out, "client_steps.jsonl")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f if line.endswith("\n") and line.strip()]


def field_values(path):
    """/V of each field and the file's own dictionaries, by qpdf --json."""
    code, text = tool(["qpdf", "--json", path])
    data = json.loads(text)
    values = {}
    for f in data.get("acroform", {}).get("fields", []):
        values[f["fullname"]] = f.get("value")
    return values, data


def run_road(client_bin, js_tool, out):
    work = os.path.join(out, "work")
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    for name in ("client_steps.jsonl", "client_signals.jsonl"):
        if os.path.exists(os.path.join(out, name)):
            os.remove(os.path.join(out, name))
    form = os.path.join(work, "visit.pdf")
    F.write_form(form)
    pki = os.path.join(work, "pki")
    token_env = F.make_pki(pki)
    site = Site(os.path.join(work, "site"), js_tool, form, pki)
    file_params = json.dumps({"project_id": "P-9", "title": "Visit 1", "user_id": USER_ID,
                              "file_id": "F-3"})
    page = site.origin + "/?" + urllib.parse.urlencode(
        {"user_id": USER_ID, "user_name": USER_NAME, "file_params": file_params,
         "seal": F.SIGNER, "clerk": F.CLERK, "clerk_pass": F.CLERK_PASS,
         "certify_number": VALUES["CERTIFY_NUMBER"]})
    client = H.Client(client_bin, os.path.join(work, "home"), settings={"server": page})
    F.write_config(client.data_dir)
    client.env.update({"SOFTHSM2_CONF": token_env["SOFTHSM2_CONF"], "MAINROAD_OUT": out,
                       "MAINROAD_VALUES": json.dumps(VALUES)})
    client.settings_origin = site.origin
    client.start()
    try:
        # Until the road's last mark: the page told of both failed opens
        # after the signed upload, and the reader's box answered (or a
        # step failed, or the client ended).
        end = time.time() + 420
        while time.time() < end and client.proc.poll() is None:
            steps = client_steps(out)
            if any(not s["ok"] for s in steps):
                break
            done = [s["step"] for s in steps]
            if "signed" in done and "box" in done and len(failed_opens(site.events())) >= 2:
                break
            time.sleep(0.2)
        steps = client_steps(out)
        events = site.events()
        requests = site.requests()
    finally:
        client.kill()
        site.stop()
    return steps, events, requests, pki, client


def failed_opens(events):
    """The warnings the page heard after the last signed upload."""
    signed = [i for i, e in enumerate(events)
              if e["name"] == "urlSaveSuccess" and e["args"] and e["args"][0] is True]
    if len(signed) < 2:
        return []
    return [e["args"][0] for e in events[signed[1]:] if e["name"] == "warningMessageBox"]


def read_jsonl(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f if line.endswith("\n") and line.strip()]


def signatures(text):
    """pdfsig's report as one block of text per signed signature (the
    form's signature fields not signed yet are listed too)."""
    blocks = re.split(r"^Signature #\d+:?$", text, flags=re.M)[1:]
    return [b for b in blocks if "is not signed" not in b]


def check_road(steps, events, requests, pki, client, out, sigcheck):
    emitted = read_jsonl(os.path.join(out, "client_signals.jsonl"))
    for s in steps:
        check(s["ok"], "client step %s (%s)" % (s["step"], s["detail"]))
    done = [s["step"] for s in steps]
    for want in ("typed SUBJ", "date picker", "combo SEX", "typed WEIGHT", "typed HEIGHT",
                 "filled", "upload box", "certify tool", "certify number", "certify dialog", "PIN",
                 "certified",
                 "typed REMARK", "filled after certification", "sign dialog", "signed", "box"):
        check(want in done, "the user's step '%s' happened" % want)

    names = [e["name"] for e in events]
    print("page events: %s" % names, flush=True)
    check("page_missing" not in names, "the page found every method it calls")
    check_page(steps, events, emitted, client)

    # The uploads: whole PDF files, each an increment of the one before.
    uploads = [r for r in requests if r["path"] == "/upload" and r.get("parts")]
    check(len(uploads) == len(UPLOADS), "%d uploads (%d)" % (len(UPLOADS), len(uploads)))
    files = {}
    for name, up in zip(UPLOADS, uploads):
        path = up["parts"][0].get("file")
        files[name] = path
        code, text = tool(["qpdf", "--check", path])
        check(code == 0, "the %s upload passes qpdf --check" % name)
        query = dict(up["query_pairs"])
        check(query.get("new_md5") == md5sum(path),
              "the %s upload: new_md5 %s is the part's md5sum" % (name, query.get("new_md5")))
    for before, after in zip(UPLOADS, UPLOADS[1:]):
        if before in files and after in files:
            size = os.path.getsize(files[before])
            code, _ = tool(["cmp", "-n", str(size), files[before], files[after]])
            check(code == 0 and os.path.getsize(files[after]) > size,
                  "the %s upload starts with the %s one (cmp -n %d)" % (after, before, size))
    if len(files) != len(UPLOADS):
        check_events(events, emitted)
        return
    check_kept(files, events)
    nss = "sql:" + os.path.join(pki, "nss")
    # The certification alone, then beside the page's seal.
    for name, signers in (("certified", [F.SIGNER]), ("signed", [F.SIGNER, F.CLERK])):
        code, text = tool(["pdfsig", "-nssdir", nss, files[name]])
        print(text, flush=True)
        blocks = signatures(text)
        check(len(blocks) == len(signers), "pdfsig: %d signature(s) in the %s upload (%d)"
              % (len(signers), name, len(blocks)))
        # pdfsig lists them in the form's order: each found by its signer.
        for i, signer in enumerate(signers):
            mine = [b for b in blocks if "Common Name: %s\n" % signer in b]
            block = mine[0] if len(mine) == 1 else ""
            what = "pdfsig, %s upload, signature by %s" % (name, signer)
            check(len(mine) == 1, "%s: there" % what)
            check("Signature is Valid" in block, "%s: valid" % what)
            check("Certificate is Trusted" in block, "%s: the test CA is trusted" % what)
            last = i == len(signers) - 1
            check(("Total document signed" in block) == last,
                  "%s: %s" % (what, "over the whole file" if last else "not the whole file"))
    # The certification's number, from the page, in the file's information.
    _, data = field_values(files["certified"])
    objects = data["qpdf"][1]
    info = objects.get("obj:" + str(objects.get("trailer", {}).get("value", {}).get("/Info")), {})
    number = decode_value(info.get("value", {}).get("/RZBH"))
    check(number == VALUES["CERTIFY_NUMBER"],
          "the certified upload's /RZBH is the page's certifyNumber (%r)" % number)
    # The reader's own verdicts, by field (the certification's field is the
    # one the certify tool made): the fill and the signature after the
    # certification are changes it allows (5), the page's seal signs (0).
    for name, codes in (("certified", {"cert": 0}), ("filled", {"cert": 5}),
                        ("signed", {"cert": 5, "SIG": 0})):
        code, text = tool([sigcheck, "--offline", "--trust", os.path.join(pki, "trust.pem"),
                           files[name]])
        try:
            verdicts = json.loads(text[text.index("{"):text.rindex("}") + 1])["signatures"]
        except ValueError:
            print(text, flush=True)
            verdicts = []
        by_field = {("SIG" if v.get("field") == "SIG" else "cert"): v for v in verdicts}
        got = {k: v.get("code") for k, v in by_field.items()}
        check(got == codes and len(verdicts) == len(codes) and code == 0,
              "vxsigcheck reads the %s upload %s (%s, status %d)" % (name, codes, got, code))
        cert = by_field.get("cert", {})
        filled = [f.get("name") for f in cert.get("filled", [])]
        check(cert.get("docmdp") == 3 and filled == ([] if name == "certified" else ["REMARK"]),
              "vxsigcheck, %s upload: the certification allows annotations, form fill-in and "
              "signatures, and lists the fields filled after it (%s, %s)"
              % (name, cert.get("docmdp"), filled))
    saves = [e["args"] for e in events if e["name"] == "urlSaveSuccess"]
    check_contents(files["signed"], saves[0][1] if saves else None)
    check_events(events, emitted)
    log = client.log_text()
    check(F.PIN not in log, "the PIN is not in the reader log")


def check_kept(files, events):
    """The refused upload is heard by the page and lost nothing: the next
    save (the certification) carries each of its field values."""
    failed = [e["args"] for e in events if e["name"] == "urlSaveFailed"]
    check(failed == [[False, REFUSAL["code"], REFUSAL["message"]]],
          "the page hears the refused upload with its code and message (%s)" % failed)
    refused, _ = field_values(files["refused"])
    certified, _ = field_values(files["certified"])
    filled = {k: v for k, v in refused.items() if v not in (None, "", "u:")}
    check(len(filled) >= 6 and all(certified.get(k) == v for k, v in filled.items()),
          "the certified upload keeps the refused one's values (%s / %s)" % (filled, certified))


def decode_value(v):
    """qpdf --json's string forms: "u:" text, "b:" hex bytes, "/" names."""
    if isinstance(v, str) and v[:2] in ("u:", "b:"):
        return v[2:] if v[0] == "u" else bytes.fromhex(v[2:]).decode("latin-1")
    return v


def mod_records(path, data):
    """Each ModRecords stream of the file, in the order the list names them,
    as a list of record dictionaries (qpdf decodes the streams)."""
    objects = data["qpdf"][1]
    holder = None
    for key, obj in objects.items():
        value = obj.get("value")
        if isinstance(value, dict) and "/ModRecords" in value:
            holder = value
    if not holder:
        return None, []
    streams = []
    import xml.etree.ElementTree as ET
    for ref in holder["/ModRecords"]:
        num = ref.split()[0]
        code, xml = tool(["qpdf", "--show-object=" + num, "--filtered-stream-data", path])
        root = ET.fromstring(xml)
        streams.append([dict(r.attrib) for r in root.iter("record")])
    states_ref = holder.get("/FieldStates")
    states = objects.get("obj:" + states_ref, {}).get("value", {}) if states_ref else {}
    return states, streams


def check_contents(path, first_payload):
    code, text = tool(["qpdf", "--json", path])
    data = json.loads(text)
    values = {f["fullname"]: decode_value(f.get("value"))
              for f in data.get("acroform", {}).get("fields", [])}
    bmi = "%.1f" % (float(GLOBAL["BMI_FACTOR"]) * float(VALUES["WEIGHT"]) /
                    float(VALUES["HEIGHT"]) ** 2)
    want = {"SUBJ": VALUES["SUBJ"], "VISIT": VALUES["VISIT"], "SEX": F.SEX_OPTIONS[1],
            "WEIGHT": VALUES["WEIGHT"], "HEIGHT": VALUES["HEIGHT"], "SITE": GLOBAL["SITE"],
            "BMI": bmi, "REMARK": VALUES["REMARK"]}
    for name, value in want.items():
        check(values.get(name) == value, "/V of %s: %r (want %r)" % (name, values.get(name), value))

    states, streams = mod_records(path, data)
    # The refused save, the certification, the fill's save, the signature.
    check(states is not None and len(streams) == 4,
          "four ModRecords versions, one per save (%d)" % len(streams))
    if states is None:
        return
    # FieldStates: one entry per changed field under the md5sum of its name.
    def state(name):
        code, out = tool(["bash", "-c", "printf %s " + name + " | md5sum"])
        key = "/" + out.split()[0]
        return key, {k: decode_value(v) for k, v in states.get(key, {}).items()}
    for name in ("SUBJ", "VISIT", "SEX", "WEIGHT", "HEIGHT", "BMI", "REMARK"):
        key, entry = state(name)
        check(entry.get("/Name") == name and entry.get("/UserID") == USER_ID and
              entry.get("/UserName") == USER_NAME and entry.get("/Value") == want[name],
              "FieldStates %s holds %s = %r by %s (%s)" % (key, name, want[name], USER_ID, entry))
    key, ae = state("AE")
    check(ae.get("/Name") == "AE" and ae.get("/NA") is True and
          ae.get("/NAReason") == "not done" and ae.get("/NAUserID") == USER_ID,
          "FieldStates %s: AE not applicable, 'not done', by %s (%s)" % (key, USER_ID, ae))
    # ModRecords: each changed field with its value and the user. The first
    # version is the refused save's: the page first hears of it in the
    # payload of the next successful upload (the certification's), whole.
    first = {r["name"]: r for r in streams[0]} if streams else {}
    for name, value in want.items():
        if name == "REMARK":
            continue
        r = first.get(name, {})
        check(r.get("new_val") == value and r.get("user_id") == USER_ID and
              r.get("user_name") == USER_NAME,
              "ModRecords records %s = %r by %s" % (name, r.get("new_val"), r.get("user_id")))
    check(first.get("AE", {}).get("new_na") == "1", "ModRecords records AE not applicable")
    try:
        payload = json.loads(first_payload)
    except (TypeError, ValueError):
        payload = None
    listed = sorted((r["name"], r["new_val"], r["new_na"], r["user_id"])
                    for r in streams[0]) if streams else []
    paid = sorted((r["name"], r["new_val"], str(r["new_na"]), r["user_id"])
                  for v in (payload or []) for r in v.get("records", []))
    check(listed and listed == paid,
          "the refused save's records are the first urlSaveSuccess payload's (%s / %s)"
          % (listed, paid))


def check_page(steps, events, emitted, client):
    """What the page did and heard beyond the reader's own road."""
    by_name = {}
    for e in events:
        by_name.setdefault(e["name"], []).append(e["args"])
    # The page's seal is offered for signing beside the token's.
    check(by_name.get("page_addseal") == [[True]], "AddSeal of the site's seal returned true (%s)"
          % by_name.get("page_addseal"))
    offered = [s["detail"] for s in steps if s["step"] == "seals offered"]
    check(offered and F.CLERK in offered[0] and F.SIGNER in offered[0],
          "the sign dialog offers the page's seal and the token's (%s)" % offered)
    # The page hears documentReady at the open and after each signing's
    # reload, and reads the reader's state in its handler.
    ready = by_name.get("page_ready_state", [])
    form_url = client.settings_origin + "/form.pdf"
    check(len(ready) == 3, "documentReady at the open and after each signing's reload (%d)"
          % len(ready))
    # Inside its handler the page reads the state of the document just
    # opened, at the first open (the page still inside its channel's start
    # callback) and after each reload. signatureCount and fieldCount count
    # the signature fields, signed or not: the form's own, then the
    # certification's beside it.
    for when, state, signatures in zip(("open", "certified reload", "signed reload"), ready,
                                       (1, 2, 2)):
        check(state == [1, form_url, signatures, len(F.FIELDS) + signatures - 1],
              "documentReady handler at the %s reads pageCount, fileURL, signatureCount, "
              "fieldCount %s" % (when, state))
    # The page's data reaches every script context: no script error.
    errors = [e["args"] for e in emitted if e["name"] == "javascriptError"]
    check(not errors, "no script error (%s)" % errors)
    # Each failed open reaches the page; nothing else is opened.
    warnings = failed_opens(events)
    check(len(warnings) == 2 and all(w.startswith("Download failed: ") for w in warnings),
          "the page hears of the 404 and of the body that is no PDF (%s)" % warnings)
    if len(warnings) == 2:
        check("PDF" in warnings[1], "the second says the file is no PDF (%s)" % warnings[1])
    refused = [s["detail"] for s in steps if s["step"] == "upload box"]
    check(len(refused) == 1 and REFUSAL["message"] in refused[0],
          "the user sees why the upload was refused (%s)" % refused)
    boxes = [s["detail"] for s in steps if s["step"] == "box"]
    check(len(boxes) == 1 and "Open url failed!" in boxes[0],
          "the user still sees the reader's box (%s)" % boxes)
    check(F.CLERK_PASS not in client.log_text(), "the seal's password is not in the reader log")


def check_events(events, emitted):
    """`emitted`: the facade's signals in the order the reader emitted them;
    `events`: what the page heard, in the order it heard them."""
    names = [e["name"] for e in emitted]
    ready = names.index("documentReady") if "documentReady" in names else len(names)
    state = [n for n in names[:ready] if n in STATE]
    last = {}
    for i, n in enumerate(state):
        last[n] = i
    check(sorted(last, key=last.get) == STATE,
          "the nine state signals before documentReady, in order (%s)" % state)
    # Each signing opens the signed file again before it reports its end.
    signing = ["signatureStarted", "signatureCountChanged", "documentReady", "signatureFinished",
               "urlSaveSuccess"]
    road = ["documentReady"] + ["fieldChanged"] * 5 + ["urlSaveFailed"] + signing + [
        "fieldChanged", "urlSaveSuccess"] + signing
    at = 0
    for n in names[ready:]:
        if at < len(road) and n == road[at]:
            at += 1
    check(at == len(road), "the road's signals in order (%d of %d)" % (at, len(road)))
    changed = [e["args"][0] for e in emitted if e["name"] == "fieldChanged"]
    for field in ("SUBJ", "VISIT", "SEX", "WEIGHT", "HEIGHT", "REMARK"):
        check(field in changed, "fieldChanged for %s" % field)
    saves = [e["args"][0] for e in emitted if e["name"] == "urlSaveSuccess"]
    check(saves == [True, False, True],
          "urlSaveSuccess for the certification, the fill, the signature (%s)" % saves)
    # The page hears the same events in the same order (property changes
    # come in the channel's batches, so only the others are compared).
    kinds = ("documentReady", "fieldChanged", "urlSaveSuccess", "urlSaveFailed",
             "signatureStarted", "signatureFinished", "certPassVerified")
    sent = [(e["name"], e["args"]) for e in emitted if e["name"] in kinds]
    heard = [(e["name"], e["args"]) for e in events if e["name"] in kinds]
    check(sent == heard, "the page heard the reader's events in order (%d sent, %d heard)"
          % (len(sent), len(heard)))
    carrying = [e["name"] for e in emitted + events if F.PIN in json.dumps(e["args"])]
    check(not carrying, "no event carries the PIN (%s)" % carrying)


def main(client_bin, js_tool, sigcheck, out):
    os.makedirs(out, exist_ok=True)
    for t in TOOLS:
        H.need_tool(t)
    if not os.path.exists(F.SOFTHSM):
        raise SystemExit("FAIL: %s is missing" % F.SOFTHSM)
    steps, events, requests, pki, client = run_road(client_bin, js_tool, out)
    check_road(steps, events, requests, pki, client, out, sigcheck)
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
