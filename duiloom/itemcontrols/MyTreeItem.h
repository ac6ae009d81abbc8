// MyTreeItem: one cell of a multi-column tree node.
#pragma once

#include "TreeCellFields.h"

struct MyTreeItem : TreeCellFields {};
