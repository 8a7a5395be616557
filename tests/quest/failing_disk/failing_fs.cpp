// A file system over a folder that fails reads on one range of one file, as a disk with bad
// sectors does: every read of the file's bytes in [from, to) fails with EIO, after a wait of
// delay seconds, as a disk that tries again before it gives up. Everything else passes through
// to the folder. The failing bytes belong to the file, not its name: a hard link to it fails
// on the same range, a file written anew under its name reads whole.
//
//   failing_fs FOLDER MOUNTPOINT --file=NAME --from=N --to=M [--delay=S] [FUSE options]

#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

int folder = -1;   // the folder served
ino_t badFile = 0; // the backing file whose range fails, by its inode
dev_t badDevice = 0;
off_t badFrom = 0;
off_t badTo = 0;
unsigned delay = 0;

// A path inside the folder, as the *at() calls take it.
std::string Inside(const char* path) {
    return path[1] == '\0' ? std::string(".") : std::string(path + 1);
}

int Failed(int result) {
    return result < 0 ? -errno : result;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* /*fi*/) {
    return Failed(::fstatat(folder, Inside(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
            fuse_file_info* /*fi*/, fuse_readdir_flags /*flags*/) {
    const int fd = ::openat(folder, Inside(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return -errno;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return -errno;
    }
    while (const dirent* entry = ::readdir(dir)) {
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    ::closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    const int fd = ::openat(folder, Inside(path).c_str(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = ::openat(folder, Inside(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

bool ReadsBadBytes(int fd, off_t offset, std::size_t size) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_ino == badFile && st.st_dev == badDevice &&
           offset < badTo && offset + static_cast<off_t>(size) > badFrom;
}

int Read(const char* /*path*/, char* buffer, std::size_t size, off_t offset, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    if (ReadsBadBytes(fd, offset, size)) {
        ::sleep(delay);
        return -EIO;
    }
    return Failed(static_cast<int>(::pread(fd, buffer, size, offset)));
}

int Write(const char* /*path*/, const char* buffer, std::size_t size, off_t offset,
          fuse_file_info* fi) {
    return Failed(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buffer, size, offset)));
}

int Release(const char* /*path*/, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int Fsync(const char* /*path*/, int dataOnly, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    return Failed(dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd));
}

int Flush(const char* /*path*/, fuse_file_info* /*fi*/) {
    return 0;
}

int FsyncDir(const char* /*path*/, int /*dataOnly*/, fuse_file_info* /*fi*/) {
    return Failed(::fsync(folder));
}

int Rename(const char* from, const char* to, unsigned flags) {
    return Failed(::renameat2(folder, Inside(from).c_str(), folder, Inside(to).c_str(), flags));
}

int Link(const char* from, const char* to) {
    return Failed(::linkat(folder, Inside(from).c_str(), folder, Inside(to).c_str(), 0));
}

int Unlink(const char* path) {
    return Failed(::unlinkat(folder, Inside(path).c_str(), 0));
}

int MakeDir(const char* path, mode_t mode) {
    return Failed(::mkdirat(folder, Inside(path).c_str(), mode));
}

int RemoveDir(const char* path) {
    return Failed(::unlinkat(folder, Inside(path).c_str(), AT_REMOVEDIR));
}

int Symlink(const char* target, const char* path) {
    return Failed(::symlinkat(target, folder, Inside(path).c_str()));
}

int ReadLink(const char* path, char* buffer, std::size_t size) {
    const ssize_t n = ::readlinkat(folder, Inside(path).c_str(), buffer, size - 1);
    if (n < 0) {
        return -errno;
    }
    buffer[n] = '\0';
    return 0;
}

int Chmod(const char* path, mode_t mode, fuse_file_info* /*fi*/) {
    return Failed(::fchmodat(folder, Inside(path).c_str(), mode, 0));
}

int Chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* /*fi*/) {
    return Failed(::fchownat(folder, Inside(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr) {
        return Failed(::ftruncate(static_cast<int>(fi->fh), size));
    }
    const int fd = ::openat(folder, Inside(path).c_str(), O_WRONLY);
    if (fd < 0) {
        return -errno;
    }
    const int result = Failed(::ftruncate(fd, size));
    ::close(fd);
    return result;
}

int Utimens(const char* path, const timespec times[2], fuse_file_info* /*fi*/) {
    return Failed(::utimensat(folder, Inside(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int StatFs(const char* /*path*/, struct statvfs* st) {
    return Failed(::fstatvfs(folder, st));
}

int Access(const char* path, int mask) {
    return Failed(::faccessat(folder, Inside(path).c_str(), mask, 0));
}

void* Init(fuse_conn_info* /*conn*/, fuse_config* config) {
    config->use_ino = 1;
    // Every read asks the file system: a page the kernel kept would hide the failing range.
    config->kernel_cache = 0;
    config->direct_io = 0;
    return nullptr;
}

bool Option(const char* arg, const char* name, std::string& value) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) {
        return false;
    }
    value = arg + length;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s FOLDER MOUNTPOINT --file=NAME --from=N --to=M [--delay=S] "
                     "[FUSE options]\n",
                     argv[0]);
        return 2;
    }
    folder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::string file;
    std::vector<char*> fuseArgs = {argv[0], argv[2]};
    for (int i = 3; i < argc; ++i) {
        std::string value;
        if (Option(argv[i], "--file=", value)) {
            file = value;
        } else if (Option(argv[i], "--from=", value)) {
            badFrom = std::strtoll(value.c_str(), nullptr, 10);
        } else if (Option(argv[i], "--to=", value)) {
            badTo = std::strtoll(value.c_str(), nullptr, 10);
        } else if (Option(argv[i], "--delay=", value)) {
            delay = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else {
            fuseArgs.push_back(argv[i]);
        }
    }
    struct stat st {};
    if (file.empty() || ::fstatat(folder, file.c_str(), &st, 0) != 0) {
        std::fprintf(stderr, "%s: no file --file=NAME in the folder\n", argv[0]);
        return 2;
    }
    badFile = st.st_ino;
    badDevice = st.st_dev;

    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.mkdir = MakeDir;
    operations.unlink = Unlink;
    operations.rmdir = RemoveDir;
    operations.symlink = Symlink;
    operations.rename = Rename;
    operations.link = Link;
    operations.chmod = Chmod;
    operations.chown = Chown;
    operations.truncate = Truncate;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = StatFs;
    operations.flush = Flush;
    operations.release = Release;
    operations.fsync = Fsync;
    operations.readdir = ReadDir;
    operations.fsyncdir = FsyncDir;
    operations.init = Init;
    operations.access = Access;
    operations.create = Create;
    operations.utimens = Utimens;
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
