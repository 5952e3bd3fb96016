// What reading a picture file takes, judged from its headers before any reader decodes
// it: the largest canvas or frame the reader may fill, the buffers the reader allocates
// besides the picture, and the text and metadata it keeps.
//
// Qt's allocation limit caps only the picture a reader allocates. What else a reader
// allocates is driven by fields a file may set at will: a GIF's screen, which Qt fills
// whatever size its first frame claims; a TIFF's strips, whose size follows its samples
// per pixel, and the tags of its directory, which may all point at one large block; a
// progressive JPEG's coefficients; the compressed text and colour profile of a PNG and
// the comments of a JPEG, which Qt keeps as the picture's text and colour space. These
// are read here from the file itself.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

struct PictureDemand {
  // The largest canvas or frame of the picture: its screen and every frame (GIF), its
  // first page (TIFF, of which only that is read), its frame (JPEG, PNG). Invalid when
  // the headers do not say; the reader's own size holds then.
  QSize canvas;
  // What the reader allocates besides the picture: a strip or tile and its compressed
  // bytes and the data of every tag (TIFF), the coefficients of every component (a JPEG
  // of several scans), the saved background of the first frame (GIF).
  qint64 bufferBytes = 0;
  // The text, colour profile and EXIF blocks the reader keeps with the picture (PNG,
  // JPEG), and a PNG's suggested palettes, as the reader's library holds them once
  // decompressed: Qt holds some several times over, as texts of its own. What the reader
  // drops counts nothing: of a PNG, a compressed text for its size or its damage, a text
  // or palette for its CRC, its form or past those the reader caches, a palette behind
  // the picture's data, a colour profile for its damage or a later colour chunk that
  // spoils it or replaces it, an EXIF block for its form, its CRC or one before it.
  // Counting stops once it is past the limit it was given.
  qint64 textBytes = 0;
  // Why the headers describe no picture a reader shows (a TIFF pixel of more samples
  // than any picture holds, tags that name more data than the file holds); empty
  // otherwise.
  QString damage;
};

// The demand of the picture on `device`, of the kind Qt's reader names `format` ("gif",
// "png", "jpeg", "tiff"; another kind has no demand of its own). Reads from the start of
// the device, which is left at its start. Text is counted up to a little past
// `textLimit`, no further.
PictureDemand JudgePictureDemand(QIODevice* device, const QByteArray& format, qint64 textLimit);
