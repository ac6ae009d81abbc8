// TreeCell: one cell of a tree control node.
#pragma once

#include "TreeCellFields.h"

struct TreeCell : TreeCellFields {};
