/*
 * Message boxes go through one shared handler slot, which MessageDlg reads on each call and
 * SetMessageDlgHandler swaps.
 */
#include "core/message_dlg.h"

#include "core/cp1251.h"

#include <cstdio>
#include <utility>

namespace {
MessageDlgHandler& Handler() {
    // Built on first use, so even another file's static initializer can install a handler.
    static MessageDlgHandler handler;
    return handler;
}
} // namespace

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton) {
    if (Handler()) {
        return Handler()(text, type, defaultButton);
    }
    std::fprintf(stderr, "%s\n", Cp1251ToUtf8(text).c_str());
    return type == mtConfirmation ? mrNo : mrOk;
}

MessageDlgHandler SetMessageDlgHandler(MessageDlgHandler handler) {
    // Passing an empty handler brings back the stderr fallback.
    return std::exchange(Handler(), std::move(handler));
}
