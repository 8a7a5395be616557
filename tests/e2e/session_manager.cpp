// A small X session manager (XSMP) for the end-to-end test: it accepts clients, and on a line
// from stdin asks them to save for a logout that allows interaction ("save"), tells them the
// logout was cancelled ("cancel") or to end ("die"). What the clients answer goes to stdout,
// one line each: "registered", "interact", "interact-done cancel=N", "save-done success=N".
//
// usage: e2e_session_manager <file>   (writes the SESSION_MANAGER value to <file>)

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Holds a client from its registration until it closes, so commands from stdin go to registered
// clients only.
std::vector<SmsConn> clients;
std::vector<IceConn> closing; // closed by the main loop, once it is done with them

// std::endl flushes, so a test reading through a pipe gets each answer at once.
void Say(const std::string& line) {
    std::cout << line << std::endl;
}

// Every client is taken as new: the id it may bring from an earlier session is freed unread, and
// null is fine there. The reply with the new id goes out before the first save request, and
// returning 1 tells SMlib the registration is accepted.
Status RegisterClient(SmsConn conn, SmPointer, char* previousId) {
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    // What a session manager sends a client that is new to the session.
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    clients.push_back(conn);
    Say("registered");
    return 1;
}

// Leave to interact is given at once, with no queue between clients. The line is printed first, so
// it comes before the client's "interact-done".
void InteractRequest(SmsConn conn, SmPointer, int) {
    Say("interact");
    SmsInteract(conn);
}

// A client's wish to cancel is only reported. The other clients hear of it when "cancel" comes
// from stdin.
void InteractDone(SmsConn, SmPointer, Bool cancelShutdown) {
    Say("interact-done cancel=" + std::to_string(cancelShutdown ? 1 : 0));
}

// A save that a client asks for itself is ignored; saves start at registration or from stdin.
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

// Granted without waiting for other clients to finish their first phase; the client cannot
// complete its save until this arrives.
void SaveYourselfPhase2Request(SmsConn conn, SmPointer) {
    SmsSaveYourselfPhase2(conn);
}

// Also called for the save requested at registration, so a "save-done" line can appear before any
// "save" command was given.
void SaveYourselfDone(SmsConn, SmPointer, Bool success) {
    Say("save-done success=" + std::to_string(success ? 1 : 0));
}

void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    std::erase(clients, conn);
    // The ICE connection is fetched before SmsCleanUp frees conn. It is only queued here, because
    // this callback runs inside IceProcessMessages, which is still using it.
    closing.push_back(SmsGetIceConnection(conn));
    SmsCleanUp(conn);
    Say("closed");
}

// The callback owns the properties and their array, so both are freed. Nothing is stored, which is
// why GetProperties answers with none.
void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) {
    SmsReturnProperties(conn, 0, nullptr);
}

// SMlib takes over only the callbacks whose bit is in the mask, so a callback added below needs
// its bit here as well. No manager data is set, hence the unused SmPointer arguments. Returning 1
// accepts the client.
Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

// Only clients of this test's own user reach the socket; no cookie is needed.
Bool AnyHost(char*) {
    return True;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: e2e_session_manager <file>\n";
        return 2;
    }
    char error[256] = "";
    // Has to come before listening, since it registers XSMP with the ICE library that accepts the
    // connections. AnyHost here covers the XSMP setup; the loop over the listeners below sets it
    // for ICE connections themselves.
    if (SmsInitialize("tolvane-e2e", "1.0", NewClient, nullptr, AnyHost, sizeof error, error) ==
        0) {
        std::cerr << "e2e_session_manager: " << error << "\n";
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (IceListenForConnections(&count, &listeners, sizeof error, error) == 0) {
        std::cerr << "e2e_session_manager: " << error << "\n";
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], AnyHost);
    }
    char* ids = IceComposeNetworkIdList(count, listeners);
    // Written once the sockets are listening and closed at the end of the statement, so whoever
    // finds the value in the file can connect.
    std::ofstream(argv[1]) << ids << "\n";
    std::free(ids);

    std::vector<IceConn> connections;
    for (;;) {
        // Rebuilt each round in a fixed order: stdin, the listeners, then the connections. With
        // two listeners, connection 0 is at index 3, and the lookups below rely on this.
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i) {
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        }
        for (IceConn conn : connections) {
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        // A closed pipe may report only POLLHUP. The end of stdin is what ends the program.
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
            std::string command;
            if (!std::getline(std::cin, command)) {
                return 0;
            }
            for (SmsConn client : clients) {
                if (command == "save") {
                    // Unlike the save at registration, this one announces a shutdown and lets the
                    // client ask the user questions.
                    SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
                } else if (command == "cancel") {
                    SmsShutdownCancelled(client);
                } else if (command == "die") {
                    SmsDie(client);
                }
            }
        }
        // Connections accepted below were not polled: their messages wait for the next round.
        const std::size_t polled = connections.size();
        for (int i = 0; i < count; ++i) {
            if ((fds[1 + static_cast<std::size_t>(i)].revents & POLLIN) != 0) {
                IceAcceptStatus status;
                if (IceConn conn = IceAcceptConnection(listeners[i], &status)) {
                    connections.push_back(conn);
                }
            }
        }
        // The survivors go into a new list, as erasing from connections here would shift the
        // indexes that match fds.
        std::vector<IceConn> open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            IceConn conn = connections[i];
            const bool ready = i < polled && (fds[1 + static_cast<std::size_t>(count) + i].revents &
                                              (POLLIN | POLLHUP)) != 0;
            // Called only when poll reported something, because it would otherwise block and hold
            // up stdin. It runs the callbacks above, so closing is looked at afterwards.
            const bool failed =
                ready && IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError;
            if (failed || std::erase(closing, conn) > 0) {
                // With negotiation left on, IceCloseConnection could wait for the other side to
                // agree instead of closing now.
                IceSetShutdownNegotiation(conn, False);
                IceCloseConnection(conn);
                continue;
            }
            // A connection still in its handshake stays in the list, since later
            // IceProcessMessages calls complete it; a rejected one is polled no more.
            if (IceConnectionStatus(conn) != IceConnectRejected) {
                open.push_back(conn);
            }
        }
        connections = open;
    }
}
