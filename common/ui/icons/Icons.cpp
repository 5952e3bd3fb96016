#include "ui/icons/Icons.h"

#include "ui/icons/DeferredIcon.h"

#include <QApplication>
#include <QStyle>

#include <array>

namespace {

struct BitmapIcon {
  int normal;
  int pressed;  // 0 when the picture has no pressed twin
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

// One row per picture; the pressed bitmap of a pair shows the same icon (the style
// draws the pressed state itself).
constexpr BitmapIcon kBitmapIcons[] = {
    {130, 0, "system-software-install", QStyle::SP_ComputerIcon},
    {131, 0, "network-server", QStyle::SP_DriveNetIcon},
    {145, 146, "document-open-recent", QStyle::SP_FileDialogContentsView},
    {149, 150, "document-print-preview", QStyle::SP_FileDialogContentsView},
    {153, 341, "help-contents", QStyle::SP_MessageBoxQuestion},
    {157, 0, "view-sort-ascending", QStyle::SP_ArrowUp},
    {158, 0, "view-sort-descending", QStyle::SP_ArrowDown},
    {162, 161, "list-add", QStyle::SP_FileDialogNewFolder},
    {164, 163, "list-remove", QStyle::SP_TrashIcon},
    {166, 165, "document-properties", QStyle::SP_FileDialogDetailedView},
    {180, 0, "image-missing", QStyle::SP_FileIcon},
    {283, 282, "x-office-calendar", QStyle::SP_FileDialogInfoView},
    {285, 284, "accessories-calculator", QStyle::SP_ComputerIcon},
    {328, 330, "accessories-text-editor", QStyle::SP_FileDialogContentsView},
    {329, 331, "text-x-generic", QStyle::SP_FileIcon},
    {332, 333, "view-list", QStyle::SP_FileDialogListView},
    {334, 335, "web-browser", QStyle::SP_DriveNetIcon},
    {336, 337, "mail-send", QStyle::SP_CommandLink},
    {342, 343, "system-users", QStyle::SP_DirHomeIcon},
    {346, 347, "edit-delete", QStyle::SP_DialogDiscardButton},
    {348, 349, "view-refresh", QStyle::SP_BrowserReload},
    {350, 351, "go-down", QStyle::SP_ArrowDown},
    {352, 353, "go-up", QStyle::SP_ArrowUp},
    {354, 355, "document-revert", QStyle::SP_BrowserReload},
    {356, 357, "document-save-as", QStyle::SP_DialogSaveButton},
    {358, 359, "edit-copy", QStyle::SP_FileLinkIcon},
    {360, 361, "process-stop", QStyle::SP_DialogCancelButton},
    {362, 363, "document-save", QStyle::SP_DialogSaveButton},
    {364, 365, "edit-undo", QStyle::SP_ArrowBack},
    {366, 0, "image-missing", QStyle::SP_FileIcon},
    {367, 368, "video-x-generic", QStyle::SP_MediaPlay},
    {369, 370, "x-office-document", QStyle::SP_FileIcon},
    {371, 0, "text-x-generic", QStyle::SP_FileIcon},
    {374, 375, "edit-select-all", QStyle::SP_DialogApplyButton},
    {376, 377, "edit-clear", QStyle::SP_DialogResetButton},
};

const BitmapIcon* FindBitmap(int bitmapId) {
  for (const BitmapIcon& entry : kBitmapIcons)
    if (entry.normal == bitmapId || (entry.pressed != 0 && entry.pressed == bitmapId)) return &entry;
  return nullptr;
}

// The icons read so far, one per row. Icons are made on the user-interface thread only.
std::array<QIcon, std::size(kBitmapIcons)>& ReadIcons() {
  static std::array<QIcon, std::size(kBitmapIcons)> read;
  return read;
}

// Looking a name up in the theme reads the theme's folders and the icon then decodes
// its pictures: once per row is enough.
const QIcon& ReadIcon(size_t row) {
  QIcon& icon = ReadIcons()[row];
  if (icon.isNull()) {
    const BitmapIcon& entry = kBitmapIcons[row];
    const QString name = QString::fromLatin1(entry.themeName);
    icon = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QApplication::style()->standardIcon(entry.fallback);
  }
  return icon;
}

}  // namespace

QString ThemeNameForBitmap(int bitmapId) {
  const BitmapIcon* entry = FindBitmap(bitmapId);
  return entry ? QString::fromLatin1(entry->themeName) : QString();
}

QIcon IconForBitmap(int bitmapId) {
  const BitmapIcon* entry = FindBitmap(bitmapId);
  if (!entry) return {};
  // One icon per row, so every button of a picture shares it (and the pixmaps its
  // engine keeps).
  // Many bitmap buttons start hidden: a row's pictures are read when first wanted. A row
  // is never without a picture (the style has every fallback).
  static std::array<QIcon, std::size(kBitmapIcons)> deferred;
  const auto row = static_cast<size_t>(entry - kBitmapIcons);
  if (deferred[row].isNull()) deferred[row] = DeferredIcon([row] { return ReadIcon(row); });
  return deferred[row];
}

bool BitmapIconRead(int bitmapId) {
  const BitmapIcon* entry = FindBitmap(bitmapId);
  return entry && !ReadIcons()[static_cast<size_t>(entry - kBitmapIcons)].isNull();
}
