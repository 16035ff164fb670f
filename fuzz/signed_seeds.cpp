// Writes signed files with incremental updates of every cross-reference
// form (a table, a stream, a hybrid, object streams, free and duplicate
// entries) into a folder, as seeds of the change-check and parser fuzzers,
// with files whose stream lies inside an object stream:
// signed_seeds <folder>.
#include <string>
#include <vector>

#include "parser/generated_files.h"
#include "parser/signed_updates.h"
#include "seed_folder.h"

namespace {

using namespace sigfile;

update Fill(xref_form form, const std::string& value, bool sign = false) {
  update u;
  u.form = form;
  u.objects[kTextField] = "<< /FT /Tx /T (name) /V (" + value +
                          ") /Type /Annot /Subtype /Widget /Rect [20 170 180 190] /P 3 0 R >>";
  u.sign = sign;
  return u;
}

// An update adding annotation 20 to the page (or, freeing it, taking it off).
update Annotation(xref_form form, bool add) {
  update u;
  u.form = form;
  const std::string annots = add ? "[6 0 R 7 0 R 8 0 R 20 0 R]" : "[6 0 R 7 0 R 8 0 R]";
  u.objects[kPage] =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
      "/Annots " +
      annots + " /Resources << >> >>";
  if (add)
    u.objects[20] = "<< /Type /Annot /Subtype /Square /Rect [30 30 90 90] /C [1 0 0] /P 3 0 R >>";
  else
    u.freed.push_back(20);
  return u;
}

std::string Chain(xref_form base, const std::vector<update>& updates) {
  signed_file file(base);
  for (const update& u : updates) file.Update(u);
  return file.Data();
}

std::vector<seeds::seed> Seeds() {
  return {
      {"signed-only", [] { return Chain(kTable, {}); }},
      {"signed-stream-base", [] { return Chain(kStream, {}); }},
      {"update-table", [] { return Chain(kTable, {Fill(kTable, "second")}); }},
      {"update-stream-signed", [] { return Chain(kTable, {Fill(kStream, "second", true)}); }},
      {"update-hybrid-signed", [] { return Chain(kTable, {Fill(kHybrid, "second", true)}); }},
      {"update-objstm-signed", [] { return Chain(kTable, {Fill(kObjStm, "second", true)}); }},
      {"update-duplicate", [] { return Chain(kTable, {Fill(kDuplicate, "second")}); }},
      {"update-free-entries",
       [] {
         return Chain(kTable, {Annotation(kTable, true), Annotation(kTable, false),
                               Fill(kStream, "third", true)});
       }},
      {"update-free-in-stream",
       [] {
         return Chain(kStream, {Annotation(kObjStm, true), Annotation(kStream, false)});
       }},
      {"mixed-chain",
       [] {
         return Chain(kStream,
                      {Fill(kTable, "a"), Annotation(kHybrid, true), Fill(kObjStm, "b", true),
                       Fill(kDuplicate, "c"), Annotation(kStream, false)});
       }},
      {"content-moved-into-objstm", [] { return ContentMovedIntoObjStm(); }},
      {"content-moved-then-signed",
       [] {
         update u;
         u.form = kObjStm;
         u.objects[kContent] = Stream("1 0 0 rg 0 0 200 200 re f");
         return Chain(kTable, {u, Fill(kTable, "after", true)});
       }},
      {"objstm-member-stream",
       [] { return genfile::PageContentsInObjStm(Stream("0 0 1 rg 10 10 80 80 re f")); }},
  };
}

}  // namespace

int main(int argc, char** argv) { return seeds::WriteFolder("signed_seeds", argc, argv, Seeds()); }
