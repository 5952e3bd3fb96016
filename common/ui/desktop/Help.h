// Help topics: "::/html/AF<Topic>.htm[#anchor]" opens help/AF<Topic>.htm from the
// program's folder in the desktop's browser, or says that help is not installed.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The help folder beside the running program, ending in '/'.
QString HelpFolderPath();
// The page a topic names, with its anchor as the URL fragment; empty for an empty topic.
QUrl HelpTopicUrl(const QString& topic);
// Opens the topic; answers false (after telling the user) when its page is missing.
bool ShowHelpTopic(const QString& topic, QWidget* parent = nullptr);

// Tests: pages are handed to the hook instead of the desktop.
using HelpOpenHook = std::function<void(const QUrl&)>;
void SetHelpOpenHook(HelpOpenHook hook);
