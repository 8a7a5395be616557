/*
 * Holds a watch on the file and one on its folder; a signal from either renews the file watch and
 * then raises OnChange.
 */
#include "forms/file_watch.h"

#include "forms/dispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

QString PathOf(const std::string& name) {
    // The name as the system's file functions take it, in the locale's encoding.
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

TFileWatch::TFileWatch() : watcher_(std::make_unique<QFileSystemWatcher>()) {
    const auto changed = [this](const QString&) {
        Rewatch();
        Raise(OnChange, this);
    };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, changed);
}

TFileWatch::~TFileWatch() = default;

void TFileWatch::SetFileName(const std::string& name) {
    for (const QStringList& paths : {watcher_->files(), watcher_->directories()}) {
        // Qt prints a warning when asked to remove an empty list.
        if (!paths.isEmpty()) {
            watcher_->removePaths(paths);
        }
    }
    name_ = name;
    if (name_.empty()) {
        return;
    }
    // For a bare name such as notes.txt this path is a single dot, the working folder.
    watcher_->addPath(QFileInfo(PathOf(name_)).path());
    Rewatch();
}

void TFileWatch::Rewatch() {
    if (name_.empty()) {
        return;
    }
    const QString path = PathOf(name_);
    // Adding a path that is already watched changes nothing, so the old watch has to go first.
    if (watcher_->files().contains(path)) {
        watcher_->removePath(path);
    }
    if (QFileInfo::exists(path)) {
        watcher_->addPath(path);
    }
}
