#pragma once

#include "forms/bit_btn.h"
#include "forms/button.h"
#include "forms/speed_button.h"
