#pragma once

#include "forms/edit.h"
#include "forms/memo.h"
