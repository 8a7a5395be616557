/*
 * A text label whose caption is shown literally, without markup.
 */
#pragma once

#include "forms/control.h"

#include <string>

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
};
