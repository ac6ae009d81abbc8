// The program's lines in the log library: module "Vexanor", a format that begins "[%s(%d)] "
// filled by the source's short name and the line, wide texts through "%S".
#pragma once

#include "BrLog.h"

#define VX_TRACE(source, line, format, ...) Trace("Vexanor", "[%s(%d)] " format, source, line, ##__VA_ARGS__)
#define VX_WARN(source, line, format, ...) Warn("Vexanor", "[%s(%d)] " format, source, line, ##__VA_ARGS__)
