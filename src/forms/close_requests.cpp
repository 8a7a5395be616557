#include "forms/close_requests.h"

#include "forms/application.h"
#include "forms/form.h"

#include <QApplication>
#include <QObject>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the handler only writes the signal's number, the event loop reads it.
int pipeRead = -1;
int pipeWrite = -1;

std::function<void()>& Rescue() {
    static std::function<void()> rescue;
    return rescue;
}

void RunRescue() {
    if (Rescue()) {
        Rescue()();
    }
}

extern "C" void OnSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
    errno = savedErrno;
}

void SetHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// Ends the program as the signal means to, after saving what can be saved.
[[noreturn]] void EndBy(int signal) {
    RunRescue();
    SetHandler(signal, SIG_DFL);
    ::raise(signal);
    std::_Exit(128 + signal);
}

class CloseRequests : public QObject {
public:
    explicit CloseRequests(QObject* parent);
    ~CloseRequests() override;

private:
    void ReadSignals();
    void TryClose();
    void CommitData(QSessionManager& manager);

    QSocketNotifier* notifier_;
    QTimer waitForModal_;
    bool requested_ = false; // a close request waits or asks
    int signal_ = SIGTERM;   // the one that made it
};

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent), notifier_(new QSocketNotifier(pipeRead, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &CloseRequests::ReadSignals);
    waitForModal_.setInterval(100);
    connect(&waitForModal_, &QTimer::timeout, this, &CloseRequests::TryClose);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CloseRequests::CommitData,
            Qt::DirectConnection);
    for (const int signal : kSignals) {
        SetHandler(signal, OnSignal);
    }
}

CloseRequests::~CloseRequests() {
    for (const int signal : kSignals) {
        SetHandler(signal, SIG_DFL);
    }
}

void CloseRequests::ReadSignals() {
    unsigned char signal = 0;
    while (::read(pipeRead, &signal, 1) == 1) {
        if (requested_) {
            EndBy(signal);
        }
        requested_ = true;
        signal_ = signal;
        // Outside this slot, so that the question's own event loop sees the next signal.
        QTimer::singleShot(0, this, &CloseRequests::TryClose);
    }
}

void CloseRequests::TryClose() {
    if (QApplication::activeModalWidget() != nullptr) {
        waitForModal_.start(); // the question comes once the box or dialog has closed
        return;
    }
    waitForModal_.stop();
    TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (main == nullptr || !main->Visible()) {
        EndBy(signal_); // no window: nothing to ask about
    }
    main->Close();
    if (main->Visible()) {
        requested_ = false; // the save failed: the user may make room, and a signal asks again
    }
}

void CloseRequests::CommitData(QSessionManager& manager) {
    TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (main == nullptr || !main->Visible()) {
        return;
    }
    if (QApplication::activeModalWidget() != nullptr || !manager.allowsInteraction()) {
        RunRescue();
        return;
    }
    main->Close();
    manager.release();
    if (main->Visible()) {
        manager.cancel(); // the work could not be saved: the session should not end
    }
}

} // namespace

void InstallCloseRequests() {
    // A write to a pipe nobody reads (stderr of a launcher that has gone) fails with EPIPE
    // instead of ending the program before it could save what it holds.
    ::signal(SIGPIPE, SIG_IGN);
    static bool atExitSet = false;
    if (!atExitSet) {
        Rescue(); // made before the exit handler is set, so that it outlives it
        std::atexit(RunRescue);
        atExitSet = true;
    }
    if (pipeRead < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            return; // no pipe: the signals keep their default, ending the program at once
        }
        pipeRead = fds[0];
        pipeWrite = fds[1];
    }
    new CloseRequests(qApp);
}

void SetRescueAction(std::function<void()> rescue) {
    Rescue() = std::move(rescue);
}
