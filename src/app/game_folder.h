#pragma once

#include <QString>

// The game's folder: where JOURNAL.HTM and TOLVANE.DAT are, and where the program works.

// True when folder holds a JOURNAL.HTM or a TOLVANE.DAT (of any kind of file).
bool HoldsGameFiles(const QString& folder);

// The folder a PLACE from the command line names: the folder itself, or the folder of a
// JOURNAL.HTM or TOLVANE.DAT. Empty, with error set to a message naming PLACE, when PLACE does
// not exist or is neither.
QString FolderOfPlace(const QString& place, QString& error);

// Without a PLACE: the working folder when it holds the game's files; otherwise the folder
// remembered from last time when it still holds them; otherwise the one the user chooses.
// Empty when the user cancelled the chooser: the working folder stays.
QString FolderWithoutPlace();

// The one setting the program keeps: the game folder last chosen or given.
QString RememberedGameFolder();
void RememberGameFolder(const QString& folder);
