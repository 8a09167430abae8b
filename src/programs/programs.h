// Program files: text files of CREATEWINDOW commands, named by a program
// name followed by ".ZEP".
#pragma once

#include <string_view>

#include "services/state.h"

namespace egadesk {

void LoadProgram(std::string_view name);

}  // namespace egadesk
