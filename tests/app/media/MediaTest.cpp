/*
 * Checks the helpers beneath the media items: file extensions and kinds, names of copies, file
 * stamps, the choice of tags, and metadata as XML. In the metadata tests, entries built by hand or
 * read from a picture become XML text, and ParseMetadataXml turns that text back into entries to
 * compare. Files are written to the test's home folder, and no farm database is opened.
 */
#include "media/MediaFiles.h"
#include "PictureTestUtil.h"
#include "media/PictureLibrary.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class MediaTest : public testing::Test {
 protected:
  // This runs before each test, so InitFreeImage has to bear being called again in the same
  // process.
  void SetUp() override { InitFreeImage(); }
  QString file(const QString& name) const { return TestHome() + u'/' + name; }
};

// The texts are copied into fixed arrays with no length check and no terminator. Reading them back
// as zero-terminated text relies on a new entry being zeroed and on each text being shorter than
// its array.
MetadataEntry Entry(int index, int model, const QString& key, const QString& description, const QString& value) {
  MetadataEntry entry;
  entry.index = index;
  entry.model = model;
  std::copy_n(reinterpret_cast<const char16_t*>(key.utf16()), key.size(), entry.key);
  std::copy_n(reinterpret_cast<const char16_t*>(description.utf16()), description.size(), entry.description);
  std::copy_n(reinterpret_cast<const char16_t*>(value.utf16()), value.size(), entry.value);
  return entry;
}

// The pointers lead into the caller's vector, which must outlive them and must not be resized or
// reordered while they are used.
std::vector<const MetadataEntry*> Pointers(const std::vector<MetadataEntry>& rows) {
  std::vector<const MetadataEntry*> result;
  for (const MetadataEntry& row : rows) result.push_back(&row);
  return result;
}

TEST_F(MediaTest, TakesTheExtensionOfTheFileNamePart) {
  struct Case {
    const char* path;
    bool has;
    const char* extension;
  };
  // A dot in a folder's name does not count, and the last dot of the file name decides:
  // archive.tar.gz gives "gz". A name that ends in a dot has an extension, though an empty one.
  const Case cases[] = {
      {"/farm/pics/cow.jpg", true, "jpg"},   {"/farm/notes.PDF", true, "PDF"},
      {"/farm.d/README", false, ""},          {"/farm/archive.tar.gz", true, "gz"},
      {"plain", false, ""},                   {"/farm/ending.", true, ""},
  };
  for (const Case& c : cases) {
    // Starting from a stale text shows that a path without an extension empties the result instead
    // of leaving it as it was.
    QString extension = QStringLiteral("stale");
    EXPECT_EQ(GetFileExtension(QString::fromUtf8(c.path), &extension), c.has) << c.path;
    EXPECT_EQ(extension, QString::fromUtf8(c.extension)) << c.path;
  }
}

TEST_F(MediaTest, KnowsTheKindsWithoutRegardToCase) {
  EXPECT_TRUE(IsPictureFile(QStringLiteral("JPG")));
  EXPECT_TRUE(IsPictureFile(QStringLiteral("tiff")));
  // The whole extension has to match. This text would be found inside a filter list such as
  // "*.tif;*.png", so a plain search in such a list would wrongly accept it.
  EXPECT_FALSE(IsPictureFile(QStringLiteral("tif;*.png")));
  EXPECT_FALSE(IsPictureFile(QString()));
  EXPECT_TRUE(IsVideoFile(QStringLiteral("Mp4")));
  EXPECT_FALSE(IsVideoFile(QStringLiteral("mp3")));
  EXPECT_TRUE(IsDocumentFile(QStringLiteral("PDF")));
  EXPECT_FALSE(IsDocumentFile(QStringLiteral("pdf2")));
}

TEST_F(MediaTest, NamesTheMediaCopies) {
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  const QString folder = app + QStringLiteral("Media/Home Farm/");
  struct Case {
    int key;
    const char* extension;
    QString expected;
  };
  // The key is padded with zeros to eight digits, so 42 becomes 00000042. The pictures here get
  // the ending BMP whatever their own extension, while the other kinds keep theirs.
  const Case cases[] = {
      {42, "jpg", folder + QStringLiteral("00000042.BMP")},
      {42, "JPEG", folder + QStringLiteral("00000042.BMP")},
      {7, "PDF", folder + QStringLiteral("00000007.PDF")},  // the extension keeps its case
      {12345678, "mov", folder + QStringLiteral("12345678.mov")},
      {3, "../../x", QString()},  // never outside the farm's media folder
      {3, "..", QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildMediaCopyPath(app, QStringLiteral("Home Farm"), c.key, QString::fromUtf8(c.extension)), c.expected)
        << c.extension;
  // Naming a copy makes nothing: the folder is made by the copy's writer, once it is known
  // to be the farm's.
  EXPECT_FALSE(QDir(folder).exists());
  // The farm's name is checked as the extension is: "../x" would lead out of the Media folder, so
  // no path is given.
  EXPECT_TRUE(BuildMediaCopyPath(app, QStringLiteral("../x"), 1, QStringLiteral("jpg")).isEmpty());
}

TEST_F(MediaTest, StampsFilesWithTheirLaterTime) {
  const QString path = file(QStringLiteral("cow.jpg"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("x");
  // The byte has to reach the file before its time is set; written out later, at the close, it
  // would give the file a new modification time.
  out.flush();
  // A modification time in the future is later than the times the file got when it was made, so it
  // is the one the stamp must show. It is given in UTC, and the stamp is expected to hold the same
  // hour.
  ASSERT_TRUE(out.setFileTime(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), QTimeZone::utc()),
                              QFileDevice::FileModificationTime));
  out.close();
  QString stamp, date;
  ASSERT_TRUE(GetFileTimestamps(path, &stamp, &date));
  EXPECT_EQ(stamp, QStringLiteral("20300102030405"));
  EXPECT_EQ(date, QStringLiteral("a20300102"));

  // Both results still hold the values of the file above. For a missing file the stamp must become
  // fourteen zeros and the date empty, not stay as they were.
  EXPECT_FALSE(GetFileTimestamps(file(QStringLiteral("none")), &stamp, &date));
  EXPECT_EQ(stamp, QStringLiteral("00000000000000"));
  EXPECT_TRUE(date.isEmpty());
}

TEST_F(MediaTest, KeepsOnlyTheWantedTags) {
  struct Case {
    int model;
    const char* key;
    const char* value;
    bool kept;
  };
  // Model, key and value all count: model 4 keeps ShutterCount but not LensType, and model 2 keeps
  // ExposureTime but not CFAPattern. A tag with an empty key or value is dropped, as are those
  // whose value only says "unknown" or "UNDEFINED".
  const Case cases[] = {
      {4, "ShutterCount", "1200", true}, {4, "LensType", "12", false},  {2, "CFAPattern", "x", false},
      {2, "ExposureTime", "1/60", true}, {1, "Make", "unknown", false}, {1, "Model", "UNDEFINED", false},
      {0, "Comment", "", false},         {0, "", "x", false},           {3, "GPSLatitude", "52", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeepPictureTag(c.model, QString::fromUtf8(c.key), QString::fromUtf8(c.value)), c.kept) << c.key;
}

TEST_F(MediaTest, MetadataSurvivesTheXmlRoundTrip) {
  // The rows stand in the order of their models, which is the order of the elements in the XML, so
  // they can be compared by position afterwards. The last value holds a literal "&amp;": it must
  // be escaped once and decoded once, or it would come back as a bare "&".
  const std::vector<MetadataEntry> rows = {
      Entry(0, 0, QStringLiteral("Title"), QString(), QStringLiteral("Daisy </value> & \"Bell\" <b>")),
      Entry(1, 0, QStringLiteral("Kéy \"q\""), QStringLiteral("Beschreibung & ü"), QStringLiteral("Ферма 農場")),
      Entry(2, 2, QStringLiteral("DateTimeOriginal"), QStringLiteral("Original date"),
            QStringLiteral("2012:05:17 08:30:00")),
      Entry(3, 4, QStringLiteral("ShutterCount"), QString(), QStringLiteral("&amp; stays literal")),
  };
  const QString xml = MetadataEntriesToXml(Pointers(rows), 65536);
  EXPECT_FALSE(xml.contains(QStringLiteral("\n")));
  EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><metadata><fimd_comments>")));
  EXPECT_TRUE(xml.endsWith(QStringLiteral("</fimd_exif_makernote></metadata>")));

  QString date;
  const std::vector<MetadataEntry> back = ParseMetadataXml(xml, &date);
  ASSERT_EQ(back.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(back[i].model, rows[i].model);
    // Column 0 is the description, or the key where there is none, and column 1 the value. A key
    // hidden behind a description would go unchecked here, so the keys are compared separately
    // below.
    for (int column : {0, 1}) EXPECT_EQ(MetadataEntryText(back[i], column), MetadataEntryText(rows[i], column));
    EXPECT_EQ(QString::fromUtf16(back[i].key), QString::fromUtf16(rows[i].key));
  }
  // The date comes from the DateTimeOriginal tag: 2012:05:17 becomes a20120517, the time of day
  // left out.
  EXPECT_EQ(date, QStringLiteral("a20120517"));
}

TEST_F(MediaTest, ReadsOlderUnescapedXmlTolerantly) {
  // Bare ampersands must be kept as text, while the character references &#233; and &#x41; are
  // decoded to é and A. Tags lacking a description, a value or even a key still count as rows,
  // which makes four with the date's tag.
  const QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><metadata><fimd_comments>"
      "<tag key=\"Owner\"><desc>Farm & Sons</desc><value>Smith & Sons &#233;&#x41;</value></tag>"
      "<tag key=\" Spaced \"><value>no desc</value></tag><tag><desc>d</desc></tag>"
      "</fimd_comments><fimd_exif_exif><tag key=\"DateTimeOriginal\"><desc></desc>"
      "<value>0000:00:00 00:00:00</value></tag></fimd_exif_exif></metadata>");
  QString date = QStringLiteral("stale");
  const std::vector<MetadataEntry> rows = ParseMetadataXml(xml, &date);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(MetadataEntryText(rows[0], 0), QStringLiteral("Farm & Sons"));
  EXPECT_EQ(MetadataEntryText(rows[0], 1), QStringLiteral("Smith & Sons éA"));
  EXPECT_EQ(MetadataEntryText(rows[1], 0), QStringLiteral("Spaced"));  // key shown when no description
  EXPECT_EQ(MetadataEntryText(rows[2], 1), QString());
  EXPECT_TRUE(date.isEmpty());  // a date of zeros fills nothing
  // Text cut off in the middle of a tag gives no rows at all.
  EXPECT_TRUE(ParseMetadataXml(QStringLiteral("<metadata><fimd_comments><tag key=")).empty());
}

TEST_F(MediaTest, LeavesOutWholeTagsThatDoNotFit) {
  std::vector<MetadataEntry> rows;
  // The entries alternate between models 0 and 2, and each value is 100 characters long, so a
  // value that was cut can be told by its length.
  for (int i = 0; i < 10; ++i) rows.push_back(Entry(i, i % 2 ? 2 : 0, QStringLiteral("K%1").arg(i), QString(),
                                                    QString(100, u'v')));
  // The sort must come before the pointers are taken, since it moves the entries within the
  // vector.
  std::stable_sort(rows.begin(), rows.end(), MetadataEntryBefore);
  // The ten values alone take 1000 characters, so a limit of 700 forces some tags out. Even then
  // the closing elements must fit, or the text could not be parsed back.
  const QString xml = MetadataEntriesToXml(Pointers(rows), 700);
  EXPECT_LT(xml.size(), 700);
  EXPECT_TRUE(xml.endsWith(QStringLiteral("</metadata>")));
  const std::vector<MetadataEntry> back = ParseMetadataXml(xml);
  ASSERT_GE(back.size(), 3u);
  ASSERT_LT(back.size(), rows.size());
  for (const MetadataEntry& row : back) EXPECT_EQ(QString::fromUtf16(row.value).size(), 100);
}

TEST_F(MediaTest, ReadsTheMetadataOfPictureFiles) {
  // A PNG text chunk lands in the comments model; its value holds XML's special characters.
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setText(QStringLiteral("Title"), QStringLiteral("Daisy </value> & <b>"));
  ASSERT_TRUE(image.save(file(QStringLiteral("daisy.png"))));
  const QString pngXml = ReadPictureMetadataXml(file(QStringLiteral("daisy.png")));
  // A null text stands for a picture that could not be read, as for the missing file at the end of
  // this test.
  ASSERT_FALSE(pngXml.isNull());
  std::vector<MetadataEntry> rows = ParseMetadataXml(pngXml);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(QString::fromUtf16(rows[0].key), QStringLiteral("Title"));
  EXPECT_EQ(MetadataEntryText(rows[0], 1), QStringLiteral("Daisy </value> & <b>"));

  // EXIF DateTimeOriginal gives the date.
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(image.save(&buffer, "JPEG"));
  QFile out(file(QStringLiteral("exif.jpg")));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(JpegWithExifDate(jpeg, "2012:05:17 08:30:00"));
  out.close();
  const QString jpegXml = ReadPictureMetadataXml(file(QStringLiteral("exif.jpg")));
  // The table of models ends at the id -1. The element of each model is expected in the XML, even
  // where this small picture has no tags for it.
  for (const MetadataModel* model = kMetadataModels; model->id != -1; ++model)
    EXPECT_TRUE(jpegXml.contains(u'<' + QString::fromUtf16(model->element) + u'>')) << jpegXml.toStdString();
  QString date;
  rows = ParseMetadataXml(jpegXml, &date);
  EXPECT_EQ(date, QStringLiteral("a20120517")) << jpegXml.toStdString();

  EXPECT_TRUE(ReadPictureMetadataXml(file(QStringLiteral("none.jpg"))).isNull());
}

}  // namespace
