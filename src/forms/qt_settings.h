#pragma once

// Qt's own dialogs remember what they showed (the file chooser's history, last folder, sidebar
// and columns) in the user's settings of the organisation "QtProject", and write them to
// ~/.config/QtProject.conf as each dialog closes. Tolvane writes nothing but its own files,
// so that scope is sent where no file can be made: Qt then neither reads nor writes it. The
// program's own settings name their file, and stay where they are.
void KeepQtSettingsUnwritten();
