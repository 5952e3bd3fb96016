/*
 * Turns a help topic into a local file URL, checks that the page exists, then passes it to the
 * installed hook or, with none set, to the desktop.
 */
#include "ui/desktop/Help.h"

#include "core/files/ApplicationFolder.h"
#include "ui/prompts/MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

HelpOpenHook& InstalledHelpOpenHook() {
  // Built on first call, and empty until set; setting an empty hook brings the desktop back.
  static HelpOpenHook hook;
  return hook;
}

}  // namespace

void SetHelpOpenHook(HelpOpenHook hook) { InstalledHelpOpenHook() = std::move(hook); }

QString HelpFolderPath() {
  return ProgramFolderPath() + QStringLiteral("help/");
}

QUrl HelpTopicUrl(const QString& topic) {
  QString page = topic;
  // The order matters: "::/html/AFMain.htm#top" loses "::", then "/", then "html/", leaving
  // "AFMain.htm#top".
  if (page.startsWith(QStringLiteral("::"))) page.remove(0, 2);
  while (page.startsWith(u'/')) page.remove(0, 1);
  if (page.startsWith(QStringLiteral("html/"), Qt::CaseInsensitive)) page.remove(0, 5);
  QString anchor;
  const qsizetype hash = page.indexOf(u'#');
  // Cut before the path check, so a slash within the anchor does not reject the topic.
  if (hash >= 0) {
    anchor = page.mid(hash + 1);
    page.truncate(hash);
  }
  // A topic is a page name, never a path out of the help folder.
  if (page.isEmpty() || page.contains(u'/') || page.contains(u'\\') || page == QStringLiteral("..")) return {};
  QUrl url = QUrl::fromLocalFile(HelpFolderPath() + page);
  if (!anchor.isEmpty()) url.setFragment(anchor);
  return url;
}

bool ShowHelpTopic(const QString& topic, QWidget* parent) {
  const QUrl url = HelpTopicUrl(topic);
  // A rejected topic gets the same message as a missing page.
  if (url.isEmpty() || !QFileInfo(url.toLocalFile()).isFile()) {
    MessageBox(parent, QStringLiteral("Help is not installed."), ProductTitle(), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (InstalledHelpOpenHook())
    InstalledHelpOpenHook()(url);
  else
    QDesktopServices::openUrl(url);
  return true;
}
