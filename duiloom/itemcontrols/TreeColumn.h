// TreeColumn: one column of the tree control.
#pragma once

#include "TreeColumnFields.h"

struct TreeColumn : TreeColumnFields {};
