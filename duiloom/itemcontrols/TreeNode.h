// TreeNode: one node of the tree control; it carries no application values.
#pragma once

#include "TreeCell.h"
#include "TreeNodeFields.h"

struct TreeNode : TreeNodeFields<TreeCell> {};
