// The handler of signature widgets driven by synthesised events: the hit
// margin, which presses are taken, the menu's entries, and clearing from
// the menu and around a form reset: the records, the page event, the
// upload address, the locks given back (qpdf) and the signature gone
// (pdfsig). Also the clear dialog and the plain-text warning offscreen.
#include <QUrlQuery>

#include "Signature/SG_AnnotHandler.h"
#include "Signature/SG_Clear.h"
#include "Signature/SG_ClearDialog.h"
#include "Signature/SG_SignatureWidget.h"
#include "Signature/SG_Verify.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "sg_sign_env.h"

using namespace sgsign;
using sgtest::Fixture;

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// The tests drive the handler through this one pointer; the first test pins that it is the same
// object the reader gives out as its signature handler and as its form notifier.
CSG_AnnotHandler* Handler(env& e) { return e.module()->GetEventHandler()->GetAnnotHandler(); }

// With this mapping a margin counted in view pixels has the same size in points, so the hit tests
// need no scaling. The result is null when the page has no view; the rectangle is then not set.
CRF_PageView* View(env& e) {
  CRF_PageView* view = e.page_view(0);
  // One view pixel per point: the 300 × 300 page at the origin.
  if (view) view->SetPageViewRect(vx_rect(0, 0, 300, 300));
  return view;
}

// The first permission belongs to the document and the other two to the reader. A document opened
// later needs its own call, and the pressing test takes back just the document's part to see the
// press refused.
void AllowSigning(env& e) {
  e.doc->SetInitialized(1);
  e.reader.m_bSignPermission = 1;
  e.reader.m_bDisableClearSignature = 0;
}

// Signs "sig" of a form made with `args` with the signer's seal; the env
// then holds the reopened, signed document.
void SignForm(env& e) {
  // A failing ASSERT leaves only this function and the calling test runs on, so a caller that
  // needs a signed field has to check IsSigned() itself. Views, fields and widgets should be
  // fetched after this call, because the document behind them is another one by then.
  AllowSigning(e);
  ASSERT_EQ(1, e.module()->AddSignSignatureByField(View(e), e.sig("sig")));
  e.Settle();
  // Asked for a second time because the reopened document starts without the permission given to
  // the one before it.
  AllowSigning(e);
}

TEST(SgAnnotHandler, WidgetsAreSignatureWidgetsWithAFivePixelMargin) {
  env e(Fixture("hit.pdf", "form"));
  CRF_PageView* view = View(e);
  ASSERT_TRUE(view);
  CSG_SignatureField* field = e.sig("sig");
  ASSERT_TRUE(field);
  CSG_SignatureWidget* widget = dynamic_cast<CSG_SignatureWidget*>(field->GetDescWidget());
  ASSERT_TRUE(widget) << "a loaded signature widget is a signature widget";
  // Finding it takes the page's annotations, never its contents (a large
  // page would cost all its objects for nothing).
  EXPECT_FALSE(widget->GetPage()->IsParsed());
  EXPECT_EQ(e.reader.GetSignatureHandler(), Handler(e));
  EXPECT_EQ(e.reader.GetFormNotify(), Handler(e));
  // View coordinates grow downwards, so top is the smaller value. The margin includes its left and
  // top edges and leaves out its right and bottom ones: for a widget from x = 100 to 200, 95 and
  // 204 hit while 94 and 205 miss. The other coordinate stays 10 pixels inside the widget, so each
  // row tests one edge.
  vx_rect r = view->ViewRectFromDocRect(widget->GetRect());
  struct row {
    const char* name;
    vx_point p;
    int hit;
  } rows[] = {
      {"left margin edge", {r.left - 5, r.top + 10}, 1},
      {"beyond left margin", {r.left - 6, r.top + 10}, 0},
      {"top margin edge", {r.left + 10, r.top - 5}, 1},
      {"right margin edge is out", {r.right + 5, r.top + 10}, 0},
      {"just inside right margin", {r.right + 4, r.top + 10}, 1},
      {"bottom margin edge is out", {r.left + 10, r.bottom + 5}, 0},
      {"just inside bottom margin", {r.left + 10, r.bottom + 4}, 1},
  };
  for (const row& x : rows) EXPECT_EQ(x.hit, Handler(e)->OnHitTest(view, widget, x.p)) << x.name;

  // As a review, only its text box takes clicks: RD leaves the box on the
  // right half of the widget.
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  // Tying the widget to another field is what turns it into a review; the same widget hit as a
  // plain signature just above now follows the other rule.
  widget->SetDirectiveReview(form->GetPDFInterForm()->GetField(0, W("a")));
  ASSERT_EQ(1, widget->IsDirectiveReview());
  pdf_rect rect = widget->GetRect();
  // Insets are measured from the widget's own edges: with a width of 100 the left inset is 50 and
  // the text box covers 50 to 100. The text rectangle has to be read after this line, since it
  // depends on the insets.
  widget->Geometry().SetRDRect(pdf_rect(rect.Width() / 2, 0, 0, 0));
  vx_rect text = view->ViewRectFromDocRect(widget->GetTextRect());
  EXPECT_EQ(0, Handler(e)->OnHitTest(view, widget, vx_point(r.left + 2, r.top + 10)));
  EXPECT_EQ(1, Handler(e)->OnHitTest(view, widget, vx_point(text.left, text.top)));
  // The five-pixel margin would make this point a hit, so the miss shows that a review's box has
  // no margin and that its right edge is outside.
  EXPECT_EQ(0, Handler(e)->OnHitTest(view, widget, vx_point(text.right, text.top + 1)));
}

// Each refused row changes one condition and keeps the others favourable, so the refusal can only
// come from that condition. A fresh environment per row keeps flags, focus and the dialog count
// from carrying over.
TEST(SgAnnotHandler, PressesOnUnsignedFields) {
  struct row {
    const char* name;
    int readOnly, na, isVoid, canFill;
    int taken;
  } rows[] = {
      {"fillable: taken, release signs", 0, 0, 0, 1, 1},
      {"read-only", 1, 0, 0, 1, 0},
      {"not applicable", 0, 1, 0, 1, 0},
      {"void", 0, 0, 1, 1, 0},
      {"document may not be filled and signed", 0, 0, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env e(Fixture("press.pdf", "form"));
    AllowSigning(e);
    // Cancelling leaves the field unsigned after the release, which the right-button check at the
    // end of the loop relies on.
    e.pick.accept = 0;  // the sign dialog is cancelled
    CRF_PageView* view = View(e);
    CSG_SignatureField* field = e.sig("sig");
    ASSERT_TRUE(field);
    CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget());
    ASSERT_TRUE(widget);
    // The lowest bit of a PDF field's flags is ReadOnly; the OR keeps whatever other flags the
    // field has.
    if (r.readOnly)
      field->GetFormField()->SetFieldFlags(field->GetFormField()->GetFieldFlags() | 1);
    if (r.na) widget->SetWidgetNA(1, L"n/a");
    if (r.isVoid) widget->SetWidgetVoid(1, L"void");
    if (!r.canFill) e.doc->SetInitialized(0);
    _RF_PointerInfo info;
    EXPECT_EQ(r.taken, Handler(e)->OnLButtonDown(view, widget, info, vx_point()));
    EXPECT_EQ(r.taken ? widget : nullptr, e.doc->GetFocusAnnot());
    // The release answers like the press before it: a press that was refused leaves nothing for
    // the release to finish, so no dialog opens.
    EXPECT_EQ(r.taken, Handler(e)->OnLButtonUp(view, widget, info, vx_point()));
    EXPECT_EQ((size_t)r.taken, e.dialogs.size()) << "the release opens the sign dialog";
    // The pressed state must be gone even when the dialog was cancelled, or a later release would
    // count as the end of this press.
    EXPECT_EQ(0, Handler(e)->IsButtonDown());
    // The right button is for signed fields only.
    EXPECT_EQ(0, Handler(e)->OnRButtonDown(view, widget, info, vx_point()));
  }
}

TEST(SgAnnotHandler, SignedFieldFocusAndMenu) {
  env e(Fixture("menu.pdf", "form"));
  SignForm(e);
  CRF_PageView* view = View(e);
  CSG_SignatureField* field = e.sig("sig");
  ASSERT_TRUE(field && field->IsSigned());
  CRF_Annot* widget = field->GetDescWidget();
  _RF_PointerInfo info;
  // Signing has opened dialogs of its own, so the clicks below are judged by whether this number
  // grows, not by zero.
  const size_t dialogs = e.dialogs.size();  // the signing's
  // Left: focus on press, taken away on release, nothing else.
  EXPECT_EQ(1, Handler(e)->OnLButtonDown(view, widget, info, vx_point()));
  EXPECT_EQ(widget, e.doc->GetFocusAnnot());
  EXPECT_EQ(1, Handler(e)->OnLButtonDown(view, widget, info, vx_point())) << "swallowed";
  EXPECT_EQ(1, Handler(e)->OnLButtonUp(view, widget, info, vx_point()));
  EXPECT_EQ(nullptr, e.doc->GetFocusAnnot());
  EXPECT_EQ(dialogs, e.dialogs.size());
  // One release ended both presses above, so a second one finds nothing pending and is not taken.
  EXPECT_EQ(0, Handler(e)->OnLButtonUp(view, widget, info, vx_point())) << "no press";
  EXPECT_EQ(1, Handler(e)->OnKeyDown(widget, 65, 0, 0));

  struct row {
    const char* name;
    int verifySwitch, disableClear;
    int properties, clear;
  } rows[] = {{"own newest signature", 1, 0, 1, 1},
              {"verification switch off", 0, 0, 0, 1},
              {"clearing disabled by the page", 1, 1, 1, 0}};
  // The rows share one signed document, which works because the chooser picks nothing and the
  // signature stays as it is.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    e.reader.m_bSignatureVerify = r.verifySwitch;
    e.reader.m_bDisableClearSignature = r.disableClear;
    // Without this, the result stored by the row before would still be there, and the check that
    // opening the menu verifies the signature would prove nothing from the second row on.
    CSG_Signatures::GetSignatures(e.doc, e.module())->ClearVerifyResults();
    SG_MenuEntries seen;
    int asked = 0;
    // The chooser is static and holds references to this row's locals, so it has to be taken away
    // before they go out of scope at the end of the loop body.
    CSG_AnnotHandler::SetMenuChooser([&](const SG_MenuEntries& entries) {
      seen = entries;
      asked++;
      return SG_MENU_NONE;
    });
    EXPECT_EQ(1, Handler(e)->OnRButtonDown(view, widget, info, vx_point()));
    EXPECT_EQ(1, Handler(e)->OnRButtonUp(view, widget, info, vx_point()));
    CSG_AnnotHandler::SetMenuChooser(nullptr);
    EXPECT_EQ(1, asked);
    EXPECT_EQ(r.properties, seen.bProperties);
    // Never verified before the menu: verified first, so "Clear" shows.
    EXPECT_EQ(r.clear, seen.bClear);
    // A result is expected in the second row too: switching verification off hides the properties
    // entry, yet the signature is still checked for the sake of the clear entry.
    EXPECT_TRUE(SG_GetLastCheckedResult(field->GetSignature()));
  }
}

// Keys of a compact JSON object in the order written.
std::string KeysInOrder(const std::string& json) {
  // jq's keys_unsorted keeps the order of the text, whereas a QJsonObject sorts its keys and could
  // not show it. jq ends its output with a newline, so the expected string has one as well.
  std::string path = vxtest::ScratchDir() + "/cleared.json";
  vxtest::WriteFile(path, json);
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("jq -r 'keys_unsorted | join(\",\")' " + Q(path), &out));
  return out;
}

TEST(SgClear, FromTheMenuRecordsFiresUploadsAndGivesLocksBack) {
  VX_REQUIRE_TOOL("jq");
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfsig");
  // The lock names fields a and b, so signing makes them read-only; the end of the test looks for
  // them to be writable again.
  env e(Fixture("clear.pdf", "form --lock Include:a,b"));
  SignForm(e);
  std::string signedPath = e.current_path();
  EXPECT_EQ(1u, sgtest::PdfsigSigned(signedPath).size());
  CSG_SignatureField* field = e.sig("sig");
  ASSERT_TRUE(field && field->IsSigned());
  // Copied out now, because the signature that holds the name is gone once it is cleared, and both
  // the record and the event are compared with it.
  const std::string signer = sgtest::U8(field->GetSignature()->GetSignerName());
  e.doc->m_wsSURL = L"http://127.0.0.1:9/upload?doc=7";
  e.reader.m_bAutoSaveWhenSign = 1;
  CSG_AnnotHandler::SetMenuChooser([](const SG_MenuEntries&) { return SG_MENU_CLEAR; });

  // Cancelled: nothing happens.
  int asked = 0;
  // The comma operator counts the question and then returns 0, which means cancelled.
  SG_SetClearReasonAsker([&asked](vx_wstring&) { return asked++, 0; });
  _RF_PointerInfo info;
  CRF_PageView* view = View(e);
  Handler(e)->OnRButtonDown(view, field->GetDescWidget(), info, vx_point());
  Handler(e)->OnRButtonUp(view, field->GetDescWidget(), info, vx_point());
  EXPECT_EQ(1, asked);
  EXPECT_TRUE(field->IsSigned());
  EXPECT_EQ(0, e.reader.Count("signatureCleared"));
  // Taken as a baseline so that records from before the clearing do not matter; the clearing must
  // add exactly one.
  const int recordsBefore = e.doc->GetModifyRecords().GetCount();

  SG_SetClearReasonAsker([](vx_wstring& reason) {
    reason = L"Wrong patient";
    return 1;
  });
  Handler(e)->OnRButtonDown(view, field->GetDescWidget(), info, vx_point());
  Handler(e)->OnRButtonUp(view, field->GetDescWidget(), info, vx_point());
  SG_SetClearReasonAsker(nullptr);
  // The chooser and the asker are not tied to this environment, so both are reset here to keep
  // them from answering in a later test.
  CSG_AnnotHandler::SetMenuChooser(nullptr);
  field = e.sig("sig");
  ASSERT_TRUE(field);
  EXPECT_FALSE(field->IsSigned());
  EXPECT_EQ(0, e.reader.IsSigning());

  // One record: what the signature held is the old value.
  ASSERT_EQ(recordsBefore + 1, e.doc->GetModifyRecords().GetCount());
  CRF_ModifyRecord* record = e.doc->GetModifyRecords().GetLastModifyRecord();
  EXPECT_EQ(signer, sgtest::U8(record->m_wsOldVal));
  EXPECT_EQ("", sgtest::U8(record->m_wsNewVal));
  EXPECT_EQ("Wrong patient", sgtest::U8(record->m_wsReason));
  EXPECT_EQ("sig", sgtest::U8(record->m_wsSignField));

  ASSERT_EQ(1, e.reader.Count("signatureCleared"));
  std::string json = e.reader.Payload("signatureCleared");
  EXPECT_EQ('\n', json.back());
  EXPECT_EQ(
      "lock_fields,name,reason,review,review_field,review_fields,serial_number,sign_date,"
      "signature,signer,user_id,user_name\n",
      KeysInOrder(json));
  QJsonObject payload = sgsign::Json(json);
  // toInt() also gives 0 for a missing key, a string or a boolean, so the type check is what makes
  // the next line mean a JSON number 0.
  EXPECT_TRUE(payload["review"].isDouble());
  EXPECT_EQ(0, payload["review"].toInt());
  EXPECT_EQ("sig", payload["name"].toString().toStdString());
  EXPECT_EQ(signer, payload["signer"].toString().toStdString());
  EXPECT_EQ("Approved", payload["reason"].toString().toStdString()) << "the signature's own";

  // The upload keeps the address's query and adds the serial number.
  ASSERT_EQ(1u, e.reader.uploads.size());
  QUrlQuery query(QUrl(QString::fromStdString(e.reader.uploads.back())));
  EXPECT_EQ("7", query.queryItemValue("doc").toStdString());
  EXPECT_EQ(payload["serial_number"].toString(), query.queryItemValue("SerialNumber"));

  // Saved: pdfsig lists one signature fewer, and the locked fields are
  // writable again.
  std::string saved = vxtest::ScratchDir() + "/cleared.pdf";
  ASSERT_TRUE(e.doc->SaveAs(W(saved).c_str(), 0));
  EXPECT_EQ(0u, sgtest::PdfsigSigned(saved).size());
  // jq prints one line per field. A field with only the ReadOnly bit set would read 1, so two
  // zeros mean that both locks are gone.
  std::string flags = Shell("qpdf --json --json-key=acroform " + Q(saved) +
                            " | jq -r '.acroform.fields[] | select(.fullname==\"a\" or "
                            ".fullname==\"b\") | .fieldflags'");
  EXPECT_EQ("0\n0\n", flags);
}

TEST(SgClear, RightsAreCheckedAgainAndTheSerialIsOneQueryValue) {
  // A stranger's signature (mutool's signer is not the user's seal).
  env e(sgtest::MutoolSigned("theirs.pdf"));
  // With all permissions granted, the refusals below come from whose signature it is.
  AllowSigning(e);
  CSG_SignatureField* field = e.sig("sig");
  ASSERT_TRUE(field && field->IsSigned());
  // The right to clear rests on a verification result, so one is made first; otherwise the refusal
  // could merely mean that the signature was not checked yet.
  SG_Verify(field->GetSignature(), e.module(), 0);
  EXPECT_EQ(0, CSG_SignatureField::CanClearSignature(field));
  // Called directly, past the menu that would have hidden the entry: the function checks the right
  // itself.
  EXPECT_EQ(0, SG_ClearSignature(e.module(), field, L"reason", SG_CLEAR_BY_USER));
  EXPECT_TRUE(e.sig("sig")->IsSigned());
  EXPECT_EQ(0, e.reader.Count("signatureCleared"));

  // Each row would go wrong by plain concatenation or lookup: "1&x=y" would add a parameter x,
  // "#frag" would be cut off as the fragment, and the third address already has a SerialNumber.
  struct row {
    const char* address;
    const char* serial;
  } rows[] = {{"https://h.example/up?doc=7", "1&x=y"},
              {"https://h.example/up", "00 FF#frag"},
              {"https://h.example/up?SerialNumber=old", "42"}};
  for (const row& r : rows) {
    QUrl url(SG_UploadAddress(vx_wstring::FromUTF8(r.address), r.serial));
    QUrlQuery query(url);
    // The last value is read because an older one may stand before it. QUrlQuery does not turn a
    // plus sign into a space, so the space in "00 FF" must arrive percent-encoded.
    EXPECT_EQ(r.serial,
              query.allQueryItemValues("SerialNumber", QUrl::FullyDecoded).last().toStdString())
        << r.address;
    EXPECT_FALSE(query.hasQueryItem("x"));
    EXPECT_EQ("/up", url.path().toStdString());
  }
}

TEST(SgClear, FormResetAsksOnceAndCancelRefusesIt) {
  env e(Fixture("reset.pdf", "form"));
  SignForm(e);
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  ASSERT_TRUE(form);
  pdf_interactive_form* pdfForm = form->GetPDFInterForm();
  pdf_form_field* a = pdfForm->GetField(0, W("a"));
  ASSERT_TRUE(a);
  a->SetFieldValue(W("kept"));
  int asked = 0;
  int answer = 0;
  // The answer is captured by reference, so setting it to 1 further down changes the reply without
  // installing another asker.
  SG_SetClearReasonAsker([&](vx_wstring& reason) {
    asked++;
    reason = L"Start again";
    return answer;
  });
  // Cancelled, by the reader's reset and by the engine's (a form script's):
  // nothing changes.
  form->ResetForm();
  EXPECT_FALSE(pdfForm->ResetForm(1));
  // One question for each of the two resets, by whichever way the reset came in.
  EXPECT_EQ(2, asked);
  EXPECT_EQ("kept", sgtest::U8(a->GetFieldValue()));
  EXPECT_TRUE(e.sig("sig")->IsSigned());
  EXPECT_EQ(0, e.reader.Count("signatureCleared"));

  answer = 1;
  form->ResetForm();
  SG_SetClearReasonAsker(nullptr);
  EXPECT_EQ(3, asked);
  EXPECT_EQ("", sgtest::U8(a->GetFieldValue()));
  EXPECT_FALSE(e.sig("sig")->IsSigned());
  EXPECT_EQ(1, e.reader.Count("signatureCleared"));
  EXPECT_EQ("Start again", sgtest::U8(e.doc->GetModifyRecords().GetLastModifyRecord()->m_wsReason));

  // Nothing left to clear: the reset asks nothing.
  form->ResetForm();
  EXPECT_EQ(3, asked);
}

// ---------------------------------------------------------------- dialogs

TEST(SgClearDialog, ReasonsAndTheClearButton) {
  env e(Fixture("dialog.pdf", "form"));
  // The pick is an index in the combo box, where Empty takes place 0: with two listed reasons, 2
  // is "Typo".
  struct row {
    const char* name;
    QStringList reasons;
    int pick;           // -1 none
    const char* typed;  // null: nothing typed
    const char* text;   // the reason afterwards
    bool clearEnabled;
  } rows[] = {
      {"no reasons: only Empty, Clear off", {}, -1, nullptr, "", false},
      {"a listed reason is copied", {"Wrong patient", "Typo"}, 2, nullptr, "Typo", true},
      {"back to Empty empties", {"Wrong patient"}, 0, nullptr, "", false},
      {"typed with Empty selected", {"Wrong patient"}, -1, "Mine", "Mine", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Set before the dialog is built, whose box is already filled when the constructor returns.
    e.reader.m_SignatureReasons = r.reasons;
    SG_SignClearDlg dialog(e.module(), nullptr);
    EXPECT_EQ(r.reasons.size() + 1, dialog.ReasonBox()->count());
    EXPECT_EQ("Empty", dialog.ReasonBox()->itemText(0).toStdString());
    EXPECT_TRUE(dialog.ReasonText()->toPlainText().isEmpty()) << "construction touches no text";
    if (r.pick > 0) dialog.ReasonBox()->setCurrentIndex(r.pick);
    // The box starts on Empty, and choosing the current index again sends no change signal. Going
    // to 1 first copies a reason into the text, so the return to 0 has something to empty.
    if (r.pick == 0) {
      dialog.ReasonBox()->setCurrentIndex(1);
      dialog.ReasonBox()->setCurrentIndex(0);
    }
    if (r.typed) dialog.ReasonText()->setPlainText(r.typed);
    EXPECT_EQ(r.text, sgtest::U8(dialog.GetReason()));
    EXPECT_EQ(r.clearEnabled, dialog.ClearButton()->isEnabled());
  }
}

TEST(SgClearDialog, FileTextsInWarningsArePlain) {
  env e(Fixture("plain.pdf", "form"));
  // Declared after the environment, the box is destroyed first, while the reader passed to it
  // still exists.
  std::unique_ptr<QMessageBox> box(SG_MakePlainWarningBox(&e.reader, "<img src=x>"));
  // QMessageBox guesses the format by default and would render text that looks like HTML; as plain
  // text the tag is shown letter by letter.
  EXPECT_EQ(Qt::PlainText, box->textFormat());
  EXPECT_EQ("<img src=x>", box->text().toStdString());
  EXPECT_EQ("Prompt", box->windowTitle().toStdString());
  EXPECT_EQ(QMessageBox::Ok, box->standardButtons());
}

}  // namespace
