// Runs a command (a click), then waits until a file has been read and closed: the proof that
// the program has done what the click asked, however long a loaded machine keeps it from it.
// A fixed pause instead lets a signal, a session manager's request or the X server's end that
// comes next overtake the click.
//
// usage: e2e_wait_for_read <file> <seconds> <command> [argument...]
// Exit status: 0 once the file was read after the command started; 1 when the command failed or
// the file was not read within the seconds; 2 for a usage error.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: e2e_wait_for_read <file> <seconds> <command> [argument...]\n");
        return 2;
    }
    const int events = ::inotify_init1(IN_CLOEXEC);
    if (events < 0 || ::inotify_add_watch(events, argv[1], IN_CLOSE_NOWRITE) < 0) {
        std::perror(argv[1]);
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        std::_Exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "e2e_wait_for_read: %s failed\n", argv[3]);
        return 1;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            std::fprintf(stderr, "e2e_wait_for_read: %s was not read within %s s\n", argv[1],
                         argv[2]);
            return 1;
        }
        pollfd ready{events, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left));
        if (polled > 0) {
            return 0; // any event is the close of a read
        }
        if (polled < 0 && errno != EINTR) {
            std::perror("poll");
            return 1;
        }
    }
}
