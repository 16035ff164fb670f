// Local copies of unsaved changes are found again through their notes: the
// notes name the file they were kept for, are outside input (damaged ones
// and ones pointing out of the folder are ignored), and are listed newest
// first until offered.
#include "framework/reader/rf_rescue.h"

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// A fixed UTC time with milliseconds, so that order and round trips can be checked down to one
// millisecond.
const QDateTime kTime =
    QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.089Z"), Qt::ISODateWithMs);

// The paths of one test tree: `folder` holds the copies and their notes, `form` is the file asked
// about, `other` is a second file beside it, and `outside` lies above the folder, where no note
// may lead.
struct place {
  QString root, folder, form, other, outside;

  // True only if every byte was taken. The file closes on return, so the data is written out
  // before the caller goes on.
  bool Write(const QString& path, const QByteArray& data) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
  }
  // A copy in the folder, and a note beside it as the reader writes it.
  bool Keep(const QString& name, const QString& source, const QDateTime& time) const {
    // The note is written only once the copy exists, and a failure of either makes the row's setup
    // fail.
    return Write(folder + "/" + name, "%PDF-1.7\n") &&
           RF_WriteKeptCopyNote(folder + "/" + name, source, time);
  }
  // A note of any content, named after `copy`.
  bool Note(const QString& copy, const QByteArray& json) const {
    // Goes past RF_WriteKeptCopyNote, so content that it would not produce can be put in place.
    // For "form-1.pdf" the note is "form-1.pdf.json".
    return Write(folder + "/" + copy + ".json", json);
  }
  // The values go into the JSON as they are, without escaping, so the paths must hold no quotes or
  // backslashes.
  QByteArray NoteFor(const QString& copy, const QString& source,
                     const QString& time = QStringLiteral("2026-03-04T05:06:07.089Z")) const {
    return QStringLiteral("{\"copy\": \"%1\", \"source\": \"%2\", \"time\": \"%3\"}")
        .arg(copy, source, time)
        .toUtf8();
  }
};

place Fresh() {
  place p;
  p.root = QString::fromStdString(vxtest::ScratchDir());
  p.folder = p.root + "/local";
  p.form = p.root + "/forms/form.pdf";
  p.other = p.root + "/forms/other.pdf";
  p.outside = p.root + "/outside.pdf";
  // The folders come before the files, since opening a QFile does not create missing directories.
  QDir().mkpath(p.folder);
  QDir().mkpath(p.root + "/forms");
  p.Write(p.form, "%PDF-1.7\n");
  p.Write(p.other, "%PDF-1.7\n");
  p.Write(p.outside, "%PDF-1.7\n");
  return p;
}

// Returns the bare names in the order listed. On the way it checks that each copy lies directly in
// the folder, by its resolved path, and that its note is the copy's path plus ".json".
QStringList Listed(const place& p, const QString& file) {
  QStringList names;
  for (const RF_KeptCopy& kept : RF_ListKeptCopies(p.folder, file)) {
    EXPECT_EQ(QFileInfo(p.folder).canonicalFilePath(), QFileInfo(kept.copy).path());
    EXPECT_EQ(kept.copy + ".json", kept.note);
    names << QFileInfo(kept.copy).fileName();
  }
  return names;
}

TEST(KeptCopies, AreListedForTheirFileOnly) {
  const struct {
    const char* name;
    // Builds the row's files and returns false if that failed. Many rows expect an empty list,
    // which a broken setup would give as well.
    std::function<bool(const place&)> make;
    QStringList want;
  } rows[] = {
      {"a copy kept for the file",
       [](const place& p) { return p.Keep("form-1.pdf", p.form, kTime); },
       {"form-1.pdf"}},
      {"the file named through a link and a '..'",
       [](const place& p) {
         // The link target is relative and so starts from root: "linked" is root/forms, its '..'
         // is root again, and the path ends at form.pdf.
         return symlink("forms", (p.root + "/linked").toLocal8Bit().constData()) == 0 &&
                p.Keep("form-1.pdf", p.root + "/linked/../forms/form.pdf", kTime);
       },
       {"form-1.pdf"}},
      {"a copy kept for another file",
       [](const place& p) { return p.Keep("other-1.pdf", p.other, kTime); },
       {}},
      {"a note that is no JSON",
       [](const place& p) {
         // In this row and the next ones the copy itself is there, so only the note can be the
         // reason that nothing is listed.
         return p.Write(p.folder + "/form-1.pdf", "x") && p.Note("form-1.pdf", "{\"copy\": ");
       },
       {}},
      {"a note that is a list",
       [](const place& p) {
         return p.Write(p.folder + "/form-1.pdf", "x") && p.Note("form-1.pdf", "[1, 2]");
       },
       {}},
      {"an empty note",
       [](const place& p) {
         return p.Write(p.folder + "/form-1.pdf", "x") && p.Note("form-1.pdf", "");
       },
       {}},
      {"a note without its time",
       [](const place& p) {
         return p.Write(p.folder + "/form-1.pdf", "x") &&
                p.Note("form-1.pdf", p.NoteFor("form-1.pdf", p.form, "yesterday"));
       },
       {}},
      {"a note without its source",
       [](const place& p) {
         return p.Write(p.folder + "/form-1.pdf", "x") &&
                p.Note("form-1.pdf", p.NoteFor("form-1.pdf", ""));
       },
       {}},
      {"a note too large to be one",
       [](const place& p) {
         QByteArray json = p.NoteFor("form-1.pdf", p.form);
         // Inserted right after the opening brace, so the note stays valid JSON with all its
         // fields. The 71680 bytes of padding leave its size as the only reason to ignore it.
         json.insert(1, "\"pad\": \"" + QByteArray(70 * 1024, 'x') + "\", ");
         return p.Write(p.folder + "/form-1.pdf", "x") && p.Note("form-1.pdf", json);
       },
       {}},
      {"a note whose copy is gone",
       [](const place& p) {
         return p.Keep("form-1.pdf", p.form, kTime) && QFile::remove(p.folder + "/form-1.pdf");
       },
       {}},
      {"a note naming a copy up the tree",
       [](const place& p) { return p.Note("outside.pdf", p.NoteFor("../outside.pdf", p.form)); },
       {}},
      {"a note naming a copy by absolute path",
       [](const place& p) { return p.Note("outside.pdf", p.NoteFor(p.outside, p.form)); },
       {}},
      {"a note naming another copy of the folder",
       [](const place& p) {
         // Both names are inside the folder and the copy exists, but a note counts only for the
         // copy whose name it carries.
         return p.Write(p.folder + "/form-2.pdf", "x") &&
                p.Note("form-1.pdf", p.NoteFor("form-2.pdf", p.form));
       },
       {}},
      {"a copy that is a link out of the folder",
       [](const place& p) {
         return symlink(p.outside.toLocal8Bit().constData(),
                        (p.folder + "/form-1.pdf").toLocal8Bit().constData()) == 0 &&
                p.Note("form-1.pdf", p.NoteFor("form-1.pdf", p.form));
       },
       {}},
      {"a note that is a link out of the folder",
       [](const place& p) {
         // The content would be accepted in a plain file; the note is ignored because it is
         // reached through a link.
         return p.Write(p.folder + "/form-1.pdf", "x") &&
                p.Write(p.root + "/note.json", p.NoteFor("form-1.pdf", p.form)) &&
                symlink((p.root + "/note.json").toLocal8Bit().constData(),
                        (p.folder + "/form-1.pdf.json").toLocal8Bit().constData()) == 0;
       },
       {}},
      {"newest first, whatever the names",
       [](const place& p) {
         // By time the order is a (+60 s), c (+1 ms), b (+0). The newest copy belongs to another
         // file and is left out, and the damaged note does not keep the others from being listed.
         return p.Keep("form-b.pdf", p.form, kTime) &&
                p.Keep("form-a.pdf", p.form, kTime.addSecs(60)) &&
                p.Keep("form-c.pdf", p.form, kTime.addMSecs(1)) &&
                p.Keep("other-z.pdf", p.other, kTime.addSecs(120)) &&
                p.Note("form-d.pdf", "damaged");
       },
       {"form-a.pdf", "form-c.pdf", "form-b.pdf"}},
      {"a copy already offered",
       [](const place& p) {
         // Both copies have the same time, and the row counts on form-2.pdf coming first: at equal
         // times the later name leads.
         if (!p.Keep("form-1.pdf", p.form, kTime) || !p.Keep("form-2.pdf", p.form, kTime))
           return false;
         // Listed before the marking, so the entry still holds the note's old name, which must be
         // gone afterwards.
         const QVector<RF_KeptCopy> kept = RF_ListKeptCopies(p.folder, p.form);
         // The copy stays; only its note changes name.
         return kept.size() == 2 && RF_MarkKeptCopyOffered(kept.first()) &&
                QFile::exists(kept.first().copy) && !QFile::exists(kept.first().note) &&
                QFile::exists(p.folder + "/form-2.pdf.offered.json");
       },
       {"form-1.pdf"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const place p = Fresh();
    ASSERT_TRUE(row.make(p));
    EXPECT_EQ(row.want, Listed(p, p.form));
  }
}

TEST(KeptCopies, NoFolderOrNoFileListsNothing) {
  const place p = Fresh();
  // With one good copy in place, the empty lists below come from the missing folder and the empty
  // file name.
  ASSERT_TRUE(p.Keep("form-1.pdf", p.form, kTime));
  EXPECT_TRUE(RF_ListKeptCopies(p.root + "/no such folder", p.form).isEmpty());
  EXPECT_TRUE(RF_ListKeptCopies(p.folder, QString()).isEmpty());
  // A file gone since its copy was kept is still matched by its path.
  ASSERT_TRUE(QFile::remove(p.form));
  // canonicalFilePath is empty for a missing file, so the match can't rest on it alone.
  EXPECT_EQ(QStringList{"form-1.pdf"}, Listed(p, p.form));
}

TEST(KeptCopies, TheNoteTellsTheSourceAndTime) {
  const place p = Fresh();
  // Written with a "." in the path and in local time. The note has to give back the resolved path
  // and the same instant.
  ASSERT_TRUE(p.Keep("form-1.pdf", p.root + "/forms/./form.pdf", kTime.toLocalTime()));
  const QVector<RF_KeptCopy> kept = RF_ListKeptCopies(p.folder, p.form);
  ASSERT_EQ(1, kept.size());
  EXPECT_EQ(QFileInfo(p.form).canonicalFilePath(), kept[0].source);
  EXPECT_EQ(kTime, kept[0].time);
}

TEST(KeptCopies, ANoteThatCannotBeWrittenLeavesTheCopy) {
  const place p = Fresh();
  const QString copy = p.folder + "/form-1.pdf";
  ASSERT_TRUE(p.Write(copy, "%PDF-1.7 kept\n"));
  // A folder where the note would go.
  ASSERT_TRUE(QDir().mkpath(copy + ".json"));
  // A directory already has the note's name, so the file can't be opened for writing. The call
  // reports this and leaves the copy's content alone.
  EXPECT_FALSE(RF_WriteKeptCopyNote(copy, p.form, kTime));
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ("%PDF-1.7 kept\n", file.readAll());
  // A copy without a readable note is not listed, and the directory is not taken for a note.
  EXPECT_TRUE(RF_ListKeptCopies(p.folder, p.form).isEmpty());
  // Nor is a note written into a folder that is not there.
  EXPECT_FALSE(RF_WriteKeptCopyNote(p.root + "/gone/form-1.pdf", p.form, kTime));
}

}  // namespace
