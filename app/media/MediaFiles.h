// Media attached to records: the kinds of file, the names of the program's copies in
// the farm's media folder, the time stamps that tell a changed original, and picture
// metadata kept as XML. No widgets here: the multimedia dialogs build on this.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct PictureTag;

// The file-open patterns of the three kinds; a kind is known by "*." + extension + ";".
extern const char16_t kPicturePatterns[];
extern const char16_t kVideoPatterns[];
extern const char16_t kDocumentPatterns[];

// The text after the last "." of the file-name part of `path`; false (and an empty
// text) when the name has no dot.
bool GetFileExtension(const QString& path, QString* extension);
// The kind of a file by its extension, without regard to case.
bool IsPictureFile(const QString& extension);
bool IsVideoFile(const QString& extension);
bool IsDocumentFile(const QString& extension);

// The program's copy of media item `key` whose original has `extension`:
// <applicationPath>Media/<farm>/%08d.BMP for pictures (they are kept as BMP copies),
// else %08d.<extension> with the extension as given. Creates the two folders when
// missing. Empty when the extension or the farm name could lead out of the folder.
QString BuildMediaCopyPath(const QString& applicationPath, const QString& farmName, int32_t key,
                           const QString& extension);

// The later of a file's creation and last-write time (as the file system keeps them,
// UTC), as "YYYYMMDDhhmmss" and as an exact stored date "aYYYYMMDD". Returns false,
// with the stamp "00000000000000" and an empty date, when the file cannot be read.
bool GetFileTimestamps(const QString& path, QString* stamp, QString* storedDate);

// ---- Picture metadata ----

// The metadata models kept, in the order they are written (ended by id -1).
struct MetadataModel {
  int id;
  const char16_t* element;
};
extern const MetadataModel kMetadataModels[];

// One row of a metadata list.
constexpr int kMetadataKeyCapacity = 256;
constexpr int kMetadataDescriptionCapacity = 256;
constexpr int kMetadataValueCapacity = 1025;
struct MetadataEntry {
  int32_t index = 0;
  int32_t model = 0;
  char16_t key[kMetadataKeyCapacity] = {};
  char16_t description[kMetadataDescriptionCapacity] = {};
  char16_t value[kMetadataValueCapacity] = {};
};
// The list's cells: column 0 the description, or the key when it is empty; 1 the value.
QString MetadataEntryText(const MetadataEntry& entry, int column);
// The order of rows without a chosen sort column: by model, then as read.
bool MetadataEntryBefore(const MetadataEntry& a, const MetadataEntry& b);

// Whether a tag read from a picture is kept: key and value present; of the maker note
// only "ShutterCount"; of EXIF all but "CFAPattern"; never "Unknown" or "Undefined".
bool KeepPictureTag(int model, const QString& key, const QString& value);

// The metadata XML of rows in list order (a model element opens where the model
// changes). Texts are escaped. The result fits `capacity` characters including a
// terminator: tags that do not fit are left out whole, so the XML stays well-formed.
QString MetadataEntriesToXml(const std::vector<const MetadataEntry*>& rows, int capacity);

// The rows of a stored metadata XML, ordered by MetadataEntryBefore. Tolerant: escaped
// and unescaped texts both read back, missing parts stay empty. A "DateTimeOriginal"
// value "YYYY:MM:DD hh:mm:ss" with a full date gives *storedDate "aYYYYMMDD" (when given).
std::vector<MetadataEntry> ParseMetadataXml(const QString& xml, QString* storedDate = nullptr);

// The metadata XML of a picture file (every kept model, the kept tags); a null text
// when the picture cannot be loaded.
QString ReadPictureMetadataXml(const QString& path);
// The metadata XML of the tags read from a picture (ReadPictureTags): every kept model,
// the kept tags. For a caller that has just checked the picture itself.
QString PictureMetadataXml(const std::vector<PictureTag>& tags);

// XML text escaping as the metadata uses it.
QString EscapeXmlText(const QString& text);
QString UnescapeXmlText(const QString& text);
