#pragma once

#include <functional>

// The root of every form, control and resource the program holds by pointer.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// clBtnFace is the palette's button colour, clWindow its base (text entry) colour.
enum TColor { clBtnFace, clWindow };
