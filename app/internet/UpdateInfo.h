// The update information file that the update server describes the versions after ours
// with, and when the program checks for it at start.
#pragma once

#include "core/files/IniFile.h"

#include <QByteArray>
#include <QDate>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The program's own version, which the file's version sections are compared with.
QString CurrentProgramVersion();

// The largest update information file taken: a real one is a few kilobytes.
inline constexpr qint64 kUpdateFileLimit = 1024 * 1024;
// The address of the update information in language `languageCode` ("0000": English).
QString UpdateInfoAddress(const QString& server, const QString& languageCode);

// The downloaded file read as update information; nothing when it cannot be, with the
// reason (the title of a web page, the text's encoding error, or "Invalid Update File").
// It is never stored: the file is held in memory from its download to here.
std::optional<IniFile> CheckUpdateFile(const QByteArray& bytes, QString* reason);

// One description line of a newer version.
struct UpdateRow {
  QString version;  // at most 10 characters
  bool basic = false;
  bool advanced = false;
  bool desktop = false;
  bool device = false;
  QString description;  // at most 499 characters
};

// A description line: the tags <Basic>, <Advanced>, <Desktop> and <Device> mark the row
// wherever they stand; the rest, trimmed, is the description.
UpdateRow ParseUpdateLine(const QString& version, const QString& line);

// What the file says about the versions after `currentVersion`.
struct UpdateInfo {
  QString program;       // [CONTROL] Program
  QString downloadUrl;   // [CONTROL] DownloadURL: the update's web page
  QString downloadExe;   // [CONTROL] DownloadEXE
  QStringList newerVersions;  // sections after the current version, in file order
  bool databaseChanges = false;
  bool updateCost = false;
  std::vector<UpdateRow> rows;  // their description lines, in file order
};
UpdateInfo ReadUpdateInfo(const IniFile& file, const QString& currentVersion);

// Due at start when checks run at every start (`everyDays` 0), never ran (`lastCheck`
// 0, else YYYYMMDD), or the last one is `everyDays` calendar days ago or more.
bool UpdateCheckDue(int32_t everyDays, int32_t lastCheck, const QDate& today);
// A date as the YYYYMMDD number UpdateLastCheck holds.
int32_t UpdateCheckDate(const QDate& date);
