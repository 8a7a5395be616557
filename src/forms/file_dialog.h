#pragma once

#include <functional>
#include <string>

// Asks where to save a file: caption and filter ("Веб-страница (*.html)") are Windows-1251,
// proposedPath and the answer are file names as the file system takes them. Returns the path
// chosen, or an empty text when the user cancelled.
//
// Tests install a handler in place of the chooser; with none, Qt's modal file chooser asks,
// over the active window. It does not ask about replacing a file that is there: the caller
// knows better what would be lost, and asks itself.
std::string SaveFileDialog(const std::string& caption, const std::string& proposedPath,
                           const std::string& filter);

using SaveFileHandler = std::function<std::string(
    const std::string& caption, const std::string& proposedPath, const std::string& filter)>;

// Installs handler (an empty one restores the chooser) and returns the one it replaces.
SaveFileHandler SetSaveFileHandler(SaveFileHandler handler);
