/*
 * Sorts files into kinds by extension, names the program's copies, reads time stamps, and turns
 * picture metadata into XML and back. ReadPictureMetadataXml checks a picture, reads its tags and
 * has PictureMetadataXml write those that KeepPictureTag lets through. ParseMetadataXml makes rows
 * of stored XML, and MetadataEntriesToXml writes such rows back within a size limit. Both writers
 * build their tags with TagXml, and both directions match ids to element names through
 * kMetadataModels. Nothing here keeps state between calls.
 */
#include "media/MediaFiles.h"

#include "TWACMisc.h"
#include "core/texts/TextBuffer.h"
#include "media/PictureLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

const char16_t kPicturePatterns[] = u"*.jpg;*.jpeg;*.jpe;*.bmp;*.png;*.gif;*.tif;*.tiff;";
const char16_t kVideoPatterns[] =
    u"*.3g2;*.3gp;*.asf;*.asx;*.avi;*.flv;*.m4v;*.mov;*.mp4;*.mpg;*.rm;*.srt;*.swf;*.vob;*.wmv;";
const char16_t kDocumentPatterns[] = u"*.doc;*.docx;*.txt;*.pdf;*.rtf;*.odt;*.csv;*.xml;*.xls;";

// An element renamed here is no longer found in XML stored under its old name. The loops stop at
// id -1, so that entry must stay last.
const MetadataModel kMetadataModels[] = {
    {0, u"fimd_comments"}, {1, u"fimd_exif_main"}, {2, u"fimd_exif_exif"},
    {3, u"fimd_exif_gps"}, {4, u"fimd_exif_makernote"}, {-1, nullptr},
};

namespace {

bool ListsExtension(const char16_t* patterns, const QString& extension) {
  if (extension.isEmpty()) return false;
  // Whole entries only: an "extension" holding ';' or '*' matches nothing.
  const QStringList entries = QString::fromUtf16(patterns).split(u';', Qt::SkipEmptyParts);
  return entries.contains(QStringLiteral("*.") + extension.toLower());
}

// A '/' or a dot name could lead to another folder, and a NUL would cut the path short in C string
// calls. An empty part passes, so BuildMediaCopyPath tests the farm name for that itself.
bool IsSafeNamePart(const QString& part) {
  return !part.contains(u'/') && !part.contains(QChar(0)) && part != QStringLiteral(".") && part != QStringLiteral("..");
}

QString Element(const QString& name, const QString& content) {
  return u'<' + name + u'>' + content + QStringLiteral("</") + name + u'>';
}

// Escaping turns a quote inside the key into &quot;, so the next plain quote is the end of the
// attribute, as KeyOfAttributes expects.
QString TagXml(const QString& key, const QString& description, const QString& value) {
  return QStringLiteral("<tag key=\"") + EscapeXmlText(key) + QStringLiteral("\">") + Element(QStringLiteral("desc"), EscapeXmlText(description)) +
         Element(QStringLiteral("value"), EscapeXmlText(value)) + QStringLiteral("</tag>");
}

const QString kXmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><metadata>");
const QString kXmlTail = QStringLiteral("</metadata>");

QString ModelElement(int model) {
  for (const MetadataModel* m = kMetadataModels; m->id != -1; ++m)
    if (m->id == model) return QString::fromUtf16(m->element);
  return {};
}

// The content of the next element `name` of `text` from `*from`; advances *from past it.
bool NextElement(const char16_t*& from, const char16_t* name, QString* content, QString* attributes = nullptr) {
  char16_t* buffer = nullptr;
  int capacity = 0;
  char16_t attributeText[1100] = {};
  const char16_t* next = fnXMLExtractByKeyword(from, name, &buffer, &capacity, attributeText,
                                               int(std::size(attributeText)));
  if (next) {
    *content = buffer ? QString::fromUtf16(buffer) : QString();
    if (attributes) *attributes = QString::fromUtf16(attributeText);
    from = next;
  }
  // The extractor's buffer is freed whether or not an element was found; *content holds its own
  // copy by now.
  fnTWACMisc_Free(buffer);
  return next != nullptr;
}

// Expects key=" at the very start, so the caller trims first. In key="Make" the name starts at 5
// and the closing quote is at 9, so mid(5, 4) gives Make. Without a closing quote the rest is
// taken.
QString KeyOfAttributes(const QString& attributes) {
  if (!attributes.startsWith(QStringLiteral("key=\""))) return {};
  const qsizetype start = 5;
  qsizetype end = attributes.indexOf(u'"', start);
  if (end < 0) end = attributes.size();
  // Unescaped before it is cut, so no entity is split; 255 leaves the terminator its place in
  // MetadataEntry::key.
  return LeftWhole(UnescapeXmlText(attributes.mid(start, end - start)).trimmed(), kMetadataKeyCapacity - 1);
}

// "YYYY:MM:DD hh:mm:ss" to "aYYYYMMDD"; empty unless year, month and day are all set.
QString StoredDateOfExif(const QString& value) {
  // "2023:05:07 10:11:12" has 19 characters; positions 0, 5 and 8 give 2023, 05 and 07, so the
  // result is a20230507. Separators and time are not looked at.
  if (value.size() != 19) return {};
  bool okYear = false, okMonth = false, okDay = false;
  const int year = value.mid(0, 4).toInt(&okYear);
  const int month = value.mid(5, 2).toInt(&okMonth);
  const int day = value.mid(8, 2).toInt(&okDay);
  if (!okYear || !okMonth || !okDay || year <= 0 || month <= 0 || day <= 0) return {};
  return QStringLiteral("a%1%2%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

}  // namespace

bool GetFileExtension(const QString& path, QString* extension) {
  // Without the folders first cut off, "/a.b/photo" would seem to have an extension. "photo."
  // returns true with an empty one.
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  extension->clear();
  if (dot < 0) return false;
  *extension = name.mid(dot + 1);
  return true;
}

bool IsPictureFile(const QString& extension) { return ListsExtension(kPicturePatterns, extension); }
bool IsVideoFile(const QString& extension) { return ListsExtension(kVideoPatterns, extension); }
bool IsDocumentFile(const QString& extension) { return ListsExtension(kDocumentPatterns, extension); }

QString BuildMediaCopyPath(const QString& applicationPath, const QString& farmName, int32_t key,
                           const QString& extension) {
  if (farmName.isEmpty() || !IsSafeNamePart(farmName) || !IsSafeNamePart(extension)) return {};
  QString folder = applicationPath;
  if (!folder.endsWith(u'/')) folder += u'/';
  folder += QStringLiteral("Media/") + farmName;
  // Padded to eight digits: for farm Hill, key 42 gives Media/Hill/00000042.BMP with "jpg" and
  // Media/Hill/00000042.pdf with "pdf".
  const QString number = QStringLiteral("%1").arg(key, 8, 10, QLatin1Char('0'));
  if (IsPictureFile(extension)) return folder + u'/' + number + QStringLiteral(".BMP");
  return folder + u'/' + number + u'.' + extension;
}

bool GetFileTimestamps(const QString& path, QString* stamp, QString* storedDate) {
  *stamp = QStringLiteral("00000000000000");
  storedDate->clear();
  const QFileInfo info(path);
  if (!info.exists() || !info.isReadable()) return false;
  QDateTime when = info.fileTime(QFileDevice::FileModificationTime).toUTC();
  // A copied file can keep an old modification time and still be newly created, so the later time
  // counts. Where the file system keeps no birth time, this one is invalid and the modification
  // time stands.
  const QDateTime born = info.fileTime(QFileDevice::FileBirthTime).toUTC();
  if (born.isValid() && born > when) when = born;
  if (!when.isValid()) return false;
  *stamp = when.toString(QStringLiteral("yyyyMMddHHmmss"));
  *storedDate = u'a' + when.toString(QStringLiteral("yyyyMMdd"));
  return true;
}

// ---- Metadata ----

QString MetadataEntryText(const MetadataEntry& entry, int column) {
  if (column == 0) return QString::fromUtf16(entry.description[0] ? entry.description : entry.key);
  if (column == 1) return QString::fromUtf16(entry.value);
  return {};
}

bool MetadataEntryBefore(const MetadataEntry& a, const MetadataEntry& b) {
  if (a.model != b.model) return a.model < b.model;
  return a.index < b.index;
}

// Keys are compared with case, values without it, so "UNKNOWN" is dropped too. The model numbers
// are ids of kMetadataModels.
bool KeepPictureTag(int model, const QString& key, const QString& value) {
  if (key.isEmpty() || value.isEmpty()) return false;
  if (model == 4 && key != QStringLiteral("ShutterCount")) return false;
  if (model == 2 && key == QStringLiteral("CFAPattern")) return false;
  return value.compare(QStringLiteral("Unknown"), Qt::CaseInsensitive) != 0 && value.compare(QStringLiteral("Undefined"), Qt::CaseInsensitive) != 0;
}

QString EscapeXmlText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QStringLiteral("&amp;"); break;
      case u'<': out += QStringLiteral("&lt;"); break;
      case u'>': out += QStringLiteral("&gt;"); break;
      case u'"': out += QStringLiteral("&quot;"); break;
      default: out += c;
    }
  }
  return out;
}

// Goes through the text once and never looks again at what it has written, so "&amp;lt;" becomes
// "&lt;" and not "<". That makes it the exact reverse of EscapeXmlText.
QString UnescapeXmlText(const QString& text) {
  static const struct {
    const char16_t* entity;
    char16_t character;
  } kEntities[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != u'&') {
      out += text[i++];
      continue;
    }
    bool replaced = false;
    for (const auto& e : kEntities) {
      const QString entity = QString::fromUtf16(e.entity);
      if (QStringView(text).mid(i).startsWith(entity)) {
        out += QChar(e.character);
        i += entity.size();
        replaced = true;
        break;
      }
    }
    // A numeric reference: "&#65;" has its semicolon 4 places on and its digits at mid(2, 2),
    // "&#x41;" has it 5 on and digits at mid(3, 2); both give A.
    if (!replaced && i + 2 < text.size() && text[i + 1] == u'#') {
      const qsizetype semicolon = text.indexOf(u';', i + 2);
      if (semicolon > 0 && semicolon - i <= 10) {
        const bool hex = text[i + 2] == u'x' || text[i + 2] == u'X';
        bool ok = false;
        const uint code = text.mid(i + (hex ? 3 : 2), semicolon - i - (hex ? 3 : 2)).toUInt(&ok, hex ? 16 : 10);
        // Zero and the surrogates are no characters to put into a text; such a reference stays as
        // written.
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
          const char32_t c = code;
          out += QString::fromUcs4(&c, 1);
          i = semicolon + 1;
          replaced = true;
        }
      }
    }
    // Anything else is taken as it stands, as older unescaped texts hold it.
    if (!replaced) out += text[i++];
  }
  return out;
}

QString MetadataEntriesToXml(const std::vector<const MetadataEntry*>& rows, int capacity) {
  const qsizetype limit = capacity - 1;
  QString xml = kXmlHead;
  QString openModel;
  for (const MetadataEntry* row : rows) {
    const QString model = ModelElement(row->model);
    if (model.isEmpty()) continue;
    QString piece;
    if (model != openModel) {
      if (!openModel.isEmpty()) piece += QStringLiteral("</") + openModel + u'>';
      piece += u'<' + model + u'>';
    }
    piece += TagXml(QString::fromUtf16(row->key), QString::fromUtf16(row->description),
                    QString::fromUtf16(row->value));
    const QString closing = QStringLiteral("</") + model + u'>' + kXmlTail;
    // The closing tags are counted before a piece is added, so writing them at the end cannot pass
    // the limit. A skipped row leaves openModel alone, and a shorter row after it may still fit.
    if (xml.size() + piece.size() + closing.size() > limit) continue;
    xml += piece;
    openModel = model;
  }
  if (!openModel.isEmpty()) xml += QStringLiteral("</") + openModel + u'>';
  xml += kXmlTail;
  return xml;
}

std::vector<MetadataEntry> ParseMetadataXml(const QString& xml, QString* storedDate) {
  std::vector<MetadataEntry> rows;
  if (storedDate) storedDate->clear();
  // The extractor walks plain pointers, so each level keeps a null-terminated copy alive for as
  // long as its pointer is in use.
  const std::u16string text(reinterpret_cast<const char16_t*>(xml.utf16()), size_t(xml.size()));
  int index = 0;
  for (const MetadataModel* model = kMetadataModels; model->id != -1; ++model) {
    const char16_t* from = text.c_str();
    QString modelContent;
    if (!NextElement(from, model->element, &modelContent)) continue;
    const std::u16string inner(reinterpret_cast<const char16_t*>(modelContent.utf16()), size_t(modelContent.size()));
    const char16_t* tagFrom = inner.c_str();
    QString tagContent, attributes;
    while (NextElement(tagFrom, u"tag", &tagContent, &attributes)) {
      const std::u16string tagText(reinterpret_cast<const char16_t*>(tagContent.utf16()), size_t(tagContent.size()));
      QString description, value;
      const char16_t* partFrom = tagText.c_str();
      NextElement(partFrom, u"desc", &description);
      // Back to the start of the tag, so desc and value are found in either order and a missing
      // one does not hide the other.
      partFrom = tagText.c_str();
      NextElement(partFrom, u"value", &value);
      MetadataEntry& row = rows.emplace_back();
      row.index = index++;
      row.model = model->id;
      const QString key = KeyOfAttributes(attributes.trimmed());
      CopyToField(row.key, key);
      CopyToField(row.description, UnescapeXmlText(description));
      const QString plainValue = UnescapeXmlText(value);
      CopyToField(row.value, plainValue);
      // The first DateTimeOriginal with a usable date wins; an unusable one leaves *storedDate
      // empty, so a later one is tried.
      if (storedDate && storedDate->isEmpty() && key == QStringLiteral("DateTimeOriginal"))
        *storedDate = StoredDateOfExif(plainValue);
    }
  }
  std::stable_sort(rows.begin(), rows.end(), MetadataEntryBefore);
  return rows;
}

QString ReadPictureMetadataXml(const QString& path) {
  if (!CheckPictureFile(path).isEmpty()) return {};
  return PictureMetadataXml(ReadPictureTags(path));
}

QString PictureMetadataXml(const std::vector<PictureTag>& tags) {
  QString xml = kXmlHead;
  // Unlike MetadataEntriesToXml, this writes an element for each model even when it has no tags,
  // and keeps to no size limit. The tags come out in table order, however they were listed.
  for (const MetadataModel* model = kMetadataModels; model->id != -1; ++model) {
    const QString element = QString::fromUtf16(model->element);
    xml += u'<' + element + u'>';
    for (const PictureTag& tag : tags) {
      if (tag.model != model->id || !KeepPictureTag(model->id, tag.key, tag.value)) continue;
      xml += TagXml(LeftWhole(tag.key, kMetadataKeyCapacity - 1), tag.description, tag.value);
    }
    xml += QStringLiteral("</") + element + u'>';
  }
  xml += kXmlTail;
  return xml;
}
