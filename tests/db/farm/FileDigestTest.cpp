#include "db/farm/FileDigest.h"

#include <QCryptographicHash>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The digest is SHA-256 itself, whatever computes it: markers written by earlier
// programs hold Qt's, and are judged by comparing with it. Lengths around the algorithm's
// 64-byte blocks and the read's 1 MB blocks, where a digest that drops or repeats a
// tail would differ.
TEST(FileDigestTest, IsTheSha256OfTheWholeFile) {
  for (const qsizetype size : {0, 1, 55, 56, 64, 65, 4096, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, 3 << 20}) {
    SCOPED_TRACE(size);
    QByteArray bytes(size, '\0');
    uint32_t state = uint32_t(size) * 2654435761u + 1;
    for (char& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = char(state >> 24);
    }
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(bytes), size);
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(Sha256OfFile(file.handle()).toHex(),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }
}

// A descriptor that cannot be read gives no digest, never that of what was read so far.
TEST(FileDigestTest, AFileThatCannotBeReadHasNone) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  ASSERT_EQ(file.write("content"), 7);
  ASSERT_TRUE(file.flush());
  QFile writeOnly(file.fileName());
  ASSERT_TRUE(writeOnly.open(QIODevice::WriteOnly | QIODevice::Append));
  EXPECT_TRUE(Sha256OfFile(writeOnly.handle()).isEmpty());
}

}  // namespace
