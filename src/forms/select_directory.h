#pragma once

#include <QString>

#include <functional>
#include <string>

// A modal folder chooser: caption (Windows-1251), the folder it opens in. Returns the chosen
// folder, or an empty text when the user cancelled.
QString SelectDirectory(const std::string& caption, const QString& start);

// Tests answer the chooser themselves; an empty handler restores the real one. Returns the
// handler it replaces.
using SelectDirectoryHandler =
    std::function<QString(const std::string& caption, const QString& start)>;
SelectDirectoryHandler SetSelectDirectoryHandler(SelectDirectoryHandler handler);
