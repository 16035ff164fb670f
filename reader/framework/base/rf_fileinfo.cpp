/*
 * Answers two kinds of questions about files: which file-dialog filter belongs to a MIME type or
 * suffix, and what a stored path says about its file. The filters sit in a constant array that is
 * turned into a hash on first use, and lookups then go only to the hash. The path methods split
 * m_Path as text without touching the disk, while size and times are read from the file system on
 * each call and never cached. Failures show up as empty strings or zeros, so callers get no error
 * code.
 */
#include "framework/base/rf_fileinfo.h"

#include <stdio.h>
#include <sys/stat.h>

#include <QHash>

namespace {

// One lookup row. The key is either a MIME type or a suffix with its leading dot, so most formats
// need at least two rows. The filter is a description, a '|' and the patterns, with several
// patterns separated by ';', as in "TIFF|*.tif;*.tiff". Both pointers refer to string literals and
// are never freed.
struct MimeFilter {
  const char* key;
  const char* filter;
};

// Each key once; "text/javascript" is the module type.
const MimeFilter kMimeFilters[] = {
    {"audio/aac", "AAC audio|*.aac"},
    {".aac", "AAC audio|*.aac"},
    {"application/x-abiword", "AbiWord document|*.abw"},
    {".abw", "AbiWord document|*.abw"},
    {"application/x-freearc", "Archive document|*.arc"},
    {".arc", "Archive document|*.arc"},
    {"video/x-msvideo", "AVI|*.avi"},
    {".avi", "AVI|*.avi"},
    {"application/vnd.amazon.ebook", "Amazon Kindle eBook format|*.azw"},
    {".azw", "Amazon Kindle eBook format|*.azw"},
    {"application/octet-stream", "Any kind of binary data|*.bin"},
    {".bin", "Any kind of binary data|*.bin"},
    {"image/bmp", "Windows OS/2 Bitmap Graphics|*.bmp"},
    {".bmp", "Windows OS/2 Bitmap Graphics|*.bmp"},
    {"application/x-bzip", "BZip archive|*.bz"},
    {".bz", "BZip archive|*.bz"},
    {"application/x-bzip2", "BZip2 archive|*.bz2"},
    {".bz2", "BZip2 archive|*.bz2"},
    {"application/x-csh", "C-Shell script|*.csh"},
    {".csh", "C-Shell script|*.csh"},
    {"text/css", "CSS|*.css"},
    {".css", "CSS|*.css"},
    {"text/csv", "CSV|*.csv"},
    {".csv", "CSV|*.csv"},
    {"application/msword", "Microsoft Word|*.doc"},
    {".doc", "Microsoft Word|*.doc"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     "Microsoft Word(OpenXML)|*.docx"},
    {".docx", "Microsoft Word(OpenXML)|*.docx"},
    {"application/vnd.ms-fontobject", "MS Embedded OpenType fonts|*.eot"},
    {".eot", "MS Embedded OpenType fonts|*.eot"},
    {"application/epub+zip", "EPUB|*.epub"},
    {".epub", "EPUB|*.epub"},
    {"image/gif", "GIF|*.gif"},
    {".gif", "GIF|*.gif"},
    {"text/html", "HTML|*.htm;*.html"},
    {".htm", "HTML|*.htm"},
    {".html", "HTML|*.html"},
    {"image/vnd.microsoft.icon", "Icon format|*.ico"},
    {".ico", "Icon format|*.ico"},
    {"text/calendar", "iCalendar format|*.ics"},
    {".ics", "iCalendar format|*.ics"},
    {"application/java-archive", "JAR|*.jar"},
    {".jar", "JAR|*.jar"},
    {"image/jpeg", "JPEG images|*.jpeg;*.jpg"},
    {".jpeg", "JPEG images|*.jpeg"},
    {".jpg", "JPEG images|*.jpg"},
    {"text/javascript", "JavaScript module|*.mjs"},
    {".mjs", "JavaScript module|*.mjs"},
    {".js", "JavaScript|*.js"},
    {"application/json", "JSON format|*.json"},
    {".json", "JSON format|*.json"},
    {"application/ld+json", "JSON-LD format|*.jsonld"},
    {".jsonld", "JSON-LD format|*.jsonld"},
    {"audio/midi", "MIDI|*.mid;*.midi"},
    {"audio/x-midi", "MIDI|*.mid;*.midi"},
    {"audio/mpeg", "MP3 audio|*.mp3"},
    {".mp3", "MP3 audio|*.mp3"},
    {"video/mpeg", "MPEG Video|*.mpeg"},
    {".mpeg", "MPEG Video|*.mpeg"},
    {"application/vnd.apple.installer+xml", "Apple Installer Package|*.mpkg"},
    {".mpkg", "Apple Installer Package|*.mpkg"},
    {"application/vnd.oasis.opendocument.presentation", "OpenDocument presentation document|*.odp"},
    {".odp", "OpenDocument presentation document|*.odp"},
    {"application/vnd.oasis.opendocument.spreadsheet", "OpenDocument spreadsheet document|*.ods"},
    {".ods", "OpenDocument spreadsheet document|*.ods"},
    {"application/vnd.oasis.opendocument.text", "OpenDocument text document|*.odt"},
    {".odt", "OpenDocument text document|*.odt"},
    {"audio/ogg", "OGG audio|*.oga"},
    {".oga", "OGG audio|*.oga"},
    {"video/ogg", "OGG video|*.ogv"},
    {".ogv", "OGG video|*.ogv"},
    {"application/ogg", "OGG|*.ogx"},
    {".ogx", "OGG|*.ogx"},
    {"font/otf", "OpenType font|*.otf"},
    {".otf", "OpenType font|*.otf"},
    {"image/png", "Portable Network Graphics|*.png"},
    {".png", "Portable Network Graphics|*.png"},
    {"application/pdf", "PDF|*.pdf"},
    {".pdf", "PDF|*.pdf"},
    {"application/vnd.ms-powerpoint", "Microsoft PowerPoint|*.ppt"},
    {".ppt", "Microsoft PowerPoint|*.ppt"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation",
     "Microsoft PowerPoint(OpenXML)|*.pptx"},
    {".pptx", "Microsoft PowerPoint(OpenXML)|*.pptx"},
    {"application/x-rar-compressed", "RAR archive|*.rar"},
    {".rar", "RAR archive|*.rar"},
    {"application/rtf", "RTF|*.rtf"},
    {".rtf", "RTF|*.rtf"},
    {"application/x-sh", "Bourne shell script|*.sh"},
    {".sh", "Bourne shell script|*.sh"},
    {"image/svg+xml", "SVG|*.svg"},
    {".svg", "SVG|*.svg"},
    {"application/x-shockwave-flash", "Adobe Flash document|*.swf"},
    {".swf", "Adobe Flash document|*.swf"},
    {"application/x-tar", "TAR|*.tar"},
    {".tar", "TAR|*.tar"},
    {"image/tiff", "TIFF|*.tif;*.tiff"},
    {".tif", "TIFF|*.tif"},
    {".tiff", "TIFF|*.tiff"},
    {"font/ttf", "TrueType Font|*.ttf"},
    {".ttf", "TrueType Font|*.ttf"},
    {"text/plain", "Plain text|*.txt"},
    {".txt", "Plain text|*.txt"},
    {"application/vnd.visio", "Microsoft Visio|*.vsd"},
    {".vsd", "Microsoft Visio|*.vsd"},
    {"audio/wav", "Waveform Audio Format|*.wav"},
    {".wav", "Waveform Audio Format|*.wav"},
    {"audio/webm", "WEBM audio|*.weba"},
    {".weba", "WEBM audio|*.weba"},
    {"video/webm", "WEBM video|*.webm"},
    {".webm", "WEBM video|*.webm"},
    {"image/webp", "WEBP image|*.webp"},
    {".webp", "WEBP image|*.webp"},
    {"font/woff", "WOFF|*.woff"},
    {".woff", "WOFF|*.woff"},
    {"font/woff2", "WOFF2|*.woff2"},
    {".woff2", "WOFF2|*.woff2"},
    {"application/xhtml+xml", "XHTML|*.xhtml"},
    {".xhtml", "XHTML|*.xhtml"},
    {"application/vnd.ms-excel", "Microsoft Excel|*.xls"},
    {".xls", "Microsoft Excel|*.xls"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     "Microsoft Excel(OpenXML)|*.xlsx"},
    {".xlsx", "Microsoft Excel(OpenXML)|*.xlsx"},
    {"application/xml", "XML|*.xml"},
    {"text/xml", "XML|*.xml"},
    {".xml", "XML|*.xml"},
    {"application/vnd.mozilla.xul+xml", "XUL|*.xul"},
    {".xul", "XUL|*.xul"},
    {"application/zip", "ZIP archive|*.zip"},
    {".zip", "ZIP archive|*.zip"},
    {"audio/video", "3GPP audio container|*.3gp"},
    {"video/3gpp", "3GPP video container|*.3gp"},
    {".3gp", "3GPP audio/video container|*.3gp"},
    {"audio/3gpp2", "3GPP audio container|*.3g2"},
    {"video/3gpp2", "3GPP video container|*.3g2"},
    {".3g2", "3GPP audio/video container|*.3g2"},
    {"application/x-7z-compressed", "7-zip archive|*.7z"},
    {".7z", "7-zip archive|*.7z"},
};

// The returned reference stays valid until the program's static objects are destroyed, so callers
// need no copy. The language guarantees that the static is initialised only once, even when
// several threads arrive together.
const QHash<QString, QString>& MimeTable() {
  // Built once, on first use; read-only afterwards, so any thread may ask.
  static const QHash<QString, QString> table = [] {
    // insert() replaces the value of a key already present, so a key listed twice in the array
    // would silently keep only its last row.
    QHash<QString, QString> t;
    for (const MimeFilter& m : kMimeFilters)
      t.insert(QString::fromUtf8(m.key), QString::fromUtf8(m.filter));
    return t;
  }();
  return table;
}

}  // namespace

// The match is exact and case-sensitive, and an unknown key gives a null string. ".png" finds
// "Portable Network Graphics|*.png", but "png", ".PNG" or a MIME type followed by parameters finds
// nothing. A caller with a bare suffix, such as one from GetSuffix, must put the dot in front and
// settle the case first.
QString RF_MIME2FileFilter(const QString& key) { return MimeTable().value(key); }

// Searches from the end, so only the part after the last dot counts, and the dot itself is left
// out. In "/a/b.tar.gz", 11 characters long, the last dot is at 8 and 11 - 8 - 1 = 2 characters
// remain: "gz". The case is kept as written. A path without any dot, or one that ends in a dot,
// gives an empty string.
vx_wstring CRF_FileInfo::GetSuffix() const {
  int len = m_Path.GetLength();
  const wchar_t* p = m_Path.c_str();
  for (int i = len - 1; i >= 0; --i) {
    if (p[i] == L'.') return vx_wstring(p + i + 1, len - i - 1);
  }
  return vx_wstring();
}

// Takes what follows the last '/', suffix included: in "/docs/a.pdf", 11 characters long, the
// slash is at 5 and 11 - 5 - 1 = 5 characters remain, "a.pdf". A backslash is not treated as a
// separator. A path that ends in a slash gives an empty name.
vx_wstring CRF_FileInfo::GetFileName() const {
  int len = m_Path.GetLength();
  const wchar_t* p = m_Path.c_str();
  for (int i = len - 1; i >= 0; --i) {
    if (p[i] == L'/') return vx_wstring(p + i + 1, len - i - 1);
  }
  return vx_wstring();
}

// Opens the file and measures it by seeking to its end, so it needs read permission and not just a
// visible entry. An empty path, a failed open and a failed seek all give 0, which a caller cannot
// tell apart from a file that is really empty.
long CRF_FileInfo::GetFileSize() const {
  if (m_Path.IsEmpty()) return 0;
  vx_string path = vx_string::FromUnicode(m_Path);
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return 0;
  long size = 0;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  fclose(file);
  // ftell reports failure as -1, which must not reach callers as a size. The file has been closed
  // by now whichever way the seek went.
  return size < 0 ? 0 : size;
}

void CRF_FileInfo::GetTimeInfo(long& changed, long& modified) const {
  // Both outputs are cleared before anything can fail, so an empty path or a failed stat leaves
  // zeros and not the caller's old values.
  changed = 0;
  modified = 0;
  if (m_Path.IsEmpty()) return;
  vx_string path = vx_string::FromUnicode(m_Path);
  struct stat st;
  // stat follows symbolic links, so the times belong to the target of a link and not to the link
  // itself.
  if (stat(path.c_str(), &st) != 0) return;
  // On POSIX systems st_ctime is the time of the last status change, such as new permissions or a
  // rename, and not the creation time. Both values are whole seconds since the start of 1970.
  changed = static_cast<long>(st.st_ctime);
  modified = static_cast<long>(st.st_mtime);
}
