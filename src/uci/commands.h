// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the commands that take arguments; each gets the rest of the
// line after the command word.
#pragma once

#include "board/types.h"

void HandleSetOption(const char* rest);
void HandlePosition(Position& pos, const char* rest);
void HandleGo(Position& pos, const char* rest);
