#pragma once

#include "forms/tobject.h"

#include <memory>
#include <string>

class QFileSystemWatcher;

// Raises OnChange, in the GUI thread between other events, when the file a name leads to may
// have changed: written, removed, or replaced by another file renamed over it. The file's
// folder is watched too, because a replacement drops the watch on the file it replaced; the
// file is watched again whenever it is there. An event says only that something happened in
// the file or beside it: whether the file is other than before is for the handler to judge.
class TFileWatch : public TObject {
public:
    TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;
    ~TFileWatch() override;

    // Watches the file name names (a relative name stands in the working folder), in place of
    // any watched before; an empty name watches nothing.
    void SetFileName(const std::string& name);
    TNotifyEvent OnChange;

private:
    // Watches the file again where it is there: after a rename over it the old watch, if Qt
    // still holds it, follows the file that is gone.
    void Rewatch();

    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::string name_;
};
