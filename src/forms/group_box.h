/*
 * A titled frame that acts as parent container for other controls.
 */
#pragma once

#include "forms/control.h"

#include <string>

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TWinControl* parent);
    void SetCaption(const std::string& caption);
};
